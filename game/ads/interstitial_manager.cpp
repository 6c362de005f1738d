#include "game/ads/interstitial_manager.h"

#include "game/core/services.h"

namespace Morvik {

MobileAdsManager& MobileAdsManager::Shared() {
  return gs::Services::Current().mobileAds();
}

bool MobileAdsManager::ShowInterstitial() {
  ++Shared().requests_;
  return false;
}

int MobileAdsManager::requests() {
  return Shared().requests_;
}

}  // namespace Morvik
