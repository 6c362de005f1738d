// Part of engine/core (the whole module: "engine/core/core.h"): the trace.
//
// - The trace is one JSON object per line: {"t":<game seconds>,"frame":<n>,"kind":"...",...}.
//   It is thread-safe (HTTP completions write from their worker thread) and does nothing when no
//   file is open. Build an event with TraceEvent("kind").Str(...).Int(...).Emit().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// Appends JSON-escaped text (without quotes) to out.
void JsonEscape(std::string_view text, std::string& out);

class Trace {
 public:
  // Opens (truncates) the trace file. Returns false if it cannot (errno says why); the caller
  // reports it. A FIFO that no process reads is refused (ENXIO) rather than waited on.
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

}  // namespace eng
