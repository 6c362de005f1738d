// game/ads: the network adapters. ApplovinController talks to the ad network (platform/ads);
// AdmobController, FANController, IrnSrcController and UnityAdsController are inert adapters
// with fixed answers, so search orders naming those networks fall through quickly.
//
// Contract
// - Each is a component with one static instance: the first copy created takes Instance
//   (`instance` for UnityAdsController); a later copy destroys its own object. AdMob, FAN and
//   Unity Ads keep their object across scene loads; ApplovinController and IrnSrcController
//   live on the persistent ad object of the loader scene.
// - ApplovinController::Init(cb) subscribes to the network (unsubscribed in OnDestroy), sets
//   the SDK key (AdPlacement::applovin_app_key()) and initialises it; at SdkInitialized it runs
//   InitRewardedAd, InitInterstitialAd, InitBannerAd and then cb(true).
// - Load: stores the callback and unit and asks the network; Loaded -> load callback(true),
//   LoadFailed (any code) -> load callback(false). Each load is answered at most once (a late
//   duplicate is dropped); besides, a ready ad that expires is answered false through the same
//   callback (kExpired), so the one who loaded it loads again. Events of another unit than the
//   stored one are ignored.
// - Rewarded result: the reward event of the show in progress sets rewardPending; Hidden
//   answers the close callback with rewardPending. Mended from the design: rewardPending is
//   cleared when a show starts and a reward event with no show in progress is ignored (a
//   duplicated or late reward never leaks into the next ad); when Hidden comes before the
//   reward, the answer waits up to the setting ads.reward_grace_seconds (default 1.0,
//   unscaled) for it; a duplicated Hidden is ignored: each show is answered exactly once.
//   DisplayFailed answers false at once and leaves rewardPending alone.
// - Show with no ready ad: mended from the design (which left the caller waiting): the close
//   callback is answered false one frame later (RunPostUpdate).
// - Interstitial: Hidden -> close callback(true), DisplayFailed -> false; once per show.
// - Banners: LoadBanner stores the unit, sets isBannerInitialised and creates the banner at the
//   bottom centre; Show/Hide when initialised. Nothing in the game calls them.
// - Every adapter call and callback is one "ad" trace line {step:"adapter.<op>", type, unit,
//   result}.
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ads/ad_types.h"

namespace Morvik {

class ApplovinController : public eng::MonoBehaviour, public IAds {
 public:
  static inline eng::Ref<ApplovinController> Instance;
  static ApplovinController* GetInstance() { return Instance.get(); }

  BoolCallback onRWAdLoadCallback;
  BoolCallback onRWCloseCallback;
  std::string rewardedAdUnitId;
  bool rewardPending = false;
  BoolCallback onINTAdLoadCallback;
  BoolCallback onINTCloseCallback;
  std::string interstitialAdUnitId;
  bool isBannerInitialised = false;
  std::string bannerAdUnitId = "YOUR_BANNER_AD_UNIT_ID";

  void Awake() override;
  void OnDestroy() override;

  void Init(BoolCallback initCallback) override;
  void InitRewardedAd() override;
  void LoadRewardedAd(const std::string& adUnitId, BoolCallback adLoadCallback) override;
  bool IsRewardedAdAvailable() override;
  void ShowRewardedAd(BoolCallback closeCallback) override;
  void InitInterstitialAd() override;
  void LoadInterstitialAd(const std::string& adUnitId, BoolCallback adLoadCallback) override;
  bool IsInterstitialAdAvailable() override;
  void ShowIterstitialAd(BoolCallback closeCallback) override;
  void InitBannerAd() {}
  void LoadBanner(const std::string& adUnit) override;
  void ShowBanner() override;
  void HideBanner() override;

  // Waits one frame, then calls the action (with the value).
  void RunPostUpdate(std::function<void()> method);
  void RunPostUpdate(BoolCallback method, bool param);

 private:
  struct Impl;
  void AnswerRewarded(bool earned);
  void AnswerInterstitial(bool result);
  int subscription_ = 0;
  BoolCallback initCallback_;
  // Per-show and per-load bookkeeping of the mends (see the contract); private.
  bool rewardedShowing_ = false;   // a rewarded show started and is not answered yet
  bool rewardedHidden_ = false;    // its Hidden came first; waiting out the grace for the reward
  bool rewardedLoadPending_ = false;
  bool interstitialShowing_ = false;
  bool interstitialLoadPending_ = false;
  int showSerial_ = 0;
};

// The inert adapters: Init answers true, loads answer false, nothing is ever available, shows
// answer false, banners do nothing. Answers are given inside the call, as the design has it.
class InertAds : public eng::MonoBehaviour, public IAds {
 public:
  void Init(BoolCallback initCallback) override;
  void InitRewardedAd() override {}
  void LoadRewardedAd(const std::string& adUnitId, BoolCallback adLoadCallback) override;
  bool IsRewardedAdAvailable() override { return false; }
  void ShowRewardedAd(BoolCallback closeCallback) override;
  void InitInterstitialAd() override {}
  void LoadInterstitialAd(const std::string& adUnitId, BoolCallback adLoadCallback) override;
  bool IsInterstitialAdAvailable() override { return false; }
  void ShowIterstitialAd(BoolCallback closeCallback) override;
  void LoadBanner(const std::string&) override {}
  void ShowBanner() override {}
  void HideBanner() override {}
};

class AdmobController : public InertAds {
 public:
  static inline eng::Ref<AdmobController> Instance;
  static AdmobController* GetInstance() { return Instance.get(); }
  void Awake() override;
};

class FANController : public InertAds {
 public:
  static inline eng::Ref<FANController> Instance;
  static FANController* GetInstance() { return Instance.get(); }
  void Awake() override;
};

class IrnSrcController : public InertAds {
 public:
  static inline eng::Ref<IrnSrcController> Instance;
  static IrnSrcController* GetInstance() { return Instance.get(); }
  void Awake() override;
};

class UnityAdsController : public InertAds {
 public:
  static inline eng::Ref<UnityAdsController> instance;
  static UnityAdsController* GetInstance() { return instance.get(); }
  void Awake() override;
};

}  // namespace Morvik
