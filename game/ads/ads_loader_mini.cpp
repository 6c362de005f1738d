#include "game/ads/ads_loader_mini.h"

namespace Morvik {

void AdsLoaderMini::Awake() {}
void AdsLoaderMini::Start() {}
void AdsLoaderMini::SelectAd(float) {}
void AdsLoaderMini::PrepareLoadingAd() {}
void AdsLoaderMini::SetAdProperties() {}
void AdsLoaderMini::StartShowAd(float) {}
void AdsLoaderMini::ShowAd(BoolCallback) {}
void AdsLoaderMini::RewardedCrossPromoComplete(bool) {}
void AdsLoaderMini::StopVideo() {}
void AdsLoaderMini::OnClickStoreURL(const std::string&) {}
void AdsLoaderMini::LoadAdViewPanel() {}
std::string AdsLoaderMini::SetConversionURL(const std::string& s) const { return s; }
bool AdsLoaderMini::CheckInternetAvailability() const { return false; }
void AdsLoaderMini::ProcessEventString() {}
void AdsLoaderMini::RemoveSmallAdPanel() {}
void AdsLoaderMini::MakeActive(bool) {}

void AdViewMini::TryCloseAd() {}
void AdViewMini::SetComponentsON(const std::string&, int, const std::string&) {}
void AdViewMini::SetComponentsOFF() {}
std::string AdViewMini::getBundleId(const std::string&) const { return {}; }
void AdViewMini::sendEvent(bool) {}

eng::GameObject* MakeMiniPanel(eng::Transform*) { return nullptr; }

}  // namespace Morvik
