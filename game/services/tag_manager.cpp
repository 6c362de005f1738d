/*
 * Gives the game typed access to its remote settings, with a built-in value for each. The integer
 * getters go through GetInt, which falls back while Firebase is not initialised or when the text
 * is no integer; GetString falls back only in the first case. Lists are parsed as a whole, so one
 * bad piece rejects the list. The ad order is the exception: it comes from a local setting and
 * does not depend on Firebase.
 */
#include "game/services/tag_manager.h"

#include <charconv>
#include <set>
#include <utility>

#include "engine/core/core.h"
#include "game/services/firebase_manager.h"
#include "platform/firebase/firebase.h"

namespace {

// Warns once per key and remote value that the value cannot be used.
void WarnUnusable(const char* key, const std::string& value, const std::string& fallback) {
  static std::set<std::pair<std::string, std::string>> warned;
  // The insertion fails for a pair seen before, which keeps getters that are called often from
  // flooding the log; a new bad value for the same key warns again.
  if (!warned.emplace(key, value).second) return;
  eng::Log::Warn(std::string("TagManager: remote value '") + value + "' of " + key +
                 " is not usable; using the built-in " + fallback);
}

std::string JoinInts(const std::vector<int32_t>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

}  // namespace

// Pairs each key with the constant its getter also uses, so both sides stay in step when a
// built-in changes. A new setting needs an entry here as well as a getter.
std::vector<TagManager::Default> TagManager::Defaults() {
  return {
      {KEY_ENABLE_TENJIN, VALUE_ENABLE_TENJIN},
      {KEY_INITIAL_CV_IMPRESSION, VALUE_INITIAL_CV_IMPRESSION},
      {KEY_CV_STEP_IMPRESSION, VALUE_CV_STEP_IMPRESSION},
      {KEY_INITIAL_CV_PURCHASE, VALUE_INITIAL_CV_PURCHASE},
      {KEY_CV_STEP_PURCHASE, VALUE_CV_STEP_PURCHASE},
      {KEY_CONVERSION_VALUE_LIFETIME_HOUR, VALUE_CONVERSION_VALUE_LIFETIME_HOUR},
      {KEY_IDFA_LEVELS, VALUE_IDFA_LEVELS},
      {KEY_IDFA_POPUP_TYPE, VALUE_IDFA_POPUP_TYPE},
      {KEY_IDFA_MESSSAGE, VALUE_IDFA_MESSSAGE},
      {KEY_AD_SEQUENCE, VALUE_AD_SEQUENCE},
      {KEY_BANNER_ENABLED, VALUE_BANNER_ENABLED},
      {KEY_CROSSPROMOMINIRECT_POSITION, VALUE_CROSSPROMOMINIRECT_POSITION},
      {KEY_APPLE_STORE_OPEN_TYPE, VALUE_APPLE_STORE_OPEN_TYPE},
      {m_KEY_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL,
       m_VALUE_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL},
      {KEY_LOCAL_NOTIFICATION_ENABLED, VALUE_LOCAL_NOTIFICATION_ENABLED},
      {KEY_LOCAL_NOTIFICATION_ORDINAL_DAYS, VALUE_LOCAL_NOTIFICATION_ORDINAL_DAYS},
      {KEY_PLAYER_PROGRESSION_MAX_SESSION_ID, VALUE_PLAYER_PROGRESSION_MAX_SESSION_ID},
  };
}

bool TagManager::IsNull() {
  return Morvik::FirebaseManager::instance() == nullptr;
}

bool TagManager::IsInitiated() {
  const Morvik::FirebaseManager* m = Morvik::FirebaseManager::instance();
  return m && m->firebaseInitialized;
}

bool TagManager::Unsafe() {
  // Either condition makes the getters use their built-ins, so they can be called at any time,
  // even before the Firebase manager exists.
  return IsNull() || !IsInitiated();
}

std::optional<int32_t> TagManager::ParseInt(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars accepts a minus but not a plus, so one plus is taken off by hand. The check below
  // then refuses a second sign: "+5" gives 5 and "-5" gives -5, but "+-5" and "++5" give nullopt.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Fails on a number out of range, such as 2147483648, and on text left over after the digits, as
  // in "12a" or "1.5".
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::vector<int32_t>> TagManager::ParseIntList(std::string_view text) {
  std::vector<int32_t> out;
  while (true) {
    const size_t comma = text.find(',');
    // For the last piece comma is npos, and substr then takes all that remains. An empty piece
    // does not parse, so "", "1," and "1,,2" give nullopt, and a list that is returned has at
    // least one number. "1, 2" gives 1 and 2.
    std::optional<int32_t> v = ParseInt(text.substr(0, comma));
    if (!v) return std::nullopt;
    out.push_back(*v);
    // Must return before the prefix is removed: npos + 1 wraps to 0, so the loop would read the
    // last piece forever.
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

int32_t TagManager::GetInt(const char* key, int32_t builtIn) {
  if (Unsafe()) return builtIn;
  const std::string text = plat::RemoteConfig::GetString(key);
  // A value that parses is returned as it is, without a range check, so callers may get zero or a
  // negative number.
  if (std::optional<int32_t> v = ParseInt(text)) return *v;
  WarnUnusable(key, text, std::to_string(builtIn));
  return builtIn;
}

std::string TagManager::GetString(const char* key, const char* builtIn) {
  if (Unsafe()) return builtIn;
  // The text is not checked, so an empty remote value is returned as empty and does not bring back
  // the built-in.
  return plat::RemoteConfig::GetString(key);
}

bool TagManager::IsTenjinEnabled() {
  // Only 1 switches it on: 0, 2 or -1 mean off, while text that is no integer leaves the decision
  // to the built-in.
  return GetInt(KEY_ENABLE_TENJIN, VALUE_ENABLE_TENJIN) == 1;
}
int32_t TagManager::GetInitialCVThresholdForImpression() {
  return GetInt(KEY_INITIAL_CV_IMPRESSION, VALUE_INITIAL_CV_IMPRESSION);
}
int32_t TagManager::GetCVStepForImpression() {
  return GetInt(KEY_CV_STEP_IMPRESSION, VALUE_CV_STEP_IMPRESSION);
}
int32_t TagManager::GetInitialCVThresholdForPurchase() {
  return GetInt(KEY_INITIAL_CV_PURCHASE, VALUE_INITIAL_CV_PURCHASE);
}
int32_t TagManager::GetCVStepForPurchase() {
  return GetInt(KEY_CV_STEP_PURCHASE, VALUE_CV_STEP_PURCHASE);
}
int32_t TagManager::GetConversionValueLifetime() {
  return GetInt(KEY_CONVERSION_VALUE_LIFETIME_HOUR, VALUE_CONVERSION_VALUE_LIFETIME_HOUR);
}

std::vector<int32_t> TagManager::GetIDFAPromptShowLevels() {
  // The built-in text must itself be a valid integer list, because the result is dereferenced
  // unchecked.
  const std::vector<int32_t> builtIn = *ParseIntList(VALUE_IDFA_LEVELS);
  const std::string text = GetString(KEY_IDFA_LEVELS, VALUE_IDFA_LEVELS);
  // Before Firebase is ready the text is the built-in one, which parses, so the warning below
  // concerns remote values only.
  if (std::optional<std::vector<int32_t>> v = ParseIntList(text)) return *v;
  WarnUnusable(KEY_IDFA_LEVELS, text, JoinInts(builtIn));
  return builtIn;
}

int32_t TagManager::GetIDFAPromptType() {
  return GetInt(KEY_IDFA_POPUP_TYPE, VALUE_IDFA_POPUP_TYPE);
}
std::string TagManager::GetIDFAPromptMessage() {
  return GetString(KEY_IDFA_MESSSAGE, VALUE_IDFA_MESSSAGE);
}

std::vector<int32_t> TagManager::GetAdSequence() {
  // The held order: the setting "ads.search_order" (default VALUE_AD_SEQUENCE), read afresh.
  const std::string text = eng::Settings::GetString("ads.search_order", VALUE_AD_SEQUENCE);
  // adOrderList is replaced on every call, by the fallback too, so it holds the order last
  // returned.
  if (std::optional<std::vector<int32_t>> v = ParseIntList(text)) {
    adOrderList = *v;
  } else {
    static std::set<std::string> warned;
    // The setting is read on each call, so the warning is limited to once per distinct text.
    if (warned.insert(text).second) {
      eng::Log::Warn("TagManager: setting ads.search_order '" + text +
                     "' is not a comma list of integers; using " + VALUE_AD_SEQUENCE);
    }
    adOrderList = *ParseIntList(VALUE_AD_SEQUENCE);
  }
  return adOrderList;
}

bool TagManager::IsBannerActivated() {
  return GetInt(KEY_BANNER_ENABLED, VALUE_BANNER_ENABLED) == 1;
}
int32_t TagManager::GetCrossPromoMiniRectPosition() {
  return GetInt(KEY_CROSSPROMOMINIRECT_POSITION, VALUE_CROSSPROMOMINIRECT_POSITION);
}
int32_t TagManager::GetAppleStoreOpenType() {
  return GetInt(KEY_APPLE_STORE_OPEN_TYPE, VALUE_APPLE_STORE_OPEN_TYPE);
}
int32_t TagManager::IsUnlockWithPercentageStartLevel() {
  // Despite the name, the result is the configured number and not a yes or no.
  return GetInt(m_KEY_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL,
                m_VALUE_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL);
}
bool TagManager::LocalNotificationEnabled() {
  return GetInt(KEY_LOCAL_NOTIFICATION_ENABLED, VALUE_LOCAL_NOTIFICATION_ENABLED) == 1;
}
std::string TagManager::LocalNotificationOrdinalDays() {
  // Returned as raw text because ResetRegularNotifications splits it itself and skips bad pieces
  // one by one, where ParseIntList would reject the whole list.
  return GetString(KEY_LOCAL_NOTIFICATION_ORDINAL_DAYS, VALUE_LOCAL_NOTIFICATION_ORDINAL_DAYS);
}
int32_t TagManager::GetPlayerProgressMaxSessionId() {
  return GetInt(KEY_PLAYER_PROGRESSION_MAX_SESSION_ID, VALUE_PLAYER_PROGRESSION_MAX_SESSION_ID);
}
