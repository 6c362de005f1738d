#include "game/ads/interstitial_manager.h"

namespace Morvik {

namespace {
int& Requests() {
  static int count = 0;
  return count;
}
}  // namespace

bool MobileAdsManager::ShowInterstitial() {
  ++Requests();
  return false;
}

int MobileAdsManager::requests() {
  return Requests();
}

void MobileAdsManager::ResetRequests() {
  Requests() = 0;
}

}  // namespace Morvik
