// Part of engine/core (the whole module: "engine/core/core.h"): logging. It includes the trace
// (trace.h) and the settings (settings.h), which have their own headers.
//
// - Log lines go to stderr (warnings and errors always; info unless quiet) and to the trace as
//   kind "log". Debug::Log* are the familiar spellings of the same calls.
#pragma once

#include <string_view>

#include "engine/core/settings.h"
#include "engine/core/trace.h"

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace Log {
void Write(LogLevel level, std::string_view message);
inline void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
inline void Info(std::string_view m) { Write(LogLevel::Info, m); }
inline void Warn(std::string_view m) { Write(LogLevel::Warning, m); }
inline void Error(std::string_view m) { Write(LogLevel::Error, m); }
// Lines below this level are not printed to stderr (they still reach the trace from Info up).
void SetStderrLevel(LogLevel level);
// Counts per level since start, for tests that check "exactly one log line".
int Count(LogLevel level);
}  // namespace Log

struct Debug {
  static void Log(std::string_view m) { Log::Info(m); }
  static void LogWarning(std::string_view m) { Log::Warn(m); }
  static void LogError(std::string_view m) { Log::Error(m); }
};

}  // namespace eng
