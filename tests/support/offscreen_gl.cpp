/*
 * Draws into a hidden window and copies the frame into memory for tests to look at. Open() saves
 * the engine's global Screen values before the window changes them, and Close() puts them back.
 * Reads fill pixels_, which Px() and SaveIfAsked() then use without touching the renderer.
 */
#include "tests/support/offscreen_gl.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/core.h"

OffscreenGl::~OffscreenGl() { Close(); }

bool OffscreenGl::Open(int width, int height, std::string* why) {
  // Closing first restores Screen, so opening twice does not save the earlier window's size as the
  // original.
  Close();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  savedW_ = eng::Screen::width;
  savedH_ = eng::Screen::height;
  savedSafe_ = eng::Screen::safeArea;
  // Set before the window is tried, so that Close() restores Screen on the failure paths too.
  open_ = true;
  window_ = std::make_unique<eng::Window>();
  eng::WindowConfig config;
  if (width > 0) config.width = width;
  if (height > 0) config.height = height;
  config.hidden = true;
  config.vsync = false;
  std::string error;
  if (!window_->Open(config, &error)) {
    if (why) *why = "no GL context can be created here: " + error;
    Close();
    return false;
  }
  renderer_ = std::make_unique<eng::GLRenderer>(*window_);
  if (!renderer_->ok()) {
    if (why) *why = "the GL renderer did not start (the log says why)";
    Close();
    return false;
  }
  return true;
}

void OffscreenGl::Close() {
  renderer_.reset();
  window_.reset();
  pixels_.clear();
  w_ = h_ = 0;
  // Without an Open() there are no saved values, and Screen must be left alone.
  if (open_) {
    eng::Screen::width = savedW_;
    eng::Screen::height = savedH_;
    eng::Screen::safeArea = savedSafe_;
    open_ = false;
  }
}

bool OffscreenGl::Read() { return renderer_ && renderer_->ReadPixels(pixels_, w_, h_); }

bool OffscreenGl::RenderAndRead() {
  if (!renderer_) return false;
  renderer_->RenderNow();
  return Read();
}

// Rows are stored from the top while y counts from the bottom: in a frame 100 high, y = 0 reads
// row 99. Black is returned when no frame has been read.
eng::Color OffscreenGl::Px(float x, float y) const {
  if (pixels_.empty()) return eng::Color::black();
  const int ix = std::clamp(static_cast<int>(x), 0, w_ - 1);
  const int iy = std::clamp(h_ - 1 - static_cast<int>(y), 0, h_ - 1);
  const size_t i = (static_cast<size_t>(iy) * w_ + ix) * 4;
  return eng::Color::FromBytes(pixels_[i], pixels_[i + 1], pixels_[i + 2]);
}

void OffscreenGl::SaveIfAsked(const std::string& name) const {
  const char* dir = std::getenv("GS_SCREENSHOT_DIR");
  if (!dir || !*dir || pixels_.empty()) return;
  eng::WritePng(std::string(dir) + "/" + name + ".png", pixels_, w_, h_);
}
