// app/dev_overlay: the developer overlay, drawn with Dear ImGui over the game window: the
// haptics test panels (haptic_panels.h), the live trace, the prefs and the frame time.
//
// Contract
// - The gate: DevOverlayAllowed(debugBuild, debugKeys) is true in debug builds or with the
//   setting debug_keys on; DevOverlayOpensAtStart(allowed, open) needs both. A release build
//   without debug_keys installs no hooks at all, so nothing can open the overlay.
// - Install(options) sets the window loop's three hooks when allowed. F1 or the backquote key
//   toggles the overlay (those key presses never reach the game). While it is open, the mouse
//   and keyboard events ImGui wants stay away from the game.
// - ImGui and its SDL2 + OpenGL3 backends start at the first frame the overlay is shown, with
//   the GLSL version of the window's context ("#version 330 core" or "#version 300 es"), and
//   stop before the window closes. Headless runs have no window and no overlay.
// - TraceTail follows the run's --trace file and keeps its last `limit` lines (the trace is
//   flushed once a frame, so new lines show a frame late). Without a trace file the overlay
//   says how to get one.
// - Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

namespace eng {
struct WindowLoopOptions;
class Window;
}  // namespace eng

namespace gs::app {

bool DevOverlayAllowed(bool debugBuild, bool debugKeys);
bool DevOverlayOpensAtStart(bool allowed, bool openSetting);
// Whether this binary is a debug build.
bool IsDebugBuild();

class TraceTail {
 public:
  TraceTail(std::string path, size_t limit);
  // Reads the lines written since the last call.
  void Poll();
  const std::deque<std::string>& lines() const { return lines_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  size_t limit_;
  std::ifstream in_;
  std::string partial_;
  std::deque<std::string> lines_;
};

class DevOverlay {
 public:
  struct Config {
    bool allowed = false;
    bool openAtStart = false;
    size_t traceLines = 200;
    std::string traceFile;  // "" without --trace
  };
  // The gate and the dev_overlay settings (dev_overlay.open, dev_overlay.trace_lines).
  static Config FromSettings(const std::string& traceFile);

  explicit DevOverlay(Config config);
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  // Sets options.onEvent, afterRender and beforeClose when allowed; false (nothing set) when not.
  bool Install(eng::WindowLoopOptions& options);
  bool isOpen() const { return open_; }
  // The hooks (public for tests that drive a window loop by hand).
  bool HandleEvent(eng::Window& window, const void* sdlEvent);
  void Draw(eng::Window& window, double dt);
  void Shutdown();

 private:
  struct Impl;
  Config config_;
  bool open_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gs::app
