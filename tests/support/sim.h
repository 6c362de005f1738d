// tests/support: the Sim fixture, a headless game in a box for game and engine tests.
//
// - A fresh temporary data dir (prefs.db and friends), removed at the end.
// - One Engine with a fixed frame time (default 1/60 s) and scripted input.
// - Helpers to load a scene, step frames, run for some seconds or until a condition holds,
//   tap the screen, click a button by name and find objects.
// - In the game's test binaries every engine comes with the game's plain services
//   (gs::Services), made right after it and dropped before it ends, as the app does.
// - Relaunch() is one call for "the next launch": HTTP requests in flight finish, the engine
//   shuts down (flushing prefs, as a quit does), the services and the platform's analytics and
//   remote-config stand-ins forget everything (a new process), and a new engine (its scene and
//   template registries empty until SimOptions::content runs) and services start on the same
//   data dir. A new Sim starts the same way on a fresh data dir.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

struct SimOptions {
  double dt = 1.0 / 60.0;
  uint32_t seed = 1;
  // Registers the scenes and templates of a launch. A new engine starts with only what was
  // registered since the last one ended, so this runs right after every engine starts (as the
  // app registers its content at every start), the first one and each Relaunch().
  std::function<void()> content;
};

class Sim {
 public:
  explicit Sim(SimOptions options = {});
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  eng::Engine& engine() { return *engine_; }
  eng::ScriptedInput& input() { return *input_; }
  const std::string& dataDir() const { return dir_.path(); }
  double dt() const { return options_.dt; }

  // Loads a scene now if none is loaded yet, else at the end of the next frame (then steps it).
  bool LoadScene(const std::string& name);
  void Step(int frames = 1);
  void RunSeconds(double seconds);
  // Steps until pred() holds or maxSeconds of frames pass; returns whether it held.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

  // A press and release at a screen position (pixels, origin bottom-left), a few frames long.
  void Tap(eng::Vector2 screenPos);
  // Clicks an active, interactable button by its object name, like a player would.
  bool ClickButton(const std::string& objectName);
  eng::GameObject* Find(const std::string& name) const { return eng::GameObject::Find(name); }

  // Quits (requests finished, prefs flushed, services forgotten) and starts the game again on
  // the same data dir.
  void Relaunch();

 private:
  void Start();

  SimOptions options_;
  TempDir dir_{"gs-sim"};
  std::unique_ptr<eng::Engine> engine_;
  eng::ScriptedInput* input_ = nullptr;
  bool sceneLoaded_ = false;
  // The game's services (gs::Services) in the game's test binaries; empty in the engine's.
  std::shared_ptr<void> services_;
};
