// Part of engine/core (the whole module: "engine/core/core.h"): engine-wide time, application,
// screen, random and main-thread values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/math.h"

namespace eng {

// Time, screen, application and random: engine-wide values with the familiar names.

struct Time {
  static inline float deltaTime = 0.0f;           // scaled; fixedDeltaTime inside FixedUpdate
  static inline float unscaledDeltaTime = 0.0f;
  static inline float time = 0.0f;                // scaled seconds since start
  static inline double timeAsDouble = 0.0;
  static inline float unscaledTime = 0.0f;
  static inline double realtimeSinceStartup = 0.0;  // unscaled; deterministic in headless runs
  static inline float fixedDeltaTime = 0.02f;     // may change at run time
  static inline float fixedTime = 0.0f;
  static inline float timeScale = 1.0f;           // may change at run time
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline int frameCount = 0;
  static inline bool inFixedTimeStep = false;
};

enum class RuntimePlatform { LinuxPlayer = 0, Android = 11 };

struct Application {
  static inline bool isEditor = false;
  static inline bool isPlaying = true;
  static inline bool isFocused = true;
  static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  static inline int targetFrameRate = 60;
  static inline std::string persistentDataPath;
  static inline std::string version = "1.0.0";
  static inline std::string identifier = "com.morvik.gorgostomp";
  // Asks the engine to stop after this frame.
  static void Quit();
  static bool quitRequested();
};

struct Screen {
  static inline int width = 720;
  static inline int height = 1280;
  static inline float dpi = 320.0f;
  static inline Rect safeArea = {0, 0, 720, 1280};
};

// Seedable, deterministic random numbers (xoshiro128**).
struct Random {
  static void InitState(uint32_t seed);
  static float value();                       // [0, 1]
  static float Range(float minInclusive, float maxInclusive);
  static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();
};

// Thread-safe queue of work for the main thread, drained at the start of every frame.
struct MainThread {
  static void Post(std::function<void()> fn);
  static size_t Drain();  // engine use
};

}  // namespace eng
