// engine/runtime: the windowed frame loop, which drives an Engine from a desktop window.
//
// Contract
// - Open creates the window and the GL renderer, installs the SDL input backend in the engine's
//   InputSystem (unless a scripted timeline already drives it) and routes the window's pause
//   (minimise, focus loss) to Engine::Pause.
// - Step(dt) pumps the window's events (through onEvent when set), calls beforeFrame, runs
//   engine.Frame(dt) (which polls the input, hands the pointer and typed text to the UI and
//   renders through the GL renderer), calls afterRender, takes a screenshot once its moment has
//   come and swaps the buffers. Nothing else renders:
//   the loop draws again only for a screenshot still due when the run ends.
// - While the window is minimised or has lost the focus no frame runs.
// - Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/render.h"

namespace eng {

class Engine;

struct WindowLoopOptions {
  WindowConfig window;
  std::optional<double> seconds;   // stop after this much real time
  std::optional<int64_t> frames;   // or after this many frames
  std::string screenshotFile;      // empty: none
  double screenshotAt = 0.0;       // seconds of real time since the loop started
  std::optional<double> fixedDt;   // advance every frame by this instead of the real time
  // Called before every engine.Frame(dt) (the app's script player).
  std::function<void(double dt)> beforeFrame;
  // Hooks for a developer overlay drawn on top of the game (the engine knows nothing of it):
  // onEvent sees every window event (an SDL_Event*) first and returns true to keep it from the
  // game (quit and window events always reach the window as well); afterRender runs after
  // engine.Frame has rendered and before the screenshot and the swap, with the GL context
  // current; beforeClose runs once before the renderer and the window go.
  std::function<bool(Window& window, const void* sdlEvent)> onEvent;
  std::function<void(Window& window, double dt)> afterRender;
  std::function<void()> beforeClose;
};

// The loop one frame at a time (RunWindowLoop uses it; tests drive Step themselves).
class WindowLoop {
 public:
  explicit WindowLoop(Engine& engine);
  ~WindowLoop();
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  bool Open(const WindowLoopOptions& options, std::string* error);
  // One frame of `dt` seconds: events, engine.Frame, screenshot, swap. Returns false once the
  // run should end (quit, seconds or frames reached).
  bool Step(double dt);
  // Runs Step with real (or fixed) deltas and the frame cap until it returns false; then writes
  // a screenshot that is still due. Returns 0, or 1 when a requested screenshot failed.
  int Run();

  Window& window();
  GLRenderer* renderer();
  int64_t framesRun() const;
  bool screenshotTaken() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opens the window and runs the game until quit or the limits. Returns the exit code: 0 on a
// clean run, 1 when a requested screenshot could not be written, 2 when no window can be opened
// (with one line on stderr saying why).
int RunWindowLoop(Engine& engine, const WindowLoopOptions& options);

}  // namespace eng
