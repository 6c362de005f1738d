// app/cli: the gorgostomp command line, parsed into Options.
//
// Contract
// - ParseArgs is pure: it reads argv only (no files, no environment) and fills Options. On a
//   mistake it returns false with a one-line message a person understands in `error` (without
//   the program name); the caller prints it with the usage hint and exits with code 2.
// - Two forms:
//     gorgostomp [--headless] [--seconds S | --frames N] [--dt SECONDS] [--seed N]
//                [--data-dir DIR] [--config FILE] [--set KEY=VALUE]...
//                [--scene NAME] [--autoplay] [--script FILE] [--trace FILE]
//                [--screenshot FILE [--at SECONDS]] [--opened-by-notification ID] [--stats]
//     gorgostomp prefs list|get KEY|set KEY VALUE [--int|--float|--string]|delete KEY
//                [--data-dir DIR]
//     gorgostomp notifications list|deliver [--data-dir DIR] [--config FILE] [--set KEY=VALUE]...
//   `--help` (or -h) anywhere asks for the usage text. A value may also be given as --flag=value.
// - Checked here: unknown flags, missing values, numbers that do not parse or are out of range
//   (0 <= --seconds <= 1e9, --frames >= 0 and fits an int64, 0 < --dt <= 1, 0 <= --at <= 1e9,
//   --seed a 32-bit unsigned, --seconds / --dt at most 2^53 frames),
//   --seconds together with --frames, --at without --screenshot, --set without KEY=, and the
//   shape of the prefs subcommand. Files, scene names and scripts are checked by the app.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gs::app {

enum class Command { Run, Prefs, Notifications, Help };
enum class NotificationsOp { None, List, Deliver };
enum class PrefsOp { None, List, Get, Set, Delete };
// How `prefs set` stores its value; Auto is int if it parses as one, else float, else string.
enum class PrefsType { Auto, Int, Float, String };

struct Options {
  Command command = Command::Run;

  // Run.
  bool headless = false;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;  // --dt was on the command line (a windowed run then steps by it)
  std::optional<uint32_t> seed;  // default: 1 headless, time-based windowed
  std::string dataDir;           // empty: SDL's pref path
  std::string configFile;        // empty: config/settings.json of the source tree
  std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, in order
  std::string scene;  // empty: the first scene of the build order
  bool autoplay = false;
  std::string scriptFile;
  std::string traceFile;
  std::string screenshotFile;
  std::optional<double> screenshotAt;
  std::string openedByNotification;
  bool stats = false;  // --stats: print the run's frame figures when it ends

  // prefs subcommand.
  PrefsOp prefsOp = PrefsOp::None;
  std::string prefsKey;
  std::string prefsValue;
  PrefsType prefsType = PrefsType::Auto;

  // notifications subcommand (data dir, settings file and --set as for a run).
  NotificationsOp notificationsOp = NotificationsOp::None;
};

bool ParseArgs(int argc, const char* const* argv, Options& options, std::string& error);

// The usage text printed by --help (ends with a newline).
const char* UsageText();

}  // namespace gs::app
