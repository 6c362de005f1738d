/*
 * Keeps one video ad loaded by walking the ad sequence, shows it on request and starts the next
 * load once it closes. Init's answer opens the walk; from then on LoadAds and the adapters'
 * answers drive each other, and running off the end leads to a delayed restart. LoadAds writes
 * adSearchIndex's ad type, its unit id and Networking's selectedAd, and the later load, show and
 * close steps read them back instead of working them out again. So these values describe the
 * latest load tried, and any step that needs them has to run before the next LoadAds.
 */
#include "game/ads/video_ads_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/ads/adapters.h"
#include "game/ads/interstitial_manager.h"
#include "game/core/progress.h"
#include "game/services/logger.h"
#include "game/services/networking.h"
#include "game/services/tag_manager.h"

namespace Morvik {

namespace {

void Trace(std::string_view step, int32_t key, VideoAdsType type, std::string_view unit,
           std::string_view result) {
  eng::TraceEvent("ad")
      .Str("step", step)
      .Int("key", key)
      .Str("type", TypeName(type))
      .Str("unit", unit)
      .Str("result", result)
      .Emit();
}

// The ad-status reports of the waterfall, by name.
void Report(int request, int loaded, int failed, int show, int cross, int complete,
            bool showSource) {
  Networking* net = Networking::getInstance();
  // Load reports carry the literal "0" because no caller's request stands behind them; the others
  // name the source stored on Networking at that moment.
  const std::string source = showSource ? net->video_ad_source : std::string("0");
  net->sendUserAdStatus(request, loaded, failed, show, cross, 0, complete, source, true);
}
void ReportLoadComplete() {
  Report(0, 1, 0, 0, 0, 0, false);
}
void ReportLoadFailed() {
  Report(0, 0, 1, 0, 0, 0, false);
}
void ReportShow() {
  Report(0, 0, 0, 1, 0, 0, true);
}
// A close sets the cross slot to 1 and carries the outcome apart from it: a finished ad sends
// cross 1, complete 1, and one left early sends cross 1, complete 0.
void ReportClose(bool complete) {
  Report(0, 0, 0, 0, 1, complete ? 1 : 0, true);
}
void ReportRequest() {
  Report(1, 0, 0, 0, 0, 0, true);
}

// The adapter serving a type, or null when that adapter is not on the ad object.
IAds* AdapterFor(VideoAdsType type) {
  // Both types of a network lead to the same adapter, so the caller still has to pick the rewarded
  // or interstitial method. LoadAds counts a null as a failed load, and IsVideoAdsAvailable turns
  // it into false.
  switch (type) {
    case VideoAdsType::VA_AdMob:
    case VideoAdsType::VA_Admob_Interstitial:
      return AdmobController::GetInstance();
    case VideoAdsType::VA_FaceBookAds:
    case VideoAdsType::VA_FaceBookAds_Interstitial:
      return FANController::GetInstance();
    case VideoAdsType::VA_IrnSrc:
    case VideoAdsType::VA_IrnSrc_Interstitial:
      return IrnSrcController::GetInstance();
    case VideoAdsType::VA_Applovin_Rewarded:
    case VideoAdsType::VA_Applovin_Interstitial:
      return ApplovinController::GetInstance();
    case VideoAdsType::VA_Unity_Rewarded:
    case VideoAdsType::VA_Unity_Interstitial:
      return UnityAdsController::GetInstance();
    default:
      return nullptr;
  }
}

// A callback into the manager that does nothing once the manager is gone.
BoolCallback Bind(VideoAdsManager* self, void (VideoAdsManager::*method)(bool)) {
  eng::Ref<VideoAdsManager> ref = self;
  // The Ref is captured by value and resolved when the adapter answers, not when the callback is
  // made, since the answer may come long after.
  return [ref, method](bool v) {
    if (VideoAdsManager* m = ref.get()) (m->*method)(v);
  };
}

eng::Routine RestartRoutine(VideoAdsManager* self) {
  Logger::Log("VideoAdsManager->RestartAdLoad");
  co_await VideoAdsManager::restartAdLoadDelay;
  // Length and index are both read after the wait, so a sequence that changed meanwhile counts,
  // and an index back in range needs no reload. With five positions and the index at 5, the walk
  // resumes at 3. An empty sequence gives 0, and LoadAds then schedules another restart.
  const auto length = static_cast<int32_t>(TagManager::GetAdSequence().size());
  if (self->adSearchIndex >= length) {
    self->adSearchIndex = std::max(length - 2, 0);
    Trace("restart", 0, self->runningAdType, "", std::to_string(self->adSearchIndex));
    self->LoadAds();
    ReportLoadFailed();
  }
  Logger::Log("VideoAdsManager->RestartAdLoad. adSearchIndex:" +
              std::to_string(self->adSearchIndex));
}

}  // namespace

const char* ProviderName(VideoAdsManager::AdProvider provider) {
  switch (provider) {
    case VideoAdsManager::AdProvider::Admob:
      return "Admob";
    case VideoAdsManager::AdProvider::FAN:
      return "FAN";
    case VideoAdsManager::AdProvider::IrnSrc:
      return "IrnSrc";
    case VideoAdsManager::AdProvider::Applovin:
      return "Applovin";
    case VideoAdsManager::AdProvider::Unity:
      return "Unity";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "Unknown";
}

void VideoAdsManager::Awake() {
  // Returning before the assignment keeps the first copy in Instance and leaves the later one out
  // of DontDestroyOnLoad.
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  eng::Object::DontDestroyOnLoad(gameObject());
}

void VideoAdsManager::Init() {
  // The flag is set by AppLovin's answer, not by this call, so the guard takes effect once that
  // answer has arrived.
  if (applovinInitFlag) return;
  ApplovinController* applovin = ApplovinController::GetInstance();
  if (!applovin) {
    eng::Log::Warn("VideoAdsManager: no ApplovinController on the ad object; video ads stay off");
    return;
  }
  applovin->Init(Bind(this, &VideoAdsManager::ApplovinInitialized));
}

// The bool is ignored here and in the four methods below: an answer marks the provider as
// initialised even when it is false.
void VideoAdsManager::AdmobInitialized(bool) {
  AdProviderInitialized(AdProvider::Admob);
}
void VideoAdsManager::FANInitialized(bool) {
  AdProviderInitialized(AdProvider::FAN);
}
void VideoAdsManager::IrnSrcInitialized(bool) {
  AdProviderInitialized(AdProvider::IrnSrc);
}
void VideoAdsManager::ApplovinInitialized(bool) {
  AdProviderInitialized(AdProvider::Applovin);
}
void VideoAdsManager::UnityAdsInitialized(bool) {
  AdProviderInitialized(AdProvider::Unity);
}

void VideoAdsManager::AdProviderInitialized(AdProvider provider) {
  // Once AppLovin has answered, later answers stop here and leave their own flags as they were.
  if (allAdProviderInitialized) return;
  switch (provider) {
    case AdProvider::Admob:
      admobInitFlag = true;
      break;
    case AdProvider::FAN:
      fanInitFlag = true;
      break;
    case AdProvider::IrnSrc:
      irnSrcInitFlag = true;
      break;
    case AdProvider::Applovin:
      applovinInitFlag = true;
      break;
    case AdProvider::Unity:
      unityAdsInitFlag = true;
      break;
  }
  Logger::Log(std::string("VideoAdsManager->AdProviderInitialized: ") + ProviderName(provider));
  // The other providers' answers are only recorded; AppLovin's alone opens the waterfall, in
  // whatever order they come.
  if (!applovinInitFlag) return;
  // Set before LoadAds, so that a further provider answer cannot start a second walk.
  allAdProviderInitialized = true;
  Logger::Log("VideoAdsManager->AdProviderInitialized all initialized");
  SetRunningAdType();
  LoadAds();
  MobileAdsManager::Instance()->Init();
}

void VideoAdsManager::SetRunningAdType() {
  runningAdType = TypeForKey(TagManager::GetAdSequence(), adSearchIndex);
  Logger::Log(std::string("VideoAdsManager->runningAdType: ") + TypeName(runningAdType));
}

std::string VideoAdsManager::GetAdsUnitId() {
  const std::vector<int32_t> order = TagManager::GetAdSequence();
  // An index outside the sequence gives an empty id, which LoadAds handles as a key with no unit.
  // The sequence is read again here, so the check cannot lean on the caller's copy.
  if (adSearchIndex < 0 || adSearchIndex >= static_cast<int32_t>(order.size())) return "";
  const int32_t key = order[static_cast<size_t>(adSearchIndex)];
  Logger::Log("VideoAdsManager->placementKey: " + KeyName(key));
  return UnitForKey(key);
}

void VideoAdsManager::LoadAds() {
  Logger::Log("VideoAdsManager->LoadAds");
  const std::vector<int32_t> order = TagManager::GetAdSequence();
  // Also catches an empty sequence, where index 0 is already past the end, so order is not indexed
  // below.
  if (adSearchIndex >= static_cast<int32_t>(order.size())) {
    RestartAdLoad();
    return;
  }
  SetRunningAdType();
  const int32_t key = order[static_cast<size_t>(std::max(adSearchIndex, 0))];
  // Set before the load starts, because the traces of the later steps take their key from here.
  Networking::getInstance()->selectedAd = key;
  strRunningAdsUnitId = GetAdsUnitId();
  IAds* adapter = AdapterFor(runningAdType);
  if (strRunningAdsUnitId.empty() || !adapter) {
    if (!adapter)
      eng::Log::Warn(std::string("VideoAdsManager: no adapter for ") + TypeName(runningAdType));
    Trace("load", key, runningAdType, strRunningAdsUnitId, "no_unit");
    // This runs on the same call stack: AdLoadFailed moves the index on and calls LoadAds again,
    // until a key can be loaded or the sequence ends.
    AdLoadFailed();
    return;
  }
  Trace("load", key, runningAdType, strRunningAdsUnitId, "");
  if (IsRewardedType(runningAdType)) {
    adapter->LoadRewardedAd(strRunningAdsUnitId, Bind(this, &VideoAdsManager::OnRWAdLoadComplete));
  } else {
    adapter->LoadInterstitialAd(strRunningAdsUnitId,
                                Bind(this, &VideoAdsManager::OnINTAdLoadComplete));
  }
}

void VideoAdsManager::OnRWAdLoadComplete(bool success) {
  Logger::Log(std::string("VideoAdsManager->OnRWAdLoadComplete success:") + Logger::Text(success));
  if (success) {
    AdLoadCompleted();
  } else {
    AdLoadFailed();
  }
}

void VideoAdsManager::OnINTAdLoadComplete(bool success) {
  Logger::Log(std::string("VideoAdsManager->OnINTAdLoadComplete success: ") +
              Logger::Text(success));
  if (success) {
    AdLoadCompleted();
  } else {
    AdLoadFailed();
  }
}

void VideoAdsManager::AdLoadCompleted() {
  Trace("load_complete", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
        "true");
  // The next search starts two places above the ad just loaded, giving earlier entries another
  // chance: a load at position 5 leaves 3, one at position 1 leaves 0. The index therefore no
  // longer names the loaded ad; runningAdType and strRunningAdsUnitId do.
  adSearchIndex = std::max(adSearchIndex - 2, 0);
  ReportLoadComplete();
}

void VideoAdsManager::AdLoadFailed() {
  // Raised first, so the trace shows the position to try next beside the type and unit that
  // failed. With three positions, a failure at 1 goes on to 2, and a failure at 2 gives 3 and ends
  // the walk.
  ++adSearchIndex;
  const auto length = static_cast<int32_t>(TagManager::GetAdSequence().size());
  if (adSearchIndex < length) {
    Trace("load_failed", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
          std::to_string(adSearchIndex));
    ReportLoadFailed();
    LoadAds();
    return;
  }
  Trace("exhausted", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
        std::to_string(adSearchIndex));
  // Cleared after the trace above, which still needs the last key tried.
  Networking::getInstance()->selectedAd = 0;
  RestartAdLoad();
}

void VideoAdsManager::RestartAdLoad() {
  StartCoroutine(RestartRoutine(this));
}

bool VideoAdsManager::IsVideoAdsAvailable() {
  // The two lists, rather than IsRewardedType, decide what may be shown. A type on neither list
  // gives false even when it has an adapter.
  const bool rewarded = runningAdType == VideoAdsType::VA_AdMob ||
                        runningAdType == VideoAdsType::VA_FaceBookAds ||
                        runningAdType == VideoAdsType::VA_IrnSrc ||
                        runningAdType == VideoAdsType::VA_Applovin_Rewarded;
  const bool interstitial = runningAdType == VideoAdsType::VA_FaceBookAds_Interstitial ||
                            runningAdType == VideoAdsType::VA_Admob_Interstitial ||
                            runningAdType == VideoAdsType::VA_IrnSrc_Interstitial ||
                            runningAdType == VideoAdsType::VA_Applovin_Interstitial;
  if (!rewarded && !interstitial) return false;
  IAds* adapter = AdapterFor(runningAdType);
  if (!adapter) return false;
  // The adapter is asked on every call; no load result is remembered here.
  return rewarded ? adapter->IsRewardedAdAvailable() : adapter->IsInterstitialAdAvailable();
}

void VideoAdsManager::ShowVideoAds(BoolCallback callback) {
  // The callback is dropped without an answer here, so a caller that waits for one must check
  // IsVideoAdsAvailable first.
  if (!IsVideoAdsAvailable()) return;
  // Stored before the adapter is called, so a close finds it however soon it comes.
  rewardCallback = std::move(callback);
  IAds* adapter = AdapterFor(runningAdType);
  if (IsRewardedType(runningAdType)) {
    adapter->ShowRewardedAd(Bind(this, &VideoAdsManager::OnRWAdClose));
  } else if (IsInterstitialType(runningAdType)) {
    adapter->ShowIterstitialAd(Bind(this, &VideoAdsManager::OnINTAdClose));
  } else {
    return;
  }
  Trace("show", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
        Networking::getInstance()->video_ad_source);
  ReportShow();
}

void VideoAdsManager::OnRWAdClose(bool success) {
  Logger::Log(std::string("VideoAdsManager-> OnRWAdClose:") + Logger::Text(success));
  // Traced first, while key, type and unit still belong to the closed ad; LoadAds at the end
  // overwrites them.
  Trace("close", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
        success ? "true" : "false");
  IncrementRewardedAdImpressionCount();
  ReportClose(success);
  UpdateAdShowCounter(AD_NAME_RW);
  // The caller is answered before the next load begins, so its callback still sees the state of
  // the ad just closed.
  GiveRewardToCaller(success);
  LoadAds();
}

// The result reaches only the log trace. Unlike a rewarded close, this one leaves the impression
// count alone.
void VideoAdsManager::OnINTAdClose(bool result) {
  Logger::Log("VideoAdsManager->OnINTAdClose");
  Trace("close", Networking::getInstance()->selectedAd, runningAdType, strRunningAdsUnitId,
        result ? "true" : "false");
  ReportClose(true);
  UpdateAdShowCounter(AD_NAME_INT);
  GiveRewardToCaller(true);
  LoadAds();
}

// Sends its own completed close report after the handler's, then raises the saved and the
// in-memory counters. The request report stands for the next ad, which the handler loads right
// after.
void VideoAdsManager::UpdateAdShowCounter(const std::string&) {
  ReportClose(true);
  gs::progress::SetAdCounter(gs::progress::AdCounter(0) + 1);
  ++Networking::getInstance()->total_ad_show_counter;
  ReportRequest();
}

void VideoAdsManager::IncrementRewardedAdImpressionCount() {
  eng::PlayerPrefs::SetInt(RWAdsImpressionKey, eng::PlayerPrefs::GetInt(RWAdsImpressionKey, 0) + 1);
}

void VideoAdsManager::GiveRewardToCaller(bool eligibleForReward) {
  if (!rewardCallback) return;
  // Moved out and cleared before the call, because the callback may ask for another ad; clearing
  // afterwards would wipe the new caller. The explicit null is needed since a moved-from callback
  // need not be empty.
  BoolCallback callback = std::move(rewardCallback);
  rewardCallback = nullptr;
  callback(eligibleForReward);
}

}  // namespace Morvik
