// game/services: Morvik::Logger, the service layer's logging front.
//
// Contract
// - `Logger::Level` is a set of flags, initially Firebase: debug lines (Log, LogWarning,
//   LogError, LogFormat, the "Event: ..." line of LogEvent) are written to the engine's log only
//   when Level has Debug; event lines become analytics events (FirebaseManager::
//   LogAnalyticsEvent, dropped until analytics is ready) when Level has Firebase.
// - `msg` may be any value: strings and chars as they are, booleans as True/False, numbers in
//   decimal, anything else through its stream output operator.
// - LogFormat replaces "{0}", "{1}", ... in the format with the texts of the arguments; an index
//   without an argument stays as written.
// - All calls come from the main thread.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Morvik {

class Logger {
 public:
  enum class LogLevel : int32_t { Off = 1, Debug = 2, Firebase = 4 };

  static inline LogLevel Level = LogLevel::Firebase;

  template <class T>
  static void Log(const T& msg) {
    WriteDebug(0, Text(msg));
  }
  template <class T>
  static void LogWarning(const T& msg) {
    WriteDebug(1, Text(msg));
  }
  template <class T>
  static void LogError(const T& msg) {
    WriteDebug(2, Text(msg));
  }
  template <class... Args>
  static void LogFormat(std::string_view format, const Args&... args) {
    if (!Has(Level, LogLevel::Debug)) return;
    WriteDebug(0, Format(format, {Text(args)...}));
  }
  template <class T>
  static void LogEvent(const T& msg) {
    WriteEvent(Text(msg), Level, true);
  }
  template <class T>
  static void LogEvent(const T& msg, LogLevel logLevel) {
    WriteEvent(Text(msg), logLevel, false);
  }
  template <class T>
  static void LogPurchaseEvent(const T& /*msg*/) {}

  // Flag helpers.
  static bool Has(LogLevel set, LogLevel flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
  }

  // "{0}"-style formatting, public so it can be checked on its own.
  static std::string Format(std::string_view format, const std::vector<std::string>& args);

  template <class T>
  static std::string Text(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(v));
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
      return std::string(1, v);
    } else if constexpr (std::is_arithmetic_v<T>) {
      std::ostringstream os;
      os << +v;
      return os.str();
    } else {
      std::ostringstream os;
      os << v;
      return os.str();
    }
  }

 private:
  static void WriteDebug(int severity, const std::string& text);  // 0 info, 1 warning, 2 error
  // `withDebugLine`: also write "Event: ..." when the current Level has Debug.
  static void WriteEvent(const std::string& text, LogLevel level, bool withDebugLine);
};

inline Logger::LogLevel operator|(Logger::LogLevel a, Logger::LogLevel b) {
  return static_cast<Logger::LogLevel>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

}  // namespace Morvik
