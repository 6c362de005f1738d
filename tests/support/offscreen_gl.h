// tests/support: a hidden offscreen window and its GL renderer for render tests, and the pixels
// of the frame read back.
//
// - Open(width, height, why): SDL_VIDEODRIVER=offscreen unless the caller chose a driver; a
//   hidden window without vsync (0 for the window's default size) and a GL renderer on it. The
//   window sets Screen's size; Close puts Screen's size and safe area back as Open found them.
//   False, with `why`, when no GL context can be made here: the caller skips.
// - Read() takes the renderer's last frame (the engine's frame renders through it);
//   RenderAndRead() renders now first. Px(x, y) is the colour at engine screen coordinates
//   (origin bottom-left), clamped to the frame. With GS_SCREENSHOT_DIR set, SaveIfAsked(name)
//   keeps the frame read last as <dir>/<name>.png, to look at.
// - Close (also on destruction) drops the renderer, then the window. The engine is the
//   caller's: close this before the engine goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/render.h"

class OffscreenGl {
 public:
  OffscreenGl() = default;
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;
  ~OffscreenGl();

  bool Open(int width, int height, std::string* why);
  void Close();

  eng::GLRenderer& renderer() { return *renderer_; }
  bool Read();
  bool RenderAndRead();
  eng::Color Px(float x, float y) const;
  void SaveIfAsked(const std::string& name) const;
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::GLRenderer> renderer_;
  std::vector<uint8_t> pixels_;
  int w_ = 0, h_ = 0;
  bool open_ = false;
  int savedW_ = 0, savedH_ = 0;
  eng::Rect savedSafe_;
};
