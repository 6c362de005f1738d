/*
 * Keeps a load, show, reload cycle going for one interstitial unit. Init starts the first load; a
 * failed load schedules another, and closing a shown ad requests the next. The blocked preference
 * is read again at each load and show, so the cycle stops by itself once it is set. A show's
 * callback waits in the single slot onInterstitialAdClosed until the ad closes or the show is
 * refused.
 */
#include "game/ads/interstitial_manager.h"

#include <utility>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/ads/adapters.h"
#include "game/core/constants.h"
#include "game/core/progress.h"
#include "game/services/logger.h"
#include "game/services/networking.h"

namespace Morvik {

namespace {

void Trace(std::string_view step, std::string_view unit, std::string_view result) {
  eng::TraceEvent("ad")
      .Str("step", step)
      .Str("type", "interstitial")
      .Str("unit", unit)
      .Str("result", result)
      .Emit();
}

// The wait does not grow with repeated failures, so a long outage means one attempt per 10 s plus
// the time each load takes.
constexpr float kRetrySeconds = 10.0f;

}  // namespace

MobileAdsManager* MobileAdsManager::Instance() {
  if (MobileAdsManager* m = instance.get()) return m;
  eng::GameObject* go = eng::GameObject::Create("MobileAdsManager");
  eng::Object::DontDestroyOnLoad(go);
  auto* m = go->AddComponent<MobileAdsManager>();
  instance = m;
  return m;
}

void MobileAdsManager::Awake() {
  if (instance && instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  instance = this;
}

void MobileAdsManager::Init() {
  if (IsAdBlocked()) {
    Trace("int_load", AdPlacement::applovin_default_interstitial_key(), "blocked");
    return;
  }
  LoadInterstitialAd();
}

bool MobileAdsManager::IsAdBlocked() {
  // An absent preference reads as 0, which allows ads; values other than 1 do not block.
  return eng::PlayerPrefs::GetInt(Constants::NoAdsFlag, 0) == 1;
}

void MobileAdsManager::LoadInterstitialAd() {
  // Tested here as well as in Init because the retry timer and the reload after a close call this
  // method directly.
  if (IsAdBlocked()) return;
  const std::string unit = AdPlacement::applovin_default_interstitial_key();
  Trace("int_load", unit, "");
  if (ApplovinController* applovin = ApplovinController::GetInstance()) {
    eng::Ref<MobileAdsManager> self = this;
    // The answer may arrive after this component is gone; the Ref then yields null and the answer
    // is dropped.
    applovin->LoadInterstitialAd(unit, [self](bool loaded) {
      if (MobileAdsManager* m = self.get()) m->InterstitialAdLoaded(loaded);
    });
  } else {
    // With no controller no load answer will come, so no retry is scheduled either.
    eng::Log::Warn("MobileAdsManager: no ApplovinController; interstitials stay off");
  }
  Networking* net = Networking::getInstance();
  net->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, net->video_ad_source, false);
}

void MobileAdsManager::InterstitialAdLoaded(bool loaded) {
  const std::string unit = AdPlacement::applovin_default_interstitial_key();
  if (loaded) {
    Trace("int_loaded", unit, "true");
    Logger::LogEvent("gae_InterstitialLoad");
    return;
  }
  Trace("int_load_failed", unit, "retry");
  Invoke([this] { LoadInterstitialAd(); }, kRetrySeconds);
}

bool MobileAdsManager::IsInterstitialAdAvialable() {
  if (IsAdBlocked()) return false;
  ApplovinController* applovin = ApplovinController::GetInstance();
  return applovin && applovin->IsInterstitialAdAvailable();
}

bool MobileAdsManager::ShowInterstitial(BoolCallback interstitialAdClosedCallback) {
  // Stored before the availability test because both outcomes answer through this member.
  onInterstitialAdClosed = std::move(interstitialAdClosedCallback);
  const std::string unit = AdPlacement::applovin_default_interstitial_key();
  if (IsInterstitialAdAvialable()) {
    Trace("int_show", unit, "shown");
    eng::Ref<MobileAdsManager> self = this;
    ApplovinController::GetInstance()->ShowIterstitialAd([self](bool result) {
      if (MobileAdsManager* m = self.get()) m->InterstitialAdClosed(result);
    });
    Logger::LogEvent("gae_InterstitialShow");
    UpdateIntAdShowCounter("int");
    // True means the show was requested; the callback's result follows when the ad closes.
    return true;
  }
  // IsInterstitialAdAvialable gives false for both reasons, so the flag is read again to tell them
  // apart in the trace.
  Trace("int_show", unit, IsAdBlocked() ? "blocked" : "not_ready");
  if (onInterstitialAdClosed) {
    BoolCallback callback = std::move(onInterstitialAdClosed);
    onInterstitialAdClosed = nullptr;
    callback(false);
  }
  return false;
}

void MobileAdsManager::InterstitialAdClosed(bool result) {
  Trace("int_closed", AdPlacement::applovin_default_interstitial_key(), result ? "true" : "false");
  // The slot is emptied before the call, so the callback may request another show without its new
  // callback being wiped afterwards. The reload below runs whatever the result was.
  if (onInterstitialAdClosed) {
    BoolCallback callback = std::move(onInterstitialAdClosed);
    onInterstitialAdClosed = nullptr;
    callback(result);
  }
  Logger::LogEvent("gae_InterstitialCompleted");
  LoadInterstitialAd();
}

void MobileAdsManager::UpdateIntAdShowCounter(const std::string&) {
  gs::progress::SetIntAdCounter(gs::progress::IntAdCounter(Constants::IntAdCountStart) + 1);
  ++Networking::getInstance()->total_int_ad_show_counter;
}

}  // namespace Morvik
