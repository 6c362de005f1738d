/*
 * Prints log lines to stderr, writes trace events as one JSON object per line, and keeps the
 * settings map. Log::Write counts a message, prints it if its level is high enough, and passes all
 * but debug messages to a TraceEvent. The event gathers escaped fields, and Trace::Write puts the
 * current clock in front and writes the line under a mutex. Settings getters parse the stored text
 * on each read and report bad values through the log. State sits in function-local statics, built
 * on first use, so code running during static initialization can call in.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// The mutex guards file, gameTime and frame. `open` mirrors whether file is set.
struct TraceState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::atomic<bool> open{false};  // lets enabled() skip the mutex on hot paths
  double gameTime = 0.0;
  int64_t frame = 0;
};

TraceState& TraceData() {
  static TraceState state;
  return state;
}

struct LogState {
  std::atomic<int> stderrLevel{static_cast<int>(LogLevel::Info)};
  // Indexed by the number of the LogLevel, so a new level needs a larger array.
  std::atomic<int> counts[4] = {};
};

LogState& LogData() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace

// Appends to `out` without clearing it and adds no surrounding quotes. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 text whole.
void JsonEscape(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
  LogState& s = LogData();
  // Counted before the level test, so lines kept off stderr still count.
  s.counts[static_cast<int>(level)].fetch_add(1, std::memory_order_relaxed);
  if (static_cast<int>(level) >= s.stderrLevel.load(std::memory_order_relaxed)) {
    // A string_view need not end in a null byte, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                 message.data());
  }
  if (level != LogLevel::Debug && Trace::enabled()) {
    TraceEvent("log").Str("level", LevelName(level)).Str("message", message).Emit();
  }
}

void SetStderrLevel(LogLevel level) { LogData().stderrLevel = static_cast<int>(level); }

int Count(LogLevel level) { return LogData().counts[static_cast<int>(level)].load(); }

}  // namespace Log

// Starts a new trace, emptying an existing file at the path. The former trace is closed first, so
// a failed open leaves tracing off.
bool Trace::Open(const std::string& path) {
  TraceState& t = TraceData();
  bool opened;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
    // O_NONBLOCK: a FIFO that no process reads fails at once (ENXIO) instead of blocking the
    // start-up; writes are blocking again once it is open.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      t.file = ::fdopen(fd, "w");
      if (!t.file) {
        // close may overwrite errno, and the reason fdopen failed is the one worth keeping.
        const int why = errno;
        ::close(fd);
        errno = why;
      }
    }
    opened = t.file != nullptr;
    t.open = opened;
  }
  return opened;
}

void Trace::Close() {
  TraceState& t = TraceData();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.file) std::fclose(t.file);
  t.file = nullptr;
  t.open = false;
}

// Relaxed is enough: a stale answer does no harm, since Write checks the file again under the
// mutex.
bool Trace::enabled() { return TraceData().open.load(std::memory_order_relaxed); }

void Trace::SetClock(double gameTime, int64_t frame) {
  TraceState& t = TraceData();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.gameTime = gameTime;
  t.frame = frame;
}

// fieldsJson has to be empty or begin with a comma, as TraceEvent::Key makes it. A line looks like
// {"t":1.5000,"frame":90,"kind":"log","level":"info"}.
void Trace::Write(std::string_view kind, std::string_view fieldsJson) {
  TraceState& t = TraceData();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The trace may have been closed since the caller asked enabled().
  if (!t.file) return;
  std::string line;
  line.reserve(64 + fieldsJson.size());
  char head[96];
  std::snprintf(head, sizeof head, "{\"t\":%.4f,\"frame\":%lld,\"kind\":\"", t.gameTime,
                static_cast<long long>(t.frame));
  line += head;
  JsonEscape(kind, line);
  line += '"';
  line += fieldsJson;
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), t.file);
}

void Trace::Flush() {
  TraceState& t = TraceData();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.file) std::fflush(t.file);
}

// Samples enabled() once. An event made while tracing is off ignores its fields and stays silent,
// even if a trace opens before Emit.
TraceEvent::TraceEvent(std::string_view kind) : kind_(kind), on_(Trace::enabled()) {}

void TraceEvent::Key(std::string_view key) {
  fields_ += ",\"";
  JsonEscape(key, fields_);
  fields_ += "\":";
}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view value) {
  if (!on_) return *this;
  Key(key);
  fields_ += '"';
  JsonEscape(value, fields_);
  fields_ += '"';
  return *this;
}

TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
  if (!on_) return *this;
  Key(key);
  fields_ += std::to_string(value);
  return *this;
}

// Keeps six significant digits: 1234567 is written as 1.23457e+06. Use Int where each digit
// matters.
TraceEvent& TraceEvent::Num(std::string_view key, double value) {
  if (!on_) return *this;
  Key(key);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  fields_ += buf;
  return *this;
}

TraceEvent& TraceEvent::Bool(std::string_view key, bool value) {
  if (!on_) return *this;
  Key(key);
  fields_ += value ? "true" : "false";
  return *this;
}

// Added without quotes or escaping, so the caller has to pass one complete JSON value.
TraceEvent& TraceEvent::Raw(std::string_view key, std::string_view json) {
  if (!on_) return *this;
  Key(key);
  fields_ += json;
  return *this;
}

// Leaves the fields in place, so a second call writes a second line.
void TraceEvent::Emit() {
  if (on_) Trace::Write(kind_, fields_);
}

namespace {
struct SettingsState {
  std::mutex mutex;
  std::map<std::string, std::string> values;
};
SettingsState& SettingsData() {
  static SettingsState s;
  return s;
}
}  // namespace

// Returns a copy, which stays valid after the lock is released and the map changes.
std::string Settings::GetString(const std::string& key, const std::string& def) {
  SettingsState& s = SettingsData();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.values.find(key);
  return it == s.values.end() ? def : it->second;
}

// The whole text has to be a decimal number: "12px" stops at p, logs a warning and gives the
// default. Empty text counts as unset and gives the default quietly.
int Settings::GetInt(const std::string& key, int def) {
  std::string v = GetString(key, "");
  if (v.empty()) return def;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0') {
    Log::Warn("settings: '" + key + "' is not an integer ('" + v + "'); using the default");
    return def;
  }
  return static_cast<int>(n);
}

double Settings::GetFloat(const std::string& key, double def) {
  std::string v = GetString(key, "");
  if (v.empty()) return def;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || *end != '\0') {
    Log::Warn("settings: '" + key + "' is not a number ('" + v + "'); using the default");
    return def;
  }
  return d;
}

// Matches exact lower-case words, so "True" logs a warning and gives the default.
bool Settings::GetBool(const std::string& key, bool def) {
  std::string v = GetString(key, "");
  if (v.empty()) return def;
  if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
  if (v == "false" || v == "0" || v == "no" || v == "off") return false;
  Log::Warn("settings: '" + key + "' is not a boolean ('" + v + "'); using the default");
  return def;
}

// True for a key stored with empty text too, although the number and boolean getters treat that as
// unset.
bool Settings::Has(const std::string& key) {
  SettingsState& s = SettingsData();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.values.count(key) != 0;
}

void Settings::Set(const std::string& key, const std::string& value) {
  SettingsState& s = SettingsData();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values[key] = value;
}

void Settings::Clear() {
  SettingsState& s = SettingsData();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.values.clear();
}

std::map<std::string, std::string> Settings::All() {
  SettingsState& s = SettingsData();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.values;
}

}  // namespace eng
