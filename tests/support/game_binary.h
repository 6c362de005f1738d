// tests/support: running the real game binary headless and reading back what it did.
//
// - GameBinary() is build/<preset>/gorgostomp from GS_TEST_BINARY_DIR (set by ctest); empty
//   when it is not set or not built (the caller skips).
// - GameRun: a fresh data dir; SetPref runs "gorgostomp prefs set KEY VALUE" on it, GetPref
//   "gorgostomp prefs get KEY" (the value as stored, or "" when there is none); Play runs
//   "--headless --autoplay --seconds S --trace ..." with the given --set values and returns the
//   trace (gs::testing::ReadTrace); extra command-line args follow as given. The exit status and
//   the binary's output are kept.
// - Story(trace, from, to) prints the "game" and "scene" lines between two indices of the trace
//   (the last `max` of them), for failure messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

std::string GameBinary();

class GameRun {
 public:
  explicit GameRun(const std::string& binary);

  bool SetPref(const std::string& key, const std::string& value);
  std::string GetPref(const std::string& key);
  // `args` are passed on as they are (e.g. {"--scene", "DinoTransform"}).
  gs::testing::Trace Play(double seconds,
                          const std::vector<std::pair<std::string, std::string>>& settings,
                          const std::vector<std::string>& args = {});

  int exitCode() const { return exitCode_; }
  std::string output() const;

 private:
  std::string binary_;
  TempDir dir_;
  int exitCode_ = -1;
};

std::string Story(const gs::testing::Trace& trace, size_t from, size_t to, size_t max = 12);
