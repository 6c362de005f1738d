/*
 * Turns numeric ad keys into network types, unit identifiers and readable names, and supplies the
 * placement identifiers. A key's type follows from its number range through kBlocks, while its
 * printed name comes from the kKeys table, so the two can be extended separately. Identifiers pass
 * through one check that takes a setting if it has the right length and characters and otherwise
 * falls back to the built-in default. UnitForKey joins the two halves by returning such an
 * identifier for certain keys.
 */
#include "game/ads/ad_types.h"

#include <cctype>
#include <set>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace Morvik {

namespace {

struct KeyEntry {
  int32_t key;
  const char* name;
};

// Used for names only: a key missing here still gets a type from its range, and KeyName prints it
// as a plain number. The table is scanned from the top, so order does not matter but a duplicate
// key would never be reached.
constexpr KeyEntry kKeys[] = {
    {101, "adKey_facebook_high"},
    {102, "adKey_facebook_medium"},
    {103, "adKey_facebook_low"},
    {104, "adKey_facebook_default"},
    {105, "adKey_facebook_upperTH"},
    {106, "adKey_facebook_lowerTH"},
    {201, "adKey_admob_25"},
    {202, "adKey_admob_20"},
    {203, "adKey_admob_15"},
    {204, "adKey_admob_10"},
    {205, "adKey_admob_07"},
    {206, "adKey_admob_05"},
    {207, "adKey_admob_03"},
    {208, "adKey_admob_default"},
    {301, "adKey_facebook_interstitial_01"},
    {302, "adKey_facebook_interstitial_02"},
    {401, "adKey_admob_interstitial_01"},
    {402, "adKey_admob_interstitial_02"},
    {403, "adKey_admob_interstitial_03"},
    {404, "adKey_admob_interstitial_04"},
    {501, "adKey_irnsrc_rw_01"},
    {601, "adKey_irnsrc_int_01"},
    {701, "adKey_applovin_rw_01"},
    {801, "adKey_applovin_int_01"},
    {901, "adKey_unity_rw_01"},
    {902, "adKey_unity_rw_02"},
    {903, "adKey_unity_rw_03"},
    {904, "adKey_unity_rw_04"},
    {1001, "adKey_unity_int_01"},
    {1002, "adKey_unity_int_02"},
    {1003, "adKey_unity_int_03"},
    {1004, "adKey_unity_int_04"},
};

// Block k (1..10) covers 100k+1 .. 100(k+1), inclusive at its upper end.
constexpr VideoAdsType kBlocks[] = {
    VideoAdsType::VA_FaceBookAds,
    VideoAdsType::VA_AdMob,
    VideoAdsType::VA_FaceBookAds_Interstitial,
    VideoAdsType::VA_Admob_Interstitial,
    VideoAdsType::VA_IrnSrc,
    VideoAdsType::VA_IrnSrc_Interstitial,
    VideoAdsType::VA_Applovin_Rewarded,
    VideoAdsType::VA_Applovin_Interstitial,
    VideoAdsType::VA_Unity_Rewarded,
    VideoAdsType::VA_Unity_Interstitial,
};

// True for an empty string; Identifier rejects that case earlier through its length test.
bool AllOf(const std::string& s, bool (*ok)(char)) {
  for (char c : s) {
    if (!ok(c)) return false;
  }
  return true;
}
bool LowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}
// The cast matters because std::isalnum is undefined for negative values other than EOF, and char
// may be signed.
bool KeyChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
// Excludes the space, control characters and 127. Bytes above 127 fail too, whether char is signed
// or not.
bool AnyPrintable(char c) {
  return c > ' ' && c < 127;
}

// The setting "ads.placement.<name>" when it has the stated length and characters, else the
// default (one warning per name and value).
std::string Identifier(const char* name, const char* def, size_t length, bool (*ok)(char)) {
  const std::string key = std::string("ads.placement.") + name;
  std::string value = eng::Settings::GetString(key, def);
  if (value.size() == length && AllOf(value, ok)) return value;
  // Kept for the life of the process. The value is part of the entry, so a setting changed to
  // another bad value is reported again, while repeated calls with the same one stay quiet.
  static std::set<std::pair<std::string, std::string>> warned;
  if (warned.emplace(key, value).second) {
    eng::Log::Warn("AdPlacement: setting " + key + " '" + value +
                   "' is not of the right form; using " + def);
  }
  return def;
}

}  // namespace

// An index outside the list, including any index into an empty list, gives VA_AdMob rather than an
// error, and so does a key outside 101 to 1100.
VideoAdsType TypeForKey(const std::vector<int32_t>& order, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(order.size())) return VideoAdsType::VA_AdMob;
  const int32_t k = order[static_cast<size_t>(index)];
  if (k <= 100 || k > 1100) return VideoAdsType::VA_AdMob;
  // Subtracting 1 first keeps the round hundreds in the lower block: 200 gives 199 / 100 - 1 = 0,
  // the first entry, while 201 gives 1. The largest key, 1100, gives 9, the last entry, so the
  // range test above must change along with the table.
  return kBlocks[(k - 1) / 100 - 1];
}

