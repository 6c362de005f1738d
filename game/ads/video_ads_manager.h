// game/ads: Morvik::VideoAdsManager, the video-ad waterfall: it keeps one video ad loaded and
// shows it when the rewarded flow asks.
//
// Contract
// - A component on the loader scene's persistent ad object ("VideoAdsManager", with the five
//   adapters beside it); it exists before the game loader starts and survives scene loads. The
//   first copy becomes Instance; a later copy destroys its own object.
// - Init() (once, by the game loader at boot) starts the AppLovin adapter only; its answer
//   runs AdProviderInitialized(Applovin), which (once) runs SetRunningAdType, LoadAds and
//   MobileAdsManager::Init.
// - The search order is TagManager::GetAdSequence(), read afresh at every step.
// - The walk: LoadAds loads the key at adSearchIndex through the adapter of its type (a key
//   with no unit fails at once, without a network call); a load success lowers the index by
//   two (not below 0) and reports load-complete; a failure moves one down, reports load-failed
//   and loads again, or, past the end, sets Networking::selectedAd to 0 and starts
//   RestartAdLoad, a routine on the component awaiting restartAdLoadDelay: 10 s later (scaled
//   game time), if still past the end, the index becomes max(length - 2, 0),
//   LoadAds runs, then a load-failed report. The walk never gives up.
// - Show: ShowVideoAds(cb) does nothing when IsVideoAdsAvailable() is false (Unity types and
//   VA_None are never available); otherwise it stores cb, shows through the adapter with
//   OnRWAdClose / OnINTAdClose, and sends the show report. OnRWAdClose(success): impression
//   count ("videoAdsImpression"), close report with its success, UpdateAdShowCounter (close
//   complete report, "AdCounter", total_ad_show_counter, request report), the answer to the
//   caller, LoadAds. OnINTAdClose answers true whatever the result.
// - Every log line of the design goes through Morvik::Logger::Log with its exact text; every
//   report through Networking::sendUserAdStatus (isRewardedAd true; source "0" for load reports,
//   Networking::video_ad_source for show, close and request). Each step is also one "ad" trace
//   line {step, key, type, unit, result} with step one of "load", "load_complete",
//   "load_failed", "exhausted", "restart", "show", "close".
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ads/ad_types.h"
#include "game/core/constants.h"

namespace Morvik {

class VideoAdsManager : public eng::MonoBehaviour {
 public:
  enum class AdProvider : int32_t { Admob = 0, FAN = 1, IrnSrc = 2, Applovin = 3, Unity = 4 };

  static inline eng::Ref<VideoAdsManager> Instance;
  static VideoAdsManager* GetInstance() { return Instance.get(); }

  static constexpr const char* AD_NAME_RW = "Rewarded";
  static constexpr const char* AD_NAME_INT = "Interstitial";
  static constexpr const char* AdCounterKey = "AdCounter";
  static constexpr const char* RWAdsImpressionKey = "videoAdsImpression";
  // The one 10 s wait (scaled game time) that every restart awaits.
  static constexpr SharedWait restartAdLoadDelay{10.0f};

  VideoAdsType runningAdType = VideoAdsType::VA_None;
  int32_t adSearchIndex = 0;
  std::string strRunningAdsUnitId;
  bool admobInitFlag = false;
  bool fanInitFlag = false;
  bool irnSrcInitFlag = false;
  bool applovinInitFlag = false;
  bool unityAdsInitFlag = false;
  bool allAdProviderInitialized = false;
  BoolCallback rewardCallback;

  void Awake() override;

  void Init();
  void ShowVideoAds(BoolCallback callback);
  bool IsVideoAdsAvailable();

  void AdmobInitialized(bool success);
  void FANInitialized(bool success);
  void IrnSrcInitialized(bool success);
  void ApplovinInitialized(bool success);
  void UnityAdsInitialized(bool success);

  void OnRWAdLoadComplete(bool success);
  void OnINTAdLoadComplete(bool success);
  void OnRWAdClose(bool success);
  void OnINTAdClose(bool result);

  void AdProviderInitialized(AdProvider provider);
  void SetRunningAdType();
  std::string GetAdsUnitId();
  void LoadAds();
  void AdLoadCompleted();
  void AdLoadFailed();
  void RestartAdLoad();  // starts the 10 s restart routine
  void GiveRewardToCaller(bool eligibleForReward);
  void UpdateAdShowCounter(const std::string& adType);
  void IncrementRewardedAdImpressionCount();
};

const char* ProviderName(VideoAdsManager::AdProvider provider);  // "Admob", "FAN", ...

}  // namespace Morvik
