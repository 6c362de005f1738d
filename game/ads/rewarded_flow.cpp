/*
 * Serves one rewarded request at a time, trying a network video first and falling back to the
 * cross-promotion. The caller's callback, its source name and the online_ flag are held in the
 * viewer while the ad runs. Both kinds of ad report back through their own completion method,
 * which logs the outcome and then lets GiveRewardToCaller answer and free the slot. Refusals that
 * involve no ad are answered a frame later, after the caller's own call has returned.
 */
#include "game/ads/rewarded_flow.h"

#include <utility>

#include "engine/core/core.h"
#include "game/ads/ad_loader.h"
#include "game/ads/video_ads_manager.h"
#include "game/core/services.h"
#include "game/services/logger.h"
#include "game/services/networking.h"

namespace Morvik {

namespace {

void Trace(std::string_view step, std::string_view source, bool online, std::string_view result) {
  eng::TraceEvent("ad")
      .Str("step", step)
      .Str("key", source)
      .Str("type", online ? "network" : "cross_promo")
      .Str("result", result)
      .Emit();
}

// Runs fn at the start of the next frame, unless that frame belongs to another launch.
void NextFrame(std::function<void()> fn) {
  const uint64_t launch = gs::Services::Current().launch();
  eng::MainThread::Post([launch, fn = std::move(fn)] {
    // Find is tested for null because the services may be gone by the time this runs; fn is then
    // dropped, as it is when the launch number differs.
    gs::Services* services = gs::Services::Find();
    if (services && services->launch() == launch) fn();
  });
}

}  // namespace

AdViewer& AdViewer::instance() {
  return gs::Services::Current().adViewer();
}

void AdViewer::ShowVideoAdOrCrossPromo(BoolCallback callback, const std::string& source) {
  if (busy()) {
    // One request at a time: the waiting caller keeps its answer, this one hears false.
    Trace("request", source, online_, "busy");
    // The refused request still gets an answer line, while the stored callback and adSource of the
    // running one stay untouched.
    Trace("answer", source, online_, "false");
    if (callback) NextFrame([callback = std::move(callback)] { callback(false); });
    return;
  }
  // A caller without a callback still gets its ad; the stored answer is then dropped.
  adViewCompleteCallback = callback ? std::move(callback) : BoolCallback([](bool) {});
  // Stored before an ad is tried, since the event names below are built from it: a source "Shop"
  // leads to "ShopOnlineAdOpen".
  adSource = source.empty() ? std::string("DefaultAdSource") : source;
  Logger::LogEvent(source + "AdWatchCalled");
  Logger::LogEvent("gae_RewadwatchClicked");
  if (ShowOnlineVideoAd()) return;
  ShowCrossPromoAd();
}

bool AdViewer::ShowOnlineVideoAd() {
  VideoAdsManager* ads = VideoAdsManager::GetInstance();
  // Returning false here leaves the viewer's state unchanged, so the caller can go straight on to
  // the cross-promotion.
  if (!ads || !ads->IsVideoAdsAvailable()) return false;
  online_ = true;
  Trace("request", adSource, true, "");
  // Must precede the show: it sets the source name in Networking, for example "ShopAdView", so
  // that it is in place while the ad runs.
  ThingsToDoBeforeAdOpened(true);
  // The lambda captures nothing and looks the viewer up when the answer arrives, so it holds no
  // pointer that could go stale.
  ads->ShowVideoAds([](bool success) { AdViewer::instance().OnlineAdViewCompleted(success); });
  ThingsToDoAfterAdOpened(true);
  return true;
}

void AdViewer::ShowCrossPromoAd() {
  online_ = false;
  Logger::Log("ADREQ_CROSS PROMO..............");
  AdLoader* loader = AdLoader::Instance.get();
  if (!loader) {
    eng::Log::Warn("AdViewer: no network ad ready and no cross-promotion loader; answering false");
    Trace("request", adSource, false, "no_loader");
    // Goes through GiveRewardToCaller so that the stored callback and source are cleared too. No
    // open event is logged, as no ad was opened.
    NextFrame([] { AdViewer::instance().GiveRewardToCaller(false); });
    return;
  }
  Trace("request", adSource, false, "");
  ThingsToDoBeforeAdOpened(false);
  loader->ShowAd([](bool success) { AdViewer::instance().CrossPromoAdViewCompleted(success); });
  ThingsToDoAfterAdOpened(false);
}

void AdViewer::OnlineAdViewCompleted(bool success) {
  // Comes before the answer because GiveRewardToCaller clears adSource, which the completion event
  // names need.
  ThingsToDoAfterAdClosed(success, true);
  GiveRewardToCaller(success);
}

void AdViewer::CrossPromoAdViewCompleted(bool success) {
  ThingsToDoAfterAdClosed(success, false);
  GiveRewardToCaller(success);
}

void AdViewer::ThingsToDoBeforeAdOpened(bool isOnlineAd) {
  Logger::LogFormat("AdViewer ThingsToDoBeforeAdOpened. isOnlineAd: {0} adSource: {1}", isOnlineAd,
                    adSource);
  Networking* net = Networking::getInstance();
  if (isOnlineAd) {
    Logger::LogEvent(adSource + "OnlineAdOpen");
    Logger::LogEvent("gae_RewadwatchShow");
    net->video_ad_source = adSource + "AdView";
  } else {
    Logger::LogEvent(adSource + "CrossPromoOpen");
    net->cross_promo_ad_source = adSource + "AdView";
  }
}

void AdViewer::ThingsToDoAfterAdOpened(bool isOnlineAd) {
  Logger::LogFormat("AdViewer ThingsToDoAfterAdOpened. crosspromo: {0} adSource: {1}", !isOnlineAd,
                    adSource);
}

void AdViewer::ThingsToDoAfterAdClosed(bool success, bool isOnlineAd) {
  Logger::LogFormat("AdViewer ThingsToDoAfterAdClosed. success: {0} isOnlineAd: {1} adSource: {2}",
                    success, isOnlineAd, adSource);
  // A failed or abandoned ad is logged above but sends no completion event.
  if (!success) return;
  if (isOnlineAd) {
    Logger::LogEvent(adSource + "OnlineAdComplete");
    Logger::LogEvent("gae_Rewadwatchcompleted");
  } else {
    Logger::LogEvent(adSource + "CrossPromoComplete");
  }
}

void AdViewer::GiveRewardToCaller(bool success) {
  // Callback and source are moved to locals and the members cleared first, so the callback can
  // start a new request at once. A second answer to the same request finds no callback and gives
  // no second reward.
  BoolCallback callback = std::move(adViewCompleteCallback);
  adViewCompleteCallback = nullptr;
  const std::string source = adSource;
  adSource.clear();
  if (!callback) return;
  // Traced before the callback runs, because a new request made inside it could change online_.
  Trace("answer", source, online_, success ? "true" : "false");
  callback(success);
}

}  // namespace Morvik
