/*
 * Runs an Engine inside a desktop window, one frame per pass. Run works out each frame's time and
 * hands it to Step, which handles events, draws and tells whether to go on; between steps Run
 * waits for the frame deadline. Open has to succeed first: until then the renderer pointer is
 * null, and Step, Run and the destructor all test it. The counters and screenshot flags live in
 * Impl, where Step updates them and Run reads them for its exit code.
 */
#include "engine/runtime/window_loop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/runtime/runtime.h"

namespace eng {

namespace {

// Counts from an arbitrary start, so just the difference between two calls has meaning.
double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// Holds the engine by reference, so the engine must outlive the loop. elapsed grows on steps that
// draw nothing, while frames counts drawn ones.
struct WindowLoop::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  Engine& engine;
  WindowLoopOptions options;
  Window window;                        // declared before the renderer: it outlives it
  std::unique_ptr<GLRenderer> renderer;
  double elapsed = 0.0;
  int64_t frames = 0;
  bool shotTaken = false;
  bool shotFailed = false;

  void Shot() {
    // Set even when saving fails, so a failed screenshot is not tried again on each later frame.
    shotTaken = true;
    shotFailed = !SaveScreenshot(options.screenshotFile);
  }
};

WindowLoop::WindowLoop(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
WindowLoop::~WindowLoop() {
  if (impl_->renderer && impl_->options.beforeClose) impl_->options.beforeClose();
}

bool WindowLoop::Open(const WindowLoopOptions& options, std::string* error) {
  Impl& m = *impl_;
  m.options = options;
  if (!m.window.Open(options.window, error)) return false;
  m.renderer = std::make_unique<GLRenderer>(m.window);
  if (!m.renderer->ok()) {
    if (error) *error = "the GL renderer could not start (the log says why)";
    m.renderer.reset();
    m.window.Close();
    return false;
  }
  m.window.AttachInput(m.engine.input());
  // The handler below captures this reference and compares addresses before it calls anything on
  // the engine.
  Engine& engine = m.engine;
  // The window may close (and resume) after a test has already replaced the engine.
  m.window.SetPauseHandler([&engine](bool paused) {
    if (Engine::Current() == &engine) engine.Pause(paused);
  });
  return true;
}

bool WindowLoop::Step(double dt) {
  Impl& m = *impl_;
  if (!m.renderer) return false;
  dt = std::max(0.0, dt);
  if (m.options.onEvent) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      const bool taken = m.options.onEvent(m.window, &ev);
      if (!taken || ev.type == SDL_QUIT || ev.type == SDL_WINDOWEVENT) m.window.HandleEvent(&ev);
    }
  } else {
    m.window.PumpEvents();
  }
  // Tested here so a quit among the events draws no further frame, and again below for one
  // requested during the frame.
  if (Application::quitRequested()) return false;
  m.elapsed += dt;
  if (m.window.shouldRender()) {
    if (m.options.beforeFrame) m.options.beforeFrame(dt);
    m.engine.Frame(dt);  // renders through Renderer::Current(), the loop's GL renderer
    if (m.options.afterRender) m.options.afterRender(m.window, dt);
    if (!m.options.screenshotFile.empty() && !m.shotTaken &&
        m.elapsed + 1e-9 >= m.options.screenshotAt) {
      m.Shot();
    }
    m.window.Swap();
    ++m.frames;
  }
  if (Application::quitRequested()) return false;
  if (m.options.frames && m.frames >= *m.options.frames) return false;
  // The small margin absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which should
  // still count as 1 second.
  if (m.options.seconds && m.elapsed + 1e-9 >= *m.options.seconds) return false;
  return true;
}

int WindowLoop::Run() {
  Impl& m = *impl_;
  if (!m.renderer) return 2;
  double last = Now();
  bool first = true;
  for (;;) {
    // Used for the first frame, which has no earlier one to measure from.
    double dt = 1.0 / 60.0;
    if (m.options.fixedDt) {
      dt = *m.options.fixedDt;
    } else {
      const double now = Now();
      if (!first) dt = now - last;
      last = now;
    }
    first = false;
    if (!Step(dt)) break;
    m.window.WaitForFrameDeadline();
  }
  if (!m.options.screenshotFile.empty() && !m.shotTaken) {
    m.renderer->RenderNow();  // the run ended before the moment: show how it ended
    m.Shot();
  }
  return m.shotFailed ? 1 : 0;
}

Window& WindowLoop::window() { return impl_->window; }
GLRenderer* WindowLoop::renderer() { return impl_->renderer.get(); }
int64_t WindowLoop::framesRun() const { return impl_->frames; }
bool WindowLoop::screenshotTaken() const { return impl_->shotTaken; }

int RunWindowLoop(Engine& engine, const WindowLoopOptions& options) {
  WindowLoop loop(engine);
  std::string error;
  if (!loop.Open(options, &error)) {
    Log::Error("cannot open the game window: " + error +
               " (run with --headless, or set SDL_VIDEODRIVER=offscreen)");
    return 2;
  }
  return loop.Run();
}

}  // namespace eng
