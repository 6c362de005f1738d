// Part of engine/core (include "engine/core/core.h"): logging, the trace and the settings.
//
// - Log lines go to stderr (warnings and errors always; info unless quiet) and to the trace as
//   kind "log". Debug::Log* are the familiar spellings of the same calls.
// - The trace is one JSON object per line: {"t":<game seconds>,"frame":<n>,"kind":"...",...}.
//   It is thread-safe (HTTP completions write from their worker thread) and does nothing when no
//   file is open. Build an event with TraceEvent("kind").Str(...).Int(...).Emit().
// - Settings are flat string keys with string values, loaded by the app from the settings file
//   and --set. Each reader names its default; docs/settings.md lists every key.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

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

// Appends JSON-escaped text (without quotes) to out.
void JsonEscape(std::string_view text, std::string& out);

class Trace {
 public:
  // Opens (truncates) the trace file. Returns false, with a log line, if it cannot.
  static bool Open(const std::string& path);
  static void Close();
  static bool enabled();
  // Writes one line; `fieldsJson` is the text of extra members, starting with a comma or empty.
  static void Write(std::string_view kind, std::string_view fieldsJson);
  // Lines are buffered; the engine flushes once a frame, and Close flushes.
  static void Flush();
  // The clock the trace stamps lines with; the engine updates it every frame.
  static void SetClock(double gameTime, int64_t frame);
};

// Builder for one trace line. Cheap when the trace is closed.
class TraceEvent {
 public:
  explicit TraceEvent(std::string_view kind);
  TraceEvent& Str(std::string_view key, std::string_view value);
  TraceEvent& Int(std::string_view key, int64_t value);
  TraceEvent& Num(std::string_view key, double value);
  TraceEvent& Bool(std::string_view key, bool value);
  // Inserts already-formatted JSON (an object or array) as the value.
  TraceEvent& Raw(std::string_view key, std::string_view json);
  void Emit();

 private:
  void Key(std::string_view key);
  std::string kind_;
  std::string fields_;
  bool on_ = false;
};

// Shorthand for the trace kind "game": GameEvent("level_end").Int("reward", 40).Emit();
inline TraceEvent GameEvent(std::string_view name) {
  TraceEvent e("game");
  e.Str("name", name);
  return e;
}

class Settings {
 public:
  static std::string GetString(const std::string& key, const std::string& def = "");
  static int GetInt(const std::string& key, int def);
  static double GetFloat(const std::string& key, double def);
  static bool GetBool(const std::string& key, bool def);
  static bool Has(const std::string& key);
  static void Set(const std::string& key, const std::string& value);
  static void Clear();
  static std::map<std::string, std::string> All();
};

}  // namespace eng
