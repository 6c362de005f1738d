// game/ads: Morvik::MobileAdsManager, the interstitial manager. It keeps one AppLovin
// interstitial loaded, independent of the waterfall, shows it when a screen asks, reloads
// after every show and retries a failed load every 10 s.
//
// Contract
// - Instance(): the single component; with none, it makes a DontDestroyOnLoad object
//   "MobileAdsManager" with one. A second component destroys its own object.
// - Init() (by the waterfall once it is up): LoadInterstitialAd unless IsAdBlocked().
// - IsAdBlocked(): the preference "NoAdsFlag" is 1. While blocked nothing is requested from
//   the network and every show answers false.
// - LoadInterstitialAd: the AppLovin adapter loads the unit
//   AdPlacement::applovin_default_interstitial_key() with InterstitialAdLoaded; a request
//   report (request_sent 1, source Networking::video_ad_source, isRewardedAd false).
//   InterstitialAdLoaded: analytics "gae_InterstitialLoad", or a reload 10 s later.
// - ShowInterstitial(cb = nullptr): stores cb; if available: the adapter shows with
//   InterstitialAdClosed, analytics "gae_InterstitialShow", "IntAdCounter" = stored (or
//   IntAdCountStart) + 1, Networking::total_int_ad_show_counter + 1; returns true. Otherwise
//   cb(false) at once, cleared; returns false. InterstitialAdClosed(result): cb(result) once,
//   "gae_InterstitialCompleted", LoadInterstitialAd.
// - Each step is one "ad" trace line {step:"int_load" | "int_loaded" | "int_load_failed" |
//   "int_show" | "int_closed", type:"interstitial", unit, result}.
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ads/ad_types.h"

namespace Morvik {

class MobileAdsManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<MobileAdsManager> instance;
  static constexpr const char* IntAdCounterKey = "IntAdCounter";

  static MobileAdsManager* Instance();

  BoolCallback onInterstitialAdClosed;

  void Awake() override;

  void Init();
  bool IsAdBlocked();
  void LoadInterstitialAd();
  bool IsInterstitialAdAvialable();
  // Returns whether an interstitial started (the callers pass no callback).
  bool ShowInterstitial(BoolCallback interstitialAdClosedCallback = nullptr);
  void InterstitialAdLoaded(bool loaded);
  void InterstitialAdClosed(bool result);
  void UpdateIntAdShowCounter(const std::string& adType);
  void LoadBanner() {}
  void ShowBanner() {}
  void HideBanner() {}
};

}  // namespace Morvik
