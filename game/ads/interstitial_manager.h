// game/ads: Morvik::MobileAdsManager, the interstitial manager.
//
// Contract (this issue: the call the level-end screens make; the ads issue makes it real)
// - ShowInterstitial(): a screen asks for an interstitial. None shows yet: the request is
//   counted (requests(), per launch: the count lives in the launch's instance, owned by
//   gs::Services) and the call returns false at once. Callers pass no callback.
#pragma once

namespace Morvik {

class MobileAdsManager {
 public:
  static MobileAdsManager& Shared();

  static bool ShowInterstitial();
  static int requests();

 private:
  int requests_ = 0;
};

}  // namespace Morvik
