// app/run: a game run (everything but `--help` and `prefs`), from settings to exit code.
//
// Contract
// - Run(options): loads the settings (file, then --set, then --opened-by-notification as
//   notification.opened_by), finds or creates the data dir, registers the scenes, checks the
//   start scene and the script, opens the trace, then creates the Engine, loads the first scene
//   and runs frames: RunHeadless with --headless, else RunWindowed. At exit the engine shuts
//   down (which flushes the prefs) and the trace is closed. Returns the process exit code:
//   0 on a clean run, 2 when the settings, data dir, scene, script or trace are unusable (one
//   line on stderr saying why).
// - Headless: a fixed dt for FramesToRun() frames, or without --seconds/--frames until
//   eng::Application::Quit() or SIGINT/SIGTERM (the handlers only set a flag; the loop then
//   finishes its frame and shuts down cleanly, exit 0).
// - Windowed: frames step by the real time, or by --dt when it was given (then --seconds and
//   --at count frames x dt, so a screenshot shows the same moment as a headless run's trace).
// - Seed: --seed, else 1 headless, else the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/cli.h"

namespace eng {
class Engine;
}

namespace gs::app {

int Run(const Options& options);

// Frames a headless run lasts: --frames, or ceil(--seconds / --dt); none means "until quit".
std::optional<int64_t> FramesToRun(const Options& options);

// --data-dir made absolute and created if missing, or SDL's pref path. False with a message.
bool ResolveDataDir(const std::string& given, std::string& out, std::string& error);

// Registers every scene the app knows and sets the build order; the first one is the default.
void RegisterScenes();

// The frame loops, called with the first scene loaded. Both return the exit code.
int RunHeadless(eng::Engine& engine, const Options& options);
int RunWindowed(eng::Engine& engine, const Options& options);

}  // namespace gs::app
