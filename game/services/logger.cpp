/*
 * Filters finished text by level flags and passes it to the engine's log, to analytics, or to
 * both. The header's templates convert values to text first, so a filtered message still costs its
 * conversion, except in LogFormat, which tests the level beforehand.
 */
#include "game/services/logger.h"

#include "engine/core/core.h"
#include "game/services/firebase_manager.h"

namespace Morvik {

std::string Logger::Format(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" yields "{0}" and takes no
    // argument.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;  // "{{" and "}}" are literal braces
      ++i;
      continue;
    }
    if (c == '{') {
      size_t j = i + 1;
      size_t index = 0;
      // At most seven digits are read (j - i runs from 1 to 7), which keeps index from
      // overflowing.
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 8) {
        index = index * 10 + static_cast<size_t>(format[j] - '0');
        ++j;
      }
      if (j > i + 1 && j < format.size() && format[j] == '}' && index < args.size()) {
        out += args[index];
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void Logger::WriteDebug(int severity, const std::string& text) {
  if (!Has(Level, LogLevel::Debug)) return;
  switch (severity) {
    case 0:
      eng::Log::Info(text);
      break;
    case 1:
      eng::Log::Warn(text);
      break;
    default:
      eng::Log::Error(text);
      break;
  }
}

void Logger::WriteEvent(const std::string& text, LogLevel level, bool withDebugLine) {
  if (withDebugLine && Has(Level, LogLevel::Debug)) eng::Log::Info("Event: " + text);
  // This tests the caller's level, which the two-argument LogEvent can set apart from Level.
  if (!Has(level, LogLevel::Firebase)) return;
  // Without a manager there is no analytics yet, and the event would be dropped anyway.
  if (FirebaseManager* m = FirebaseManager::instance()) m->LogAnalyticsEvent(text);
}

}  // namespace Morvik
