#include "engine/runtime/runtime.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace eng {

namespace {
Engine* g_engine = nullptr;
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  assert(!g_engine && "only one Engine may exist at a time");
  g_engine = this;
  ResetTime();
  Random::InitState(config_.seed);
  world_ = std::make_unique<World>();
  physics_ = std::make_unique<PhysicsWorld>();
  tweens_ = std::make_unique<TweenManager>();
  input_ = std::make_unique<InputSystem>();
  ui_ = std::make_unique<UISystem>();
  Application::persistentDataPath = config_.dataDir;
  if (config_.openPrefs && !config_.dataDir.empty()) PlayerPrefs::Open(config_.dataDir);
}

Engine::~Engine() {
  Shutdown();
  tweens_.reset();
  physics_.reset();  // before the world and its colliders go
  world_.reset();
  g_engine = nullptr;
}

Engine* Engine::Current() { return g_engine; }

void Engine::ResetTime() {
  Time::deltaTime = 0.0f;
  Time::unscaledDeltaTime = 0.0f;
  Time::time = 0.0f;
  Time::timeAsDouble = 0.0;
  Time::unscaledTime = 0.0f;
  Time::realtimeSinceStartup = 0.0;
  Time::fixedDeltaTime = 0.02f;
  Time::fixedTime = 0.0f;
  Time::timeScale = 1.0f;
  Time::frameCount = 0;
  Time::inFixedTimeStep = false;
  accumulator_ = 0.0;
}

bool Engine::LoadFirstScene(const std::string& name) {
  if (!SceneManager::LoadScene(name)) return false;
  return world_->ProcessSceneLoad();
}

void Engine::AdvanceTime(double realDt) {
  realDt = std::max(0.0, realDt);
  double clamped = std::min(realDt, static_cast<double>(Time::maximumDeltaTime));
  double scaled = clamped * std::max(0.0f, Time::timeScale);
  Time::frameCount += 1;
  Time::unscaledDeltaTime = static_cast<float>(clamped);
  Time::unscaledTime += static_cast<float>(clamped);
  Time::realtimeSinceStartup += realDt;
  Time::deltaTime = static_cast<float>(scaled);
  Time::timeAsDouble += scaled;
  Time::time = static_cast<float>(Time::timeAsDouble);
  accumulator_ += scaled;
  Trace::SetClock(Time::timeAsDouble, Time::frameCount);
}

void Engine::RunFixedSteps() {
  stats_.fixedSteps = 0;
  float frameDelta = Time::deltaTime;
  // Read fixedDeltaTime on every pass: slow motion changes it from inside the loop.
  while (Time::fixedDeltaTime > 0.0f && accumulator_ + 1e-9 >= Time::fixedDeltaTime) {
    float step = Time::fixedDeltaTime;
    Time::inFixedTimeStep = true;
    Time::deltaTime = step;
    world_->FixedUpdate();
    // Steps Bullet, then sends the step's trigger and collision callbacks.
    physics_->Step(step);
    tweens_->Update(step, step, UpdateType::Fixed);
    Time::inFixedTimeStep = false;
    world_->ResumeFixedRoutines();
    accumulator_ -= step;
    Time::fixedTime += step;
    ++stats_.fixedSteps;
    world_->RunPendingStarts();
  }
  Time::deltaTime = frameDelta;
}

void Engine::Frame(double realDt) {
  if (shutDown_) return;
  AdvanceTime(realDt);
  // Input is stamped with this frame's real time, so scripted timelines line up with it.
  input_->Poll(Time::realtimeSinceStartup);
  ui_->ProcessPointer(Vector2(Input::mousePosition()), Input::GetMouseButtonDown(0),
                      Input::GetMouseButtonUp(0), Input::GetMouseButton(0));
  ui_->ProcessText(input_->inputString());
  MainThread::Drain();
  world_->RunPendingStarts();
  RunFixedSteps();
  world_->RunPendingStarts();
  world_->Update();
  world_->ResumeFrameRoutines();
  tweens_->Update(Time::deltaTime, Time::unscaledDeltaTime);
  world_->LateUpdate();
  tweens_->Update(Time::deltaTime, Time::unscaledDeltaTime, UpdateType::Late);
  Audio::Update();
  // Headless runs have no renderer.
  if (Renderer* r = Renderer::Current()) r->Render();
  EndOfFrame();
  stats_.frame = Time::frameCount;
}

void Engine::EndOfFrame() {
  world_->ProcessDestroys();
  world_->ProcessSceneLoad();
  // The trace reaches the kernel before the frame's prefs batch goes to the writer, so the store
  // never holds a value whose write the trace could still lose (a kill between the two).
  Trace::Flush();
  PlayerPrefs::EndFrame();
}

void Engine::Pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Application::isFocused = !paused;
  world_->SendApplicationPause(paused);
  if (paused) PlayerPrefs::Flush();
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  tweens_->KillAll();
  world_->DestroyAll();
  ui_.reset();
  input_.reset();
  PlayerPrefs::Close();
  Trace::Flush();
}

}  // namespace eng
