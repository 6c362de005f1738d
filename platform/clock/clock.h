// platform/clock: wall-clock time and calendar conversions, with a seam for tests.
//
// Contract
// - NowUtcSeconds(): whole seconds since 1970-01-01 00:00 UTC. SetNowForTests(t) pins it to t
//   (std::nullopt returns to the system clock), so tests move across days without sleeping.
// - LocalOffsetSeconds(t): the local zone's offset from UTC at moment t (the system's zone via
//   localtime_r), unless SetLocalOffsetForTests pins it.
// - Civil times are proleptic Gregorian, valid for any year the 64-bit seconds can hold.
// - Thread-safe.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

// A date and time of day without a zone.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct Clock {
  static int64_t NowUtcSeconds();
  static void SetNowForTests(std::optional<int64_t> utcSeconds);

  static int LocalOffsetSeconds(int64_t utcSeconds);
  static void SetLocalOffsetForTests(std::optional<int> offsetSeconds);

  // UTC seconds <-> the civil time in UTC.
  static CivilTime UtcFromSeconds(int64_t utcSeconds);
  static int64_t SecondsFromCivil(const CivilTime& t);
  // The local civil time of a moment, and of now.
  static CivilTime LocalFromSeconds(int64_t utcSeconds);
  static CivilTime LocalNow();
};

}  // namespace plat
