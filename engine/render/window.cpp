// The SDL window, its event pump and screenshots.
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/input/input.h"
#include "engine/render/render.h"

namespace eng {

namespace {

// Shared by all Window objects: one window at a time may be open in the process.
bool g_windowOpen = false;

// Hands the window's SDL backend to an InputSystem without giving up ownership, so the window
// and the input system may go away in either order.
class ForwardingInput : public InputBackend {
 public:
  explicit ForwardingInput(std::shared_ptr<SdlInputBackend> target) : target_(std::move(target)) {}
  // Reads from the same backend that Window::HandleEvent feeds.
  void Collect(double time, std::vector<InputEvent>& out) override { target_->Collect(time, out); }

 private:
  std::shared_ptr<SdlInputBackend> target_;
};

// Seconds from an arbitrary start, so only differences between two calls mean anything.
double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Window.

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
  bool vsync = false;
  // minimized and focusLost mirror the window events, while pausedByWindow is the state derived
  // from them that the handler was last told.
  bool minimized = false;
  bool focusLost = false;
  bool pausedByWindow = false;
  bool pauseOnFocusLoss = true;
  // Time the next frame is due, on the Now() clock; 0 means no frame has been timed yet.
  double deadline = 0.0;
  // Created by the first AttachInput and kept across Close, so attached input systems go on
  // working when the window is opened again.
  std::shared_ptr<SdlInputBackend> input;
  std::function<void(bool)> onPause;

  void UpdateScreen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // An empty drawable keeps the last good size, so code that divides by Screen::width or height
    // does not meet a zero from here.
    if (w <= 0 || h <= 0) return;
    Screen::width = w;
    Screen::height = h;
    // The inset comes off the height while the origin stays at 0, 0: 1080 pixels with an inset of
    // 60 leave 1020. The clamp keeps the height from going negative.
    const int top = std::clamp(Settings::GetInt("screen.safe_area_top", 0), 0, h);
    Screen::safeArea = Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h - top));
    if (input) input->SetWindowSize(w, h);
  }

  // Reports changes only. Losing focus and then being minimised calls the handler once with true,
  // and false follows only when neither reason holds any more.
  void UpdatePause() {
    const bool want = minimized || (focusLost && pauseOnFocusLoss);
    if (want == pausedByWindow) return;
    // Stored before the call, so a handler that asks shouldRender() sees the new state.
    pausedByWindow = want;
    if (onPause) onPause(want);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Close(); }

// Opening an open window succeeds and ignores the new config. On failure the reason goes to error,
// if given, and Close removes whatever was half built.
bool Window::Open(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  if (impl_->window) return true;
  if (g_windowOpen) return fail("another window is already open");
  // Video and the GL library start once and stay for the process: loading the GL driver again
  // for every window costs time, and the driver keeps a little memory each time it is unloaded.
  static bool videoReady = false;
  if (!videoReady) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return fail(std::string("SDL cannot start video (") + SDL_GetError() + ")");
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      const std::string why = std::string("SDL cannot load the OpenGL library (") + SDL_GetError() + ")";
      // Undoes the video start, so videoReady stays false and a later Open begins again from the
      // same point.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return fail(why);
    }
    videoReady = true;
  }

  Uint32 flags = SDL_WINDOW_OPENGL | (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  const int w = std::max(1, config.width), h = std::max(1, config.height);
  std::string lastError;
  // Tries desktop GL 3.3 core first, then GLES 3.0. SDL reads these attributes when it creates the
  // window, so the second try needs a new window as well as a new context.
  for (bool es : {false, true}) {
    // Clears what the first try, or other code, has set.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    impl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl_->window) {
      lastError = std::string("SDL cannot open a window (") + SDL_GetError() + ")";
      break;  // a context profile does not change that
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (impl_->context) {
      impl_->gles = es;
      break;
    }
    lastError = std::string("no OpenGL 3.3 or GLES 3.0 context (") + SDL_GetError() + ")";
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
  }
  if (!impl_->context) return fail(lastError);
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  // The swap interval applies to the current context, hence after MakeCurrent. vsync records
  // whether the driver accepted it, not just what was asked for.
  impl_->vsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  impl_->pauseOnFocusLoss = Settings::GetBool("window.pause_on_focus_loss", true);
  // A Window can be opened again after Close, so state from the previous session is cleared before
  // the first event arrives.
  impl_->minimized = false;
  impl_->focusLost = false;
  impl_->pausedByWindow = false;
  impl_->deadline = 0.0;
  g_windowOpen = true;
  impl_->UpdateScreen();
  return true;
}

