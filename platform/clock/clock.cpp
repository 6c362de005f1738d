/*
 * Reads the system clock and turns seconds into calendar dates and back with plain integer
 * arithmetic. NowUtcSeconds and LocalOffsetSeconds look at the mutex-guarded overrides first and
 * then ask the system. The local conversions shift the moment by the offset and reuse the UTC
 * path, which splits seconds into whole days and a remainder before CivilFromDays.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace plat {
namespace {

struct Overrides {
  std::mutex mu;
  std::optional<int64_t> now;
  std::optional<int> localOffset;
};

Overrides& Over() {
  static Overrides o;
  return o;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as months of the year before, so the leap day comes last. For
  // 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Rounds down where / rounds toward zero: -1 over 86400 gives day -1, which leaves UtcFromSeconds
// 86399 seconds, 23:59:59 on 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t Clock::NowUtcSeconds() {
  {
    std::lock_guard<std::mutex> lock(Over().mu);
    if (Over().now) return *Over().now;
  }
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::SetNowForTests(std::optional<int64_t> utcSeconds) {
  std::lock_guard<std::mutex> lock(Over().mu);
  Over().now = utcSeconds;
}

int Clock::LocalOffsetSeconds(int64_t utcSeconds) {
  {
    std::lock_guard<std::mutex> lock(Over().mu);
    if (Over().localOffset) return *Over().localOffset;
  }
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  // A moment that localtime_r cannot convert is treated as UTC.
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

void Clock::SetLocalOffsetForTests(std::optional<int> offsetSeconds) {
  std::lock_guard<std::mutex> lock(Over().mu);
  Over().localOffset = offsetSeconds;
}

CivilTime Clock::UtcFromSeconds(int64_t utcSeconds) {
  const int64_t days = FloorDiv(utcSeconds, 86400);
  const int64_t rest = utcSeconds - days * 86400;
  CivilTime c;
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest % 3600 / 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

// The time fields are only summed, not checked: hour 24 gives the next day's midnight.
int64_t Clock::SecondsFromCivil(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t{t.hour} * 3600 +
         int64_t{t.minute} * 60 + t.second;
}

CivilTime Clock::LocalFromSeconds(int64_t utcSeconds) {
  return UtcFromSeconds(utcSeconds + LocalOffsetSeconds(utcSeconds));
}

CivilTime Clock::LocalNow() {
  return LocalFromSeconds(NowUtcSeconds());
}

}  // namespace plat
