// game/ads: Morvik::AdViewer, the one entry point for every reward-for-a-video in the game.
//
// Contract
// - instance() is the launch's object, owned by gs::Services.
// - ShowVideoAdOrCrossPromo(callback, source): stores the callback and the source ("" ->
//   "DefaultAdSource"); analytics source + "AdWatchCalled" (as passed) and
//   "gae_RewadwatchClicked"; then a network video from VideoAdsManager when one is ready,
//   otherwise the full-screen cross-promotion ad (AdLoader). Before/after-open and after-close
//   debug lines and analytics events as the design has them; Networking::video_ad_source /
//   cross_promo_ad_source = source + "AdView" before the show.
// - Exactly one answer per request, never inside the call that made it: the callback gets
//   true (earned) or false once, from the ad's close. Mended from the design (which overwrote
//   the waiting caller): a request while another is waiting is answered false on the next
//   frame and the first request goes on. With neither a network ad nor a cross-promotion
//   loader (no AdLoader object) the request is answered false on the next frame, with one
//   warning line.
// - busy() while a request waits. Each request and each answer is one "ad" trace line
//   {step:"request" | "answer", key:<source>, type:"network" | "cross_promo", result}.
// - Main thread only.
#pragma once

#include <string>

#include "game/ads/ad_types.h"

namespace Morvik {

class AdViewer {
 public:
  static AdViewer& instance();

  void ShowVideoAdOrCrossPromo(BoolCallback adViewCompleteCallback, const std::string& adSource);
  bool busy() const { return static_cast<bool>(adViewCompleteCallback); }

  BoolCallback adViewCompleteCallback;
  std::string adSource;

  // Internal steps, public as in the design.
  bool ShowOnlineVideoAd();
  void ShowCrossPromoAd();
  void OnlineAdViewCompleted(bool success);
  void CrossPromoAdViewCompleted(bool success);
  void ThingsToDoBeforeAdOpened(bool isOnlineAd);
  void ThingsToDoAfterAdOpened(bool isOnlineAd);
  void ThingsToDoAfterAdClosed(bool success, bool isOnlineAd);
  void GiveRewardToCaller(bool success);

 private:
  bool online_ = false;
};

}  // namespace Morvik