// May be called repeatedly; the destructor and a failed Open use it too. If the window had paused
// the application, the handler gets a final false, so whatever it captured must still be alive
// here.
void Window::Close() {
  if (impl_->pausedByWindow) {
    impl_->minimized = impl_->focusLost = false;
    impl_->UpdatePause();
  }
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) {
    SDL_DestroyWindow(impl_->window);
    // Cleared only by the object that owned a window. A second Window refused by Open also comes
    // through Close and must leave the flag set.
    g_windowOpen = false;
  }
  impl_->context = nullptr;
  impl_->window = nullptr;
}

bool Window::isOpen() const { return impl_->context != nullptr; }
bool Window::isGles() const { return impl_->gles; }
bool Window::vsyncOn() const { return impl_->vsync; }
void* Window::sdlWindow() const { return impl_->window; }
bool Window::minimized() const { return impl_->minimized; }
bool Window::focused() const { return !impl_->focusLost; }
bool Window::shouldRender() const { return isOpen() && !impl_->pausedByWindow; }

// In pixels, which can differ from the window's size in screen units; 0 without a window.
int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::AttachInput(InputSystem& input) {
  if (input.backend()) return;  // a scripted timeline (or another backend) stays in charge
  if (!impl_->input) impl_->input = std::make_shared<SdlInputBackend>();
  // Before Open this passes 0 x 0; UpdateScreen sends the real size once the window exists.
  impl_->input->SetWindowSize(drawableWidth(), drawableHeight());
  input.SetBackend(std::make_unique<ForwardingInput>(impl_->input));
}

// The handler hears of later changes only; it is not called with the present state.
void Window::SetPauseHandler(std::function<void(bool)> onPause) {
  impl_->onPause = std::move(onPause);
}

// sdlEvent must point to an SDL_Event. Closing the window only asks the application to quit; the
// window itself stays until Close.
void Window::HandleEvent(const void* sdlEvent) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
  switch (ev.type) {
    case SDL_QUIT: Application::Quit(); break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: impl_->minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: impl_->minimized = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: impl_->focusLost = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: impl_->focusLost = false; break;
        // One resize can send both events; the second update just writes the same values again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: impl_->UpdateScreen(); break;
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
        default: break;
      }
      // Runs after any window event, which is cheap because UpdatePause returns when nothing
      // changed.
      impl_->UpdatePause();
      break;
    default: break;
  }
  if (impl_->input) impl_->input->HandleSdlEvent(&ev);
}

void Window::PumpEvents() {
  if (!impl_->window) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleEvent(&ev);
}

void Window::Swap() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

// Sleeps until the next frame is due. At 50 fps with a deadline of 10.000, a call at 10.005 moves
// it to 10.020 and waits 15 ms, while a call at 10.025 is over a period late and restarts at
// 10.045.
void Window::WaitForFrameDeadline() {
  const int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
  const double period = 1.0 / static_cast<double>(fps);
  const double now = Now();
  if (impl_->deadline <= 0.0 || now > impl_->deadline + period) {
    impl_->deadline = now + period;  // first frame, or fell behind: do not try to catch up
  } else {
    // Counting from the old deadline rather than from now keeps small oversleeps from adding up.
    impl_->deadline += period;
  }
  const double wait = impl_->deadline - Now();
  // The cast drops the fraction, so 15.9 ms sleeps for 15, and the next deadline does not shift
  // because of it.
  if (wait > 0.0005) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

// ---------------------------------------------------------------------------------------------
// Screenshots.

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  // The product is taken in size_t, so large images do not overflow int. A longer buffer is
  // accepted and its tail ignored.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // An error here is not reported on its own; if the folder is missing, the write below fails and
  // returns false.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

bool SaveScreenshot(const std::string& path) {
  Renderer* r = Renderer::Current();
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!r || !r->ReadPixels(pixels, w, h)) {
    Log::Error("screenshot: there is no rendered frame to save to '" + path + "'");
    return false;
  }
  // Alpha is the fourth byte of each pixel; leftover blend values there would make the PNG partly
  // see-through.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window is opaque
  if (!WritePng(path, pixels, w, h)) {
    Log::Error("screenshot: cannot write '" + path + "'");
    return false;
  }
  Log::Info("screenshot: wrote " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return true;
}

}  // namespace eng
