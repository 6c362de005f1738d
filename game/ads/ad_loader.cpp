#include "game/ads/ad_loader.h"

namespace Morvik {

void AdLoader::Awake() {}
void AdLoader::Start() {}
void AdLoader::ShowAd(BoolCallback) {}
void AdLoader::RewardedCrossPromoComplete(bool) {}
void AdLoader::StopVideo() {}
void AdLoader::OnClickStoreURL(const std::string&) {}
void AdLoader::SelectAd(float) {}
void AdLoader::PrepareLoadingAd() {}
void AdLoader::SetAdProperties() {}
void AdLoader::EndReached(eng::VideoPlayer*) {}
void AdLoader::ProcessEventString() {}
std::string AdLoader::SetConversionURL(const std::string& s) const { return s; }
bool AdLoader::CheckInternetAvailability() const { return false; }
void AdLoader::SelectCrossPromoMiniAd(float) {}
void AdLoader::PrepareLoadingCrossPromoMiniAd() {}
void AdLoader::SetCrossPromoMiniAdProperties() {}
void AdLoader::ShowCrossPromoMiniAd() {}
void AdLoader::StopCrossPromoMiniVideo() {}
void AdLoader::OnClickStoreURLFromMini(const std::string&) {}
void AdLoader::sendEvent(bool) {}
bool AdLoader::showing() const { return false; }
int AdLoader::secondsLeft() const { return 0; }

void AdView::TryCloseAd() {}
void AdView::SetComponentsON(const std::string&, int, const std::string&) {}
void AdView::SetComponentsOFF() {}
void AdView::sendEvent(bool) {}
void AdView::StartRewardedTimeCount() {}
void AdView::StartNonRewardedTimeCount() {}

void CPMiniRectView::SetComponentsON() {}
void CPMiniRectView::SetComponentsOFF() {}
void CPMiniRectView::ClearPreviousCrossPromoData() {}

void BuildAdObjects() {}

}  // namespace Morvik
