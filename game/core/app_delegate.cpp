/*
 * Collects app-wide helpers: saved tutorial progress, build and domain checks, clock and calendar
 * arithmetic, and parsing of names and price lists. The instance is reached through the current
 * Services. Settings live in PlayerPrefs, and the members hold copies refreshed by the getters, so
 * Init or a getter has to run before code relies on a member. The text and date helpers work from
 * their arguments alone.
 */
#include "game/core/app_delegate.h"

#include <cctype>
#include <charconv>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "platform/device/device.h"

namespace {

// Players' progress is saved under this key; renaming it would send them back to index 1.
constexpr const char* kTutorialIndexKey = "tutorialIndex";

// A whole decimal integer with nothing else around it.
bool ParseWhole(std::string_view text, int32_t& out) {
  // from_chars skips no spaces and takes no plus sign, so " 12" and "+12" fail, while "-12"
  // passes. "12x" fails because ptr stops before end, though out has already become 12. A number
  // too large for int32_t fails through ec.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

AppDelegate* AppDelegate::sharedManager() {
  return &gs::Services::Current().appDelegate();
}

AppDelegate* AppDelegate::Create() {
  return &gs::Services::Current().NewAppDelegate();
}

// Orientation is sampled once here, and a square screen counts as not portrait. The tutorial call
// is made for its side effect of filling tutorialIndex.
bool AppDelegate::Init() {
  isPortraitEnable = eng::Screen::width < eng::Screen::height;
  GetTutorialIndex();
  return true;
}

int32_t AppDelegate::GetTutorialIndex() {
  tutorialIndex = eng::PlayerPrefs::GetInt(kTutorialIndexKey, 1);
  return tutorialIndex;
}

// Reads the value back instead of assigning it, so the member matches what the store returns.
void AppDelegate::SetTutorialIndex(int32_t index) {
  eng::PlayerPrefs::SetInt(kTutorialIndexKey, index);
  GetTutorialIndex();
}

// Counts from the cached member, not the store, so the index must have been loaded first.
void AppDelegate::UpdateTutorialIndex() {
  SetTutorialIndex(tutorialIndex + 1);
}

// Every id other than 2 and 4 falls to A, including unknown ones.
DomainType AppDelegate::GetDomainType() {
  const int32_t id = gs::progress::DomainId();
  return (id == 2 || id == 4) ? DomainType::B : DomainType::A;
}

// The package name is examined only while no value is saved; the result is then stored and decides
// later calls. HasKey is needed because a saved 0 is a real answer.
bool AppDelegate::IsChineseVersion() {
  if (eng::PlayerPrefs::HasKey(Constants::chineseVersion)) {
    isChineseVersion = eng::PlayerPrefs::GetInt(Constants::chineseVersion, 0);
  } else {
    isChineseVersion = plat::Device::PackageIdentifier().find("cn") != std::string::npos ? 1 : 0;
    eng::PlayerPrefs::SetInt(Constants::chineseVersion, isChineseVersion);
  }
  return isChineseVersion == 1;
}

// Each suffix starts at ten of its unit, and division cuts off the rest: 9999 stays "9999", 12999
// becomes "12K", 9999999 becomes "9999K" and 10000000 becomes "10M". Negative values are printed
// in full.
std::string AppDelegate::GetStringFromValue(int64_t value) {
  if (value >= 10'000'000'000) return std::to_string(value / 1'000'000'000) + "B";
  if (value >= 10'000'000) return std::to_string(value / 1'000'000) + "M";
  if (value >= 10'000) return std::to_string(value / 1'000) + "K";
  return std::to_string(value);
}

int32_t AppDelegate::GetTime() {
  return static_cast<int32_t>(plat::Clock::NowUtcSeconds());
}

int32_t AppDelegate::GetUnixTimstamp(const DateTime& date) {
  return static_cast<int32_t>(plat::Clock::SecondsFromCivil(date));
}

DateTime AppDelegate::ConvertFromUnixTimestamp(int64_t seconds) {
  return plat::Clock::UtcFromSeconds(seconds);
}

// Overwrites the previous stamp, so the latest call is the one that counts.
void AppDelegate::SetSpentTime() {
  eng::PlayerPrefs::SetInt(Constants::tagOfflineEarning, GetTime());
}

// Counts leap days passed by the date. In January and February this year's has not come yet, so
// the previous year is used: 10 February 2024 gives 505 - 20 + 5 = 490, 1 March 2024 gives 491.
int32_t AppDelegate::GetCountLeapYears(const Date& d) {
  int32_t years = d.y;
  if (d.m <= 2) years--;
  return years / 4 - years / 100 + years / 400;
}

// Positive when dt2 is later. February stays at 28 in the table because GetCountLeapYears adds the
// leap days: 28 February to 1 March 2024 is (1 + 59 + 491) - (28 + 31 + 490) = 2.
int32_t AppDelegate::GetNumberOfDaysDifference(const Date& dt1, const Date& dt2) {
  static constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  auto dayNumber = [](const Date& dt) {
    int32_t n = dt.y * 365 + dt.d;
    for (int32_t i = 0; i < dt.m - 1 && i < 12; ++i) n += kMonthDays[i];
    return n + GetCountLeapYears(dt);
  };
  return dayNumber(dt2) - dayNumber(dt1);
}

// Ten per level plus the saved count, less 9, and never below 1. Level 3 with a count of 4 gives
// 25; level 1 with 0 gives 1. The count's key uses level - 1.
int32_t AppDelegate::GetUserXp() {
  const int32_t level = eng::PlayerPrefs::GetInt(Constants::levelUnderWater, 0);
  const int32_t plays = eng::PlayerPrefs::GetInt(Constants::GetMapIndexKey(level - 1), 0);
  if (10 * level + plays - 10 < 0) return 1;
  return 10 * level + plays - 9;
}

// Empty pieces are dropped, so "a;;b;" split at ";" gives "a" and "b".
std::vector<std::string> AppDelegate::ComponentsSeparatedByString(const std::string& text,
                                                                  const std::string& separator) {
  std::vector<std::string> out;
  // An empty separator matches at every position without advancing start, so the loop below would
  // never end.
  if (separator.empty()) {
    if (!text.empty()) out.push_back(text);
    return out;
  }
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    const size_t end = at == std::string::npos ? text.size() : at;
    if (end > start) out.push_back(text.substr(start, end - start));
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  return out;
}

// Returns the first run of digits as text, keeping leading zeros: "user012a34" gives "012". The
// casts matter because isdigit is undefined for negative char values.
std::string AppDelegate::SplitNumerAfterString(const std::string& userName) {
  size_t i = 0;
  while (i < userName.size() && !std::isdigit(static_cast<unsigned char>(userName[i]))) ++i;
  size_t j = i;
  while (j < userName.size() && std::isdigit(static_cast<unsigned char>(userName[j]))) ++j;
  return j > i ? userName.substr(i, j - i) : "-1";
}

// Rewrites a "type,amount;type,amount" list: type 1 becomes type 3 at the new value, and other
// types stay unless their amount is 0. "1,500;2,0;3,20" with 10 gives "3,10;3,20"; with 0 it gives
// "3,20".
std::string AppDelegate::GetBucksOnlyPrice(const std::string& _strBuyPrice,
                                           int32_t _newBucksValue) {
  std::string result;
  size_t start = 0;
  // start may equal the size after a trailing ';'. That last pass sees an empty entry, skips it,
  // and moves start past the end.
  while (start <= _strBuyPrice.size()) {
    size_t end = _strBuyPrice.find(';', start);
    if (end == std::string::npos) end = _strBuyPrice.size();
    const std::string entry = _strBuyPrice.substr(start, end - start);
    start = end + 1;

    const size_t comma = entry.find(',');
    // Entries without exactly one comma are skipped silently; the warning below is for those whose
    // two halves are not whole numbers.
    if (comma == std::string::npos || entry.find(',', comma + 1) != std::string::npos) continue;
    int32_t type = 0;
    int32_t amount = 0;
    if (!ParseWhole(std::string_view(entry).substr(0, comma), type) ||
        !ParseWhole(std::string_view(entry).substr(comma + 1), amount)) {
      eng::Log::Warn("AppDelegate: price entry '" + entry + "' is not two integers; dropped");
      continue;
    }
    if (type == 1) {
      // The entry's own amount is ignored for type 1, so "1,0" is still kept when the new value is
      // not 0.
      if (_newBucksValue == 0) continue;
      type = 3;
      amount = _newBucksValue;
    } else if (amount == 0) {
      continue;
    }
    // Adding the separator before an entry, not after, leaves no stray ';' when entries are
    // dropped.
    if (!result.empty()) result += ';';
    result += std::to_string(type) + "," + std::to_string(amount);
  }
  return result;
}
