// engine/runtime: the Engine, which owns the world and every module and runs the frame.
//
// Contract
// - One Engine at a time. Construct it, register scenes, call LoadFirstScene, then call Frame()
//   once per frame (the app's loop, or a test's Sim fixture).
// - Frame(realDt) runs, in this order (Engine::Frame reads the same, top to bottom):
//   1. Advance time: frameCount + 1; unscaledDeltaTime = min(realDt, maximumDeltaTime);
//      deltaTime = that * timeScale; time, unscaledTime, realtimeSinceStartup (by the raw
//      realDt); the fixed-step accumulator grows by deltaTime.
//   2. Poll input, stamped with realtimeSinceStartup.
//   3. UI input: the pointer (press, release, held) to the UISystem, then this frame's typed
//      text to the focused InputField.
//   4. Work posted to the main thread (MainThread::Post).
//   5. Pending Starts.
//   6. While the accumulator holds fixedDeltaTime (deltaTime reads fixedDeltaTime meanwhile):
//      FixedUpdate; the physics step with its trigger and collision callbacks; fixed tweens;
//      fixed-step routines (WaitForFixedUpdate); pending Starts.
//   7. Pending Starts; Update; frame routines; tweens; LateUpdate; late tweens; audio; render
//      (through Renderer::Current(), the only place a frame is rendered; headless: none).
//   8. End of frame: deferred destroys, the requested scene load, one prefs commit, the trace
//      flush.
//   A Start that creates objects has their Starts run in the same pass.
// - timeScale and fixedDeltaTime may change at any time, even inside the fixed loop; the next
//   step uses the new values.
// - Pause(true) sends OnApplicationPause(true) and flushes the prefs synchronously.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/core.h"

namespace eng {
class InputSystem;
class PhysicsWorld;
class TweenManager;
class UISystem;
}  // namespace eng

namespace eng {

struct EngineConfig {
  std::string dataDir;          // prefs and other local state; empty keeps prefs in memory
  uint32_t seed = 0;            // Random seed
  bool openPrefs = true;
};

// Counters a frame leaves behind, for tests, benchmarks and the trace.
struct FrameStats {
  int fixedSteps = 0;
  int64_t frame = 0;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  // Loads a scene at once (before the first frame). False if unknown.
  bool LoadFirstScene(const std::string& name);
  // Runs one frame of `realDt` seconds.
  void Frame(double realDt);
  // Pause/resume as when the app leaves or regains the foreground.
  void Pause(bool paused);
  bool paused() const { return paused_; }
  // Flushes prefs and destroys everything (also done by the destructor).
  void Shutdown();

  World& world() { return *world_; }
  InputSystem& input() { return *input_; }
  UISystem& ui() { return *ui_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenManager& tweens() { return *tweens_; }
  const FrameStats& lastFrame() const { return stats_; }

 private:
  void ResetTime();
  void AdvanceTime(double realDt);
  void RunFixedSteps();
  void EndOfFrame();

  EngineConfig config_;
  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<UISystem> ui_;
  double accumulator_ = 0.0;
  bool paused_ = false;
  bool shutDown_ = false;
  FrameStats stats_;
};

}  // namespace eng