// VA_None is neither rewarded nor interstitial. A new type counts as neither until it is added to
// one of these two switches.
bool IsRewardedType(VideoAdsType type) {
  switch (type) {
    case VideoAdsType::VA_AdMob:
    case VideoAdsType::VA_FaceBookAds:
    case VideoAdsType::VA_IrnSrc:
    case VideoAdsType::VA_Applovin_Rewarded:
    case VideoAdsType::VA_Unity_Rewarded:
      return true;
    default:
      return false;
  }
}

bool IsInterstitialType(VideoAdsType type) {
  switch (type) {
    case VideoAdsType::VA_FaceBookAds_Interstitial:
    case VideoAdsType::VA_Admob_Interstitial:
    case VideoAdsType::VA_IrnSrc_Interstitial:
    case VideoAdsType::VA_Applovin_Interstitial:
    case VideoAdsType::VA_Unity_Interstitial:
      return true;
    default:
      return false;
  }
}

// Matches exact keys, not ranges: 501 has a unit here but 502 gives an empty string. The two
// applovin units go through the settings check on each call.
std::string UnitForKey(int32_t key) {
  switch (key) {
    case 501:
      return AdPlacement::ironsrc_default_rewardedKey;
    case 601:
      return AdPlacement::ironsrc_default_interstitialKey;
    case 701:
      return AdPlacement::applovin_default_rewarded_key();
    case 801:
      return AdPlacement::applovin_default_interstitial_key();
    default:
      return "";
  }
}

std::string KeyName(int32_t key) {
  for (const KeyEntry& e : kKeys) {
    if (e.key == key) return e.name;
  }
  return std::to_string(key);
}

// The switch has no default, so a compiler can warn when a new type lacks a case; the return after
// it covers values outside the enumeration.
const char* TypeName(VideoAdsType type) {
  switch (type) {
    case VideoAdsType::VA_None:
      return "VA_None";
    case VideoAdsType::VA_AdMob:
      return "VA_AdMob";
    case VideoAdsType::VA_FaceBookAds:
      return "VA_FaceBookAds";
    case VideoAdsType::VA_FaceBookAds_Interstitial:
      return "VA_FaceBookAds_Interstitial";
    case VideoAdsType::VA_Admob_Interstitial:
      return "VA_Admob_Interstitial";
    case VideoAdsType::VA_IrnSrc:
      return "VA_IrnSrc";
    case VideoAdsType::VA_IrnSrc_Interstitial:
      return "VA_IrnSrc_Interstitial";
    case VideoAdsType::VA_Applovin_Rewarded:
      return "VA_Applovin_Rewarded";
    case VideoAdsType::VA_Applovin_Interstitial:
      return "VA_Applovin_Interstitial";
    case VideoAdsType::VA_Unity_Rewarded:
      return "VA_Unity_Rewarded";
    case VideoAdsType::VA_Unity_Interstitial:
      return "VA_Unity_Interstitial";
  }
  return "VA_None";
}

std::string AdPlacement::admob_app_id() {
  // The length is exact and counts the punctuation, which is why this uses the widest character
  // test.
  return Identifier("admob_app_id", "ca-app-pub-7315902846113270~5082649137", 38, AnyPrintable);
}
// Only lowercase hex passes, so the same key typed in capitals is refused and the default is used.
std::string AdPlacement::ironsrc_app_key() {
  return Identifier("ironsrc_app_key", "1c4f7a92e", 9, LowerHex);
}
std::string AdPlacement::applovin_app_key() {
  // The two adjacent literals join into one string of 86 characters; an edit to either must keep
  // that total, or change the length argument too.
  return Identifier("applovin_app_key",
                    "pXw2Lm9Qe_Ra4TyBn6Vc8Kd0Jf3Hg5Sz1Ux7Io_Mb2Ne4Pq6Rs8Tu0Vw2Xy4Za6Bc8De0Fg2Hi4"
                    "Jk6Lm8No0Pq",
                    86, KeyChar);
}
std::string AdPlacement::applovin_default_interstitial_key() {
  return Identifier("applovin_default_interstitial_key", "a3c07e5b21f94d68", 16, LowerHex);
}
std::string AdPlacement::applovin_default_rewarded_key() {
  return Identifier("applovin_default_rewarded_key", "6d2b90f7e4a1c35b", 16, LowerHex);
}
// Handled as text, so a leading zero would count towards the seven digits and be kept.
std::string AdPlacement::unityads_game_id() {
  return Identifier("unityads_game_id", "4817263", 7, Digit);
}

}  // namespace Morvik
