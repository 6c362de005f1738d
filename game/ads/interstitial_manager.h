// game/ads: Morvik::MobileAdsManager, the interstitial manager.
//
// Contract (this issue: the call the level-end screens make; the ads issue makes it real)
// - ShowInterstitial(): a screen asks for an interstitial. None shows yet: the request is
//   counted (requests()) and the call returns false at once. Callers pass no callback.
#pragma once

namespace Morvik {

class MobileAdsManager {
 public:
  static bool ShowInterstitial();
  static int requests();
  static void ResetRequests();
};

}  // namespace Morvik
