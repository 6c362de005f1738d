#include "game/ads/ad_request_panel.h"

namespace Morvik {

void AdRequestPanel::Awake() {}
void AdRequestPanel::Start() {}
void AdRequestPanel::OnDestroy() {}
void AdRequestPanel::AssignValues() {}
void AdRequestPanel::WatchAd() {}
void AdRequestPanel::AdCallback(bool) {}
void AdRequestPanel::GiveReward() {}
void AdRequestPanel::CrossCallback() {}
void AdRequestPanel::PlusBtnCallBack() {}
void AdRequestPanel::OnlineAdViewComplete(bool) {}
void AdRequestPanel::CrossPromoAdViewComplete(bool) {}

void AdRewardClaim::Assign() {}

void RegisterAdPanelTemplates() {}
AdRequestPanel* OpenCoinOffer() { return nullptr; }

}  // namespace Morvik
