// game/ads: the ad provider contract (Morvik::IAds), the ad types, the placement keys, the
// constants holder AdPlacement and the key-to-type and key-to-unit rules.
//
// Contract
// - IAds is what every network adapter implements (slot order kept). Callbacks take one bool.
//   An adapter keeps at most one pending load and one pending close callback per format; a
//   new load or show replaces the stored one; a callback is called only if set.
// - TypeForKey(order, index): VA_AdMob unless index is inside order, else by the key's
//   hundreds block (101..200 Facebook rewarded, ..., 1001..1100 Unity interstitial; each block
//   inclusive at its upper end). VA_None and the value 2 never come out.
// - IsRewardedType / IsInterstitialType: 1,3,6,8,10 / 4,5,7,9,11.
// - UnitForKey(key): "DefaultRewardedVideo" for 501, "DefaultInterstitial" for 601, the
//   AppLovin rewarded unit for 701, the AppLovin interstitial unit for 801, "" otherwise.
// - KeyName(key): the member name of an AdPlacementKey ("adKey_applovin_rw_01"), or the number
//   as text for any other integer. TypeName(type): the member name ("VA_Applovin_Rewarded").
// - AdPlacement: constants with no behaviour. Identifiers are settings read on each call
//   ("ads.placement.<name>", docs/settings.md) with the built-in defaults below; the fixed
//   unit names are plain constants. A setting of the wrong form is logged once and the default
//   used.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Morvik {

using BoolCallback = std::function<void(bool)>;

class IAds {
 public:
  virtual ~IAds() = default;
  virtual void Init(BoolCallback initCallback) = 0;
  virtual void InitRewardedAd() = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId, BoolCallback adLoadCallback) = 0;
  virtual bool IsRewardedAdAvailable() = 0;
  virtual void ShowRewardedAd(BoolCallback closeCallback) = 0;
  virtual void InitInterstitialAd() = 0;
  virtual void LoadInterstitialAd(const std::string& adUnitId, BoolCallback adLoadCallback) = 0;
  virtual bool IsInterstitialAdAvailable() = 0;
  virtual void ShowIterstitialAd(BoolCallback closeCallback) = 0;
  virtual void LoadBanner(const std::string& adUnit) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

enum class VideoAdsType : int32_t {
  VA_None = 0,
  VA_AdMob = 1,
  VA_FaceBookAds = 3,
  VA_FaceBookAds_Interstitial = 4,
  VA_Admob_Interstitial = 5,
  VA_IrnSrc = 6,
  VA_IrnSrc_Interstitial = 7,
  VA_Applovin_Rewarded = 8,
  VA_Applovin_Interstitial = 9,
  VA_Unity_Rewarded = 10,
  VA_Unity_Interstitial = 11,
};

enum class AdPlacementKey : int32_t {
  adKey_facebook_high = 101,
  adKey_facebook_medium = 102,
  adKey_facebook_low = 103,
  adKey_facebook_default = 104,
  adKey_facebook_upperTH = 105,
  adKey_facebook_lowerTH = 106,
  adKey_admob_25 = 201,
  adKey_admob_20 = 202,
  adKey_admob_15 = 203,
  adKey_admob_10 = 204,
  adKey_admob_07 = 205,
  adKey_admob_05 = 206,
  adKey_admob_03 = 207,
  adKey_admob_default = 208,
  adKey_facebook_interstitial_01 = 301,
  adKey_facebook_interstitial_02 = 302,
  adKey_admob_interstitial_01 = 401,
  adKey_admob_interstitial_02 = 402,
  adKey_admob_interstitial_03 = 403,
  adKey_admob_interstitial_04 = 404,
  adKey_irnsrc_rw_01 = 501,
  adKey_irnsrc_int_01 = 601,
  adKey_applovin_rw_01 = 701,
  adKey_applovin_int_01 = 801,
  adKey_unity_rw_01 = 901,
  adKey_unity_rw_02 = 902,
  adKey_unity_rw_03 = 903,
  adKey_unity_rw_04 = 904,
  adKey_unity_int_01 = 1001,
  adKey_unity_int_02 = 1002,
  adKey_unity_int_03 = 1003,
  adKey_unity_int_04 = 1004,
};

VideoAdsType TypeForKey(const std::vector<int32_t>& order, int32_t index);
bool IsRewardedType(VideoAdsType type);
bool IsInterstitialType(VideoAdsType type);
std::string UnitForKey(int32_t key);
std::string KeyName(int32_t key);
const char* TypeName(VideoAdsType type);

// Settings-backed identifiers (see the contract) and the fixed names.
struct AdPlacement {
  static std::string admob_app_id();             // 38 chars; default ca-app-pub-7315902846113270~5082649137
  static std::string ironsrc_app_key();          // 9 lower hex; default 1c4f7a92e
  static std::string applovin_app_key();         // 86 chars [A-Za-z0-9_]
  static std::string applovin_default_interstitial_key();  // default a3c07e5b21f94d68
  static std::string applovin_default_rewarded_key();      // default 6d2b90f7e4a1c35b
  static std::string unityads_game_id();         // 7 digits; default 4817263

  static constexpr const char* ironsrc_default_interstitialKey = "DefaultInterstitial";
  static constexpr const char* ironsrc_default_rewardedKey = "DefaultRewardedVideo";
  static constexpr const char* ironsrc_default_bannerKey = "DefaultBanner";
  static constexpr const char* applovin_default_banner_key = "";
  // The AdMob, Facebook and Unity Ads unit constants of the design are all empty strings;
  // nothing reads them, so they are not spelled out here.
};

}  // namespace Morvik
