/*
 * Passes load and show requests for rewarded, interstitial and banner ads to the ad network and
 * turns the network's events back into one-bool callbacks. Init subscribes one handler; OnEvent
 * then tests load, failure, reward and close events against the stored unit or the pending and
 * showing flags before answering. Callbacks and flags are stored before the network is called, and
 * a show is closed by resetting its flags first and calling back last. Coroutines give the two
 * delayed answers: the wait for a late reward and the refusal of a show that isn't ready. The
 * other controllers answer inside the call without using the network.
 */
#include "game/ads/adapters.h"

#include <utility>

#include "engine/core/core.h"
#include "platform/ads/ads.h"

namespace Morvik {

namespace {

namespace ads = plat::ads;

void Trace(std::string_view op, std::string_view type, std::string_view unit,
           std::string_view result) {
  eng::TraceEvent("ad")
      .Str("step", std::string("adapter.") + std::string(op))
      .Str("type", type)
      .Str("unit", unit)
      .Str("result", result)
      .Emit();
}

const char* YesNo(bool v) {
  return v ? "true" : "false";
}

// The first copy takes the instance; a later one removes its own object.
template <class T>
bool TakeInstance(eng::Ref<T>& slot, T* self) {
  // The component already in the slot passes this test again; only a different one destroys its
  // game object. The false result tells Awake not to make that object persistent.
  if (slot && slot.get() != self) {
    eng::Object::Destroy(self->gameObject());
    return false;
  }
  slot = self;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ApplovinController

struct ApplovinController::Impl {
  // Nested so that it can reach the private members while the platform's event type stays out of
  // adapters.h.
  static void OnEvent(ApplovinController& self, const ads::AdEvent& e);
  static eng::Routine PostUpdate(std::function<void()> method);
  static eng::Routine RewardGrace(ApplovinController* self, int serial, float seconds);
};

void ApplovinController::Awake() {
  TakeInstance(Instance, this);
}

void ApplovinController::OnDestroy() {
  // An id of 0 means not subscribed, so the reset below makes a second call do nothing.
  if (subscription_ != 0) ads::AdNetwork::Unsubscribe(subscription_);
  subscription_ = 0;
}

void ApplovinController::Init(BoolCallback initCallback) {
  initCallback_ = std::move(initCallback);
  // A second subscription would run OnEvent twice for one event. A repeated Init therefore only
  // replaces the callback and goes on to the key and the start-up.
  if (subscription_ == 0) {
    // The handler holds a Ref and looks the component up on each event, so it does nothing once
    // get() returns null.
    eng::Ref<ApplovinController> self = this;
    subscription_ = ads::AdNetwork::Subscribe([self](const ads::AdEvent& e) {
      if (ApplovinController* c = self.get()) Impl::OnEvent(*c, e);
    });
  }
  const std::string key = AdPlacement::applovin_app_key();
  ads::AdNetwork::SetSdkKey(key);
  // Comes after the subscription and the key, so that the handler is in place when SdkInitialized
  // is reported.
  ads::AdNetwork::InitializeSdk();
  Trace("Init", "applovin", "", subscription_ != 0 ? "started" : "no_network");
}

void ApplovinController::Impl::OnEvent(ApplovinController& self, const ads::AdEvent& e) {
  using K = ads::EventKind;
  // Handled before the format tests, because this event concerns the whole SDK and not one ad.
  if (e.kind == K::SdkInitialized) {
    Trace("OnSdkInitialized", "applovin", "", "true");
    self.InitRewardedAd();
    self.InitInterstitialAd();
    self.InitBannerAd();
    if (self.initCallback_) self.initCallback_(true);
    return;
  }
  if (e.format == ads::Format::Rewarded) {
    switch (e.kind) {
      case K::Loaded:
        // Only the unit asked for last counts. After a load of A and then of B, a Loaded for A
        // stops here because the stored unit is B; a second Loaded for B stops at the cleared
        // flag.
        if (e.unit != self.rewardedAdUnitId || !self.rewardedLoadPending_) return;
        self.rewardedLoadPending_ = false;
        Trace("OnRewardedAdLoadedEvent", "rewarded", e.unit, "true");
        if (self.onRWAdLoadCallback) self.onRWAdLoadCallback(true);
        return;
      case K::LoadFailed:
        // An expiry reaches the waiting waterfall too: it must load again.
        if (e.unit != self.rewardedAdUnitId) return;
        // With no load pending, the only failure let through is kExpired: the ad had already
        // loaded, so its pending flag is gone.
        if (!self.rewardedLoadPending_ && e.errorCode != ads::kExpired) return;
        self.rewardedLoadPending_ = false;
        Trace("OnRewardedAdFailedEvent", "rewarded", e.unit, std::to_string(e.errorCode));
        if (self.onRWAdLoadCallback) self.onRWAdLoadCallback(false);
        return;
      case K::DisplayFailed:
        // Without this test, a failure reported after the show was answered would call the close
        // callback a second time.
        if (!self.rewardedShowing_) return;
        Trace("OnRewardedAdFailedToDisplayEvent", "rewarded", e.unit, std::to_string(e.errorCode));
        self.AnswerRewarded(false);
        return;
      case K::Displayed:
        Trace("OnRewardedAdDisplayedEvent", "rewarded", e.unit, "");
        return;
      case K::Clicked:
        Trace("OnRewardedAdClickedEvent", "rewarded", e.unit, "");
        return;
      case K::RewardReceived:
        if (!self.rewardedShowing_) {
          Trace("OnRewardedAdReceivedRewardEvent", "rewarded", e.unit, "ignored");
          return;
        }
        Trace("OnRewardedAdReceivedRewardEvent", "rewarded", e.unit, "pending");
        self.rewardPending = true;
        // Hidden came first and the grace wait is running, so the answer is given now. RewardGrace
        // later finds the show closed or a newer serial and ends without answering.
        if (self.rewardedHidden_) self.AnswerRewarded(true);
        return;
      case K::Hidden: {
        // rewardedHidden_ is tested too, since a repeated Hidden would otherwise start a second
        // grace wait for the same show.
        if (!self.rewardedShowing_ || self.rewardedHidden_) {
          Trace("OnRewardedAdDismissedEvent", "rewarded", e.unit, "ignored");
          return;
        }
        Trace("OnRewardedAdDismissedEvent", "rewarded", e.unit, YesNo(self.rewardPending));
        if (self.rewardPending) {
          self.AnswerRewarded(true);
          return;
        }
        // The network may send the reward after "hidden": wait a little for it.
        self.rewardedHidden_ = true;
        const double grace = eng::Settings::GetFloat("ads.reward_grace_seconds", 1.0);
        // A value outside 0 to 60 is replaced by 1, not clamped: 0 stays 0, but 75 becomes 1. NaN
        // fails the comparisons and also becomes 1.
        const float seconds = grace >= 0.0 && grace <= 60.0 ? static_cast<float>(grace) : 1.0f;
        self.StartCoroutine(RewardGrace(&self, self.showSerial_, seconds));
        return;
      }
      default:
        return;
    }
  }
  if (e.format == ads::Format::Interstitial) {
    switch (e.kind) {
      case K::Loaded:
        if (e.unit != self.interstitialAdUnitId || !self.interstitialLoadPending_) return;
        self.interstitialLoadPending_ = false;
        Trace("OnInterstitialLoadedEvent", "interstitial", e.unit, "true");
        if (self.onINTAdLoadCallback) self.onINTAdLoadCallback(true);
        return;
      case K::LoadFailed:
        if (e.unit != self.interstitialAdUnitId) return;
        // The same rule as for rewarded ads: an expiry may follow a finished load, other late
        // failures are dropped.
        if (!self.interstitialLoadPending_ && e.errorCode != ads::kExpired) return;
        self.interstitialLoadPending_ = false;
        Trace("OnInterstitialFailedEvent", "interstitial", e.unit, std::to_string(e.errorCode));
        if (self.onINTAdLoadCallback) self.onINTAdLoadCallback(false);
        return;
      case K::DisplayFailed:
        if (!self.interstitialShowing_) return;
        Trace("InterstitialFailedToDisplayEvent", "interstitial", e.unit,
              std::to_string(e.errorCode));
        self.AnswerInterstitial(false);
        return;
      case K::Hidden:
        // There is no reward to wait for, so the close is answered straight away. The first Hidden
        // clears the flag and a repeat stops here.
        if (!self.interstitialShowing_) return;
        Trace("OnInterstitialDismissedEvent", "interstitial", e.unit, "true");
        self.AnswerInterstitial(true);
        return;
      default:
        return;
    }
  }
}

// Ends the wait for a late reward. A reward arriving meanwhile is answered by OnEvent, so a show
// still open here had none and gets false. If show 4 is answered during the wait and rewarded show
// 5 starts, the serials differ and show 5 is left alone.
eng::Routine ApplovinController::Impl::RewardGrace(ApplovinController* self, int serial,
                                                   float seconds) {
  co_await eng::WaitRealtime(seconds);
  // The routine belongs to the component, so it stops with it; `self` is alive here.
  if (self->showSerial_ != serial || !self->rewardedShowing_) co_return;
  Trace("RewardGrace", "rewarded", self->rewardedAdUnitId, YesNo(self->rewardPending));
  self->AnswerRewarded(self->rewardPending);
}

// Resets all three flags before the callback, so IsRewardedAdAvailable called from there is no
// longer held back by this show. The argument is a copy, so clearing rewardPending doesn't change
// an answer read from that field.
void ApplovinController::AnswerRewarded(bool earned) {
  rewardedShowing_ = false;
  rewardedHidden_ = false;
  rewardPending = false;
  Trace("RewardedClose", "rewarded", rewardedAdUnitId, YesNo(earned));
  if (onRWCloseCallback) onRWCloseCallback(earned);
}

// The callback stays stored afterwards; it is the cleared interstitialShowing_ that stops a later
// event from calling it again.
void ApplovinController::AnswerInterstitial(bool result) {
  interstitialShowing_ = false;
  Trace("InterstitialClose", "interstitial", interstitialAdUnitId, YesNo(result));
  if (onINTCloseCallback) onINTCloseCallback(result);
}

// Only leaves a trace; loading starts when LoadRewardedAd is given a unit.
void ApplovinController::InitRewardedAd() {
  Trace("InitRewardedAd", "rewarded", "", "");
}

// Stores callback, unit and flag before asking the network, so an event raised even inside that
// call would pass the tests in OnEvent. The callback of an earlier unanswered load is overwritten
// and is not called.
void ApplovinController::LoadRewardedAd(const std::string& adUnitId, BoolCallback adLoadCallback) {
  onRWAdLoadCallback = std::move(adLoadCallback);
  rewardedAdUnitId = adUnitId;
  rewardedLoadPending_ = true;
  Trace("LoadRewardedAd", "rewarded", adUnitId, "");
  ads::AdNetwork::LoadRewardedAd(adUnitId);
}

// Asks about the unit of the latest load. While a show is open, including the grace wait after
// Hidden, the result is false even if the network has an ad ready.
bool ApplovinController::IsRewardedAdAvailable() {
  return !rewardedShowing_ && ads::AdNetwork::IsRewardedAdReady(rewardedAdUnitId);
}

void ApplovinController::ShowRewardedAd(BoolCallback closeCallback) {
  if (!IsRewardedAdAvailable()) {
    // Nothing to show (or a show still running): answer this caller once, next frame, and
    // leave the running show and its callback alone.
    Trace("ShowRewardedAd", "rewarded", rewardedAdUnitId, "not_ready");
    RunPostUpdate(std::move(closeCallback), false);
    return;
  }
  // The show's state is complete before the network is called, so a DisplayFailed arriving at once
  // would still find rewardedShowing_ set.
  onRWCloseCallback = std::move(closeCallback);
  rewardPending = false;
  rewardedHidden_ = false;
  rewardedShowing_ = true;
  ++showSerial_;
  Trace("ShowRewardedAd", "rewarded", rewardedAdUnitId, "shown");
  ads::AdNetwork::ShowRewardedAd(rewardedAdUnitId);
}

void ApplovinController::InitInterstitialAd() {
  Trace("InitInterstitialAd", "interstitial", "", "");
}

// Has its own callback, unit and flag, so an interstitial load and a rewarded load can be pending
// side by side.
void ApplovinController::LoadInterstitialAd(const std::string& adUnitId,
                                            BoolCallback adLoadCallback) {
  onINTAdLoadCallback = std::move(adLoadCallback);
  interstitialAdUnitId = adUnitId;
  interstitialLoadPending_ = true;
  Trace("LoadInterstitialAd", "interstitial", adUnitId, "");
  ads::AdNetwork::LoadInterstitial(adUnitId);
}

bool ApplovinController::IsInterstitialAdAvailable() {
  return !interstitialShowing_ && ads::AdNetwork::IsInterstitialReady(interstitialAdUnitId);
}

void ApplovinController::ShowIterstitialAd(BoolCallback closeCallback) {
  // Refuses before onINTCloseCallback is touched, which keeps the callback of a running
  // interstitial; the refused caller's callback goes to the delayed answer.
  if (!IsInterstitialAdAvailable()) {
    Trace("ShowIterstitialAd", "interstitial", interstitialAdUnitId, "not_ready");
    RunPostUpdate(std::move(closeCallback), false);
    return;
  }
  onINTCloseCallback = std::move(closeCallback);
  interstitialShowing_ = true;
  ++showSerial_;
  Trace("ShowIterstitialAd", "interstitial", interstitialAdUnitId, "shown");
  ads::AdNetwork::ShowInterstitial(interstitialAdUnitId);
}

void ApplovinController::LoadBanner(const std::string& adUnit) {
  bannerAdUnitId = adUnit;
  // ShowBanner and HideBanner test this flag, so they don't send the default text of
  // bannerAdUnitId to the network before a unit is stored.
  isBannerInitialised = true;
  Trace("LoadBanner", "banner", adUnit, "");
  ads::AdNetwork::CreateBanner(adUnit, ads::BannerPosition::BottomCenter);
}

void ApplovinController::ShowBanner() {
  if (isBannerInitialised) ads::AdNetwork::ShowBanner(bannerAdUnitId);
}

void ApplovinController::HideBanner() {
  if (isBannerInitialised) ads::AdNetwork::HideBanner(bannerAdUnitId);
}

// Takes the function by value so that it lives in the coroutine's own frame; a reference could
// dangle after the wait.
eng::Routine ApplovinController::Impl::PostUpdate(std::function<void()> method) {
  co_await eng::NextFrame();
  if (method) method();
}

void ApplovinController::RunPostUpdate(std::function<void()> method) {
  StartCoroutine(Impl::PostUpdate(std::move(method)));
}

void ApplovinController::RunPostUpdate(BoolCallback method, bool param) {
  // An empty callback needs no coroutine, and calling an empty std::function would throw.
  if (!method) return;
  StartCoroutine(Impl::PostUpdate([method = std::move(method), param] { method(param); }));
}

// ---------------------------------------------------------------------------------------------
// The inert adapters

void InertAds::Init(BoolCallback initCallback) {
  Trace("Init", "inert", "", "true");
  if (initCallback) initCallback(true);
}

// Calls back before returning, unlike the network adapter, so a caller must have its own state
// ready before the call.
void InertAds::LoadRewardedAd(const std::string& adUnitId, BoolCallback adLoadCallback) {
  Trace("LoadRewardedAd", "inert", adUnitId, "false");
  if (adLoadCallback) adLoadCallback(false);
}

void InertAds::ShowRewardedAd(BoolCallback closeCallback) {
  Trace("ShowRewardedAd", "inert", "", "false");
  if (closeCallback) closeCallback(false);
}

void InertAds::LoadInterstitialAd(const std::string& adUnitId, BoolCallback adLoadCallback) {
  Trace("LoadInterstitialAd", "inert", adUnitId, "false");
  if (adLoadCallback) adLoadCallback(false);
}

void InertAds::ShowIterstitialAd(BoolCallback closeCallback) {
  Trace("ShowIterstitialAd", "inert", "", "false");
  if (closeCallback) closeCallback(false);
}

void AdmobController::Awake() {
  // Only the copy that holds the slot is made persistent; a rejected copy's object has just been
  // given to Destroy.
  if (TakeInstance(Instance, this)) eng::Object::DontDestroyOnLoad(gameObject());
}

void FANController::Awake() {
  if (TakeInstance(Instance, this)) eng::Object::DontDestroyOnLoad(gameObject());
}

void IrnSrcController::Awake() {
  TakeInstance(Instance, this);
}

void UnityAdsController::Awake() {
  // The slot is typed to this class, so an instance of another adapter doesn't count as a
  // duplicate.
  if (TakeInstance(instance, this)) eng::Object::DontDestroyOnLoad(gameObject());
}

}  // namespace Morvik
