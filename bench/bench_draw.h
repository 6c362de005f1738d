// Drawn frames of a running game for the render benches: a hidden 720x1280 window without vsync
// on the offscreen driver (unless one is set), the GL renderer, 20 warm-up frames (llvmpipe
// compiles its shaders on the first ones), then one engine frame + render + GPU finish + swap per
// benchmark iteration. `report` reads the renderer's counters after the last one. A missing GL
// context or renderer skips the benchmark with the reason. Header-only.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "engine/render/render.h"
#include "engine/runtime/runtime.h"

namespace gs_bench {

inline void DrawFrames(eng::Engine& engine, benchmark::State& state, double dt,
                       const std::function<void(const eng::GLRenderer&)>& report) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::Window window;
  eng::WindowConfig config;
  config.hidden = true;
  config.vsync = false;
  std::string error;
  if (!window.Open(config, &error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  eng::GLRenderer renderer(window);
  if (!renderer.ok()) {
    state.SkipWithError("the GL renderer did not start");
    return;
  }
  for (int i = 0; i < 20; ++i) {
    engine.Frame(dt);
    renderer.Render();
    window.Swap();
  }
  for (auto _ : state) {
    engine.Frame(dt);
    renderer.Render();
    renderer.Finish();
    window.Swap();
  }
  report(renderer);
}

}  // namespace gs_bench
