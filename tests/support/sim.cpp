/*
 * Wraps one engine for a test. Start builds the engine, gives it scripted input, runs the content
 * callback and then makes the services where they are compiled in. The destructor and Relaunch
 * take this down in one order: engine shutdown, services, engine object. Frames advance through
 * Step alone, so game time moves in units of options_.dt, and dir_ lives on across a Relaunch.
 */
#include "tests/support/sim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui.h"
#include "platform/firebase/firebase.h"
#include "tests/support/http_server.h"
#if GS_SIM_WITH_GAME_SERVICES
#include "game/core/services.h"
#endif

Sim::Sim(SimOptions options) : options_(options) {
  Start();
}

Sim::~Sim() {
  // Objects destroyed by the shutdown may still use the services.
  engine_->Shutdown();
  services_.reset();
  engine_.reset();
}

void Sim::Start() {
  eng::EngineConfig config;
  config.dataDir = dir_.path();
  config.seed = options_.seed;
  engine_ = std::make_unique<eng::Engine>(config);
  auto scripted = std::make_unique<eng::ScriptedInput>();
  // The engine owns the backend from the next line on; input_ is a borrowed pointer that dies with
  // the engine.
  input_ = scripted.get();
  engine_->input().SetBackend(std::move(scripted));
  if (options_.content) options_.content();
#if GS_SIM_WITH_GAME_SERVICES
  services_ = std::make_shared<gs::Services>();
#endif
  sceneLoaded_ = false;
}

void Sim::Relaunch() {
  // Reports still in flight finish first, as the app's quit gives them time to.
  if (!DrainSharedHttpClient()) ADD_FAILURE() << "Sim::Relaunch: HTTP requests did not finish";
  engine_->Shutdown();
  services_.reset();
  engine_.reset();
  input_ = nullptr;
  Start();
}

bool Sim::LoadScene(const std::string& name) {
  if (!sceneLoaded_) {
    sceneLoaded_ = engine_->LoadFirstScene(name);
    // A failed first load leaves the flag false, so the next call tries a first load again.
    return sceneLoaded_;
  }
  if (!eng::SceneManager::LoadScene(name)) return false;
  Step();
  return eng::SceneManager::GetActiveScene().name == name;
}

void Sim::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame(options_.dt);
}

void Sim::RunSeconds(double seconds) {
  // The small subtraction keeps rounding noise just above a whole number from adding a frame.
  Step(static_cast<int>(std::ceil(seconds / options_.dt - 1e-9)));
}

bool Sim::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  int frames = static_cast<int>(std::ceil(maxSeconds / options_.dt));
  for (int i = 0; i < frames; ++i) {
    if (pred()) return true;
    Step();
  }
  // Looks once more after the last frame; with maxSeconds at 0 this is the one check.
  return pred();
}

void Sim::Tap(eng::Vector2 screenPos) {
  input_->PressNow(screenPos);
  Step();
  input_->ReleaseNow(screenPos);
  Step(2);
}

bool Sim::ClickButton(const std::string& objectName) {
  return engine_->ui().ClickButton(objectName);
}
