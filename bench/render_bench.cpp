// GL renderer frame cost on the offscreen driver (Mesa llvmpipe on CI machines).
//
// render_window/subject: one windowed frame of the real game: the runner scene "Gorgostomp"
// played by the built-in bot (past its start screen, running), the engine frame, its render
// (HUD included) and the buffer swap, each frame waiting for the GPU. render_window/peer: the
// empty-frame floor in the same kind of window: clear colour and depth, wait, swap. Both report
// the draw calls of the last frame ("draw_calls"; the peer makes none); the subject also reports
// the mesh triangles of its last frame ("triangles").
//
// render_500/subject: one engine frame, render and buffer swap of a 500-object scene (cubes,
// spheres, capsules and cylinders with 5 shared materials, a directional light, fog) seen by
// one camera; each frame waits for the GPU (glFinish). render_500/peer: the same window, camera and sky with no objects: the floor of an
// empty frame. Both report the draw calls of the last frame as the counter "draw_calls"; with
// instancing the subject stays within a few draws of the peer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/autoplay.h"
#include "bench/bench_draw.h"
#include "bench/bench_game.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/runtime/runtime.h"

namespace {

void BuildScene(int objects) {
  eng::GameObject* cam = eng::GameObject::Create("Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0.0f, 8.0f, -30.0f});
  cam->transform()->SetEulerAngles({15.0f, 0.0f, 0.0f});
  cam->AddComponent<eng::Camera>();
  if (objects == 0) return;
  eng::GameObject::Create("Sun")->AddComponent<eng::Light>()->transform()->SetEulerAngles({50, -30, 0});
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogDensity = 0.01f;
  std::shared_ptr<eng::Material> materials[5];
  const eng::Color colors[5] = {eng::Color::red(), eng::Color::green(), eng::Color::blue(),
                                eng::Color::yellow(), eng::Color::gray()};
  for (int i = 0; i < 5; ++i) materials[i] = eng::Material::Create("M" + std::to_string(i), colors[i]);
  const eng::PrimitiveType types[4] = {eng::PrimitiveType::Cube, eng::PrimitiveType::Sphere,
                                       eng::PrimitiveType::Capsule, eng::PrimitiveType::Cylinder};
  for (int i = 0; i < objects; ++i) {
    eng::GameObject* go = eng::CreatePrimitive(types[i % 4]);
    const float x = static_cast<float>(i % 25) * 1.6f - 19.0f;
    const float z = static_cast<float>(i / 25) * 2.0f;
    go->transform()->SetPosition({x, 0.0f, z});
    go->transform()->SetEulerAngles({0.0f, static_cast<float>(i * 7 % 360), 0.0f});
    go->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(materials[i % 5]);
  }
}

void RenderFrames(benchmark::State& state, int objects) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  eng::RenderSettings::Reset();
  eng::Engine engine;
  eng::Window window;
  eng::WindowConfig config;
  config.hidden = true;
  config.vsync = false;
  std::string error;
  if (!window.Open(config, &error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  {
    eng::GLRenderer renderer(window);
    if (!renderer.ok()) {
      state.SkipWithError("the GL renderer did not start");
      return;
    }
    BuildScene(objects);
    for (int i = 0; i < 40; ++i) {  // llvmpipe compiles its shaders on the first frames
      engine.Frame(1.0 / 60.0);
      renderer.Render();
      window.Swap();
    }
    for (auto _ : state) {
      engine.Frame(1.0 / 60.0);
      renderer.Render();
      renderer.Finish();  // the frame is drawn, not just queued
      window.Swap();
    }
    state.counters["draw_calls"] = renderer.drawCallsLastFrame();
  }
  eng::RenderSettings::Reset();
}

void Render500Subject(benchmark::State& state) { RenderFrames(state, 500); }
void Render500Peer(benchmark::State& state) { RenderFrames(state, 0); }

constexpr double kDt = 1.0 / 60.0;

// A hidden 720x1280 window without vsync on the offscreen driver (unless one is set).
bool OpenWindow(eng::Window& window, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::WindowConfig config;
  config.hidden = true;
  config.vsync = false;
  return window.Open(config, &error);
}

void RenderWindowSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  std::string error;
  gs_bench::Game game;
  if (!game.Start("Gorgostomp", error, /*drawn=*/true)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gs::app::AutoplayBot::Attach(gs::app::AutoplaySettingsFromConfig());
  for (int i = 0; i < 280; ++i) game.engine().Frame(kDt);  // the bot gets past the start screen
  gs_bench::DrawFrames(game.engine(), state, kDt, [&](const eng::GLRenderer& renderer) {
    state.counters["draw_calls"] = renderer.drawCallsLastFrame();
    state.counters["triangles"] = renderer.stats().triangles;
  });
}

void RenderWindowPeer(benchmark::State& state) {
  std::string error;
  eng::Window window;
  if (!OpenWindow(window, error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  using ClearColorFn = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  using FinishFn = void (*)();
  const auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  const auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
  if (!clearColor || !clear || !finish) {
    state.SkipWithError("no glClear, glClearColor or glFinish");
    return;
  }
  constexpr unsigned kColorAndDepth = 0x00004000u | 0x00000100u;  // GL_COLOR/DEPTH_BUFFER_BIT
  for (int i = 0; i < 20; ++i) {
    clearColor(0.4f, 0.7f, 1.0f, 1.0f);
    clear(kColorAndDepth);
    window.Swap();
  }
  for (auto _ : state) {
    clearColor(0.4f, 0.7f, 1.0f, 1.0f);
    clear(kColorAndDepth);
    finish();
    window.Swap();
  }
  state.counters["draw_calls"] = 0;
}

}  // namespace

BENCHMARK(RenderWindowSubject)->Name("render_window/subject")->Iterations(60)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RenderWindowPeer)->Name("render_window/peer")->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Render500Subject)->Name("render_500/subject")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Render500Peer)->Name("render_500/peer")->UseRealTime()->Unit(benchmark::kMillisecond);
