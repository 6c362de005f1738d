#include "tests/support/sim.h"

#include <cmath>

#include "engine/ui/ui.h"

Sim::Sim(SimOptions options) : options_(options) { Start(); }

Sim::~Sim() { engine_.reset(); }

void Sim::Start() {
  eng::EngineConfig config;
  config.dataDir = dir_.path();
  config.seed = options_.seed;
  engine_ = std::make_unique<eng::Engine>(config);
  auto scripted = std::make_unique<eng::ScriptedInput>();
  input_ = scripted.get();
  engine_->input().SetBackend(std::move(scripted));
  sceneLoaded_ = false;
}

void Sim::Relaunch() {
  engine_.reset();
  input_ = nullptr;
  Start();
}

bool Sim::LoadScene(const std::string& name) {
  if (!sceneLoaded_) {
    sceneLoaded_ = engine_->LoadFirstScene(name);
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
  Step(static_cast<int>(std::ceil(seconds / options_.dt - 1e-9)));
}

bool Sim::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  int frames = static_cast<int>(std::ceil(maxSeconds / options_.dt));
  for (int i = 0; i < frames; ++i) {
    if (pred()) return true;
    Step();
  }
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
