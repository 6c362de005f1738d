// The game's half of tests/support/ads.h: everything but the settings (ads.cpp), so that the
// platform's tests can use FastNetwork without linking the game.
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_loader.h"
#include "game/ads/adapters.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/video_ads_manager.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"

namespace gs::testing {

namespace {

constexpr const char* kCrossPromoClose = "btnCrossPromoClose";
constexpr double kGoneSeconds = 3.0;  // a closed ad is gone within this (a late "hidden" too)

bool NetworkUp() {
  return plat::ads::AdNetwork::Screen().showing;
}

// Null stands for three cases at once: no current UI system, no button of that name, or a button
// that is not interactable at this moment. Callers need to test one pointer.
eng::Button* Button(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* button = ui ? ui->FindButton(name) : nullptr;
  return button && button->IsInteractable() ? button : nullptr;
}

// A missing loader instance counts as no ad, so this can be asked before BuildAds() has run.
bool CrossPromoOnScreen() {
  Morvik::AdLoader* loader = Morvik::AdLoader::Instance.get();
  return loader && loader->showing();
}

}  // namespace

bool AdOnScreen() {
  return NetworkUp() || CrossPromoOnScreen();
}

bool WaitForAdOnScreen(Sim& sim, double maxSeconds) {
  return sim.RunUntil([] { return AdOnScreen(); }, maxSeconds);
}

// The network's ad is looked at first, so with both kinds up this call goes for that one and does
// not touch the cross-promo. A close button that is not interactable yet gives false without a
// click, and so does having no ad at all. True means the ad was seen to go within kGoneSeconds.
bool CloseAd(Sim& sim) {
  if (NetworkUp()) {
    if (!Button(plat::ads::kCloseButtonName)) return false;
    if (!sim.ClickButton(plat::ads::kCloseButtonName)) return false;
    return sim.RunUntil([] { return !NetworkUp(); }, kGoneSeconds);
  }
  if (CrossPromoOnScreen()) {
    if (!Button(kCrossPromoClose)) return false;
    if (!sim.ClickButton(kCrossPromoClose)) return false;
    return sim.RunUntil([] { return !CrossPromoOnScreen(); }, kGoneSeconds);
  }
  return false;
}

bool WatchToEnd(Sim& sim, double maxSeconds) {
  if (!AdOnScreen()) return false;
  const bool ended = sim.RunUntil(
      [] {
        if (NetworkUp()) {
          const plat::ads::OnScreen s = plat::ads::AdNetwork::Screen();
          // A rewarded ad must have earned its reward, even if it can be closed sooner; other
          // formats have nothing to earn and need only be closable.
          const bool done = s.format != plat::ads::Format::Rewarded || s.rewardEarned;
          return done && s.closable && Button(plat::ads::kCloseButtonName) != nullptr;
        }
        return CrossPromoOnScreen() && Button(kCrossPromoClose) != nullptr;
      },
      maxSeconds);
  // On a time-out the ad is left as it is, with no attempt to close it.
  return ended && CloseAd(sim);
}

void BuildAds() {
  // An existing manager makes the whole call a no-op, so StartAds() can follow an explicit
  // BuildAds().
  if (Morvik::VideoAdsManager::GetInstance()) return;
  eng::GameObject* go = eng::GameObject::Create("VideoAdsManager");
  go->AddComponent<Morvik::VideoAdsManager>();
  go->AddComponent<Morvik::ApplovinController>();
  go->AddComponent<Morvik::IrnSrcController>();
  go->AddComponent<Morvik::AdmobController>();
  go->AddComponent<Morvik::FANController>();
  go->AddComponent<Morvik::UnityAdsController>();
  if (!Morvik::AdLoader::Instance) Morvik::BuildAdObjects();
  // Init() comes last, after the controllers are on the object and the ad objects have been built.
  if (Morvik::VideoAdsManager* ads = Morvik::VideoAdsManager::GetInstance()) ads->Init();
}

bool StartAds(Sim& sim, double maxSeconds) {
  BuildAds();
  return sim.RunUntil(
      [] {
        // Both instances are looked up again at each check, and a null one just means not ready
        // yet.
        Morvik::VideoAdsManager* v = Morvik::VideoAdsManager::GetInstance();
        Morvik::MobileAdsManager* m = Morvik::MobileAdsManager::instance.get();
        return v && v->IsVideoAdsAvailable() && m && m->IsInterstitialAdAvialable();
      },
      maxSeconds);
}

}  // namespace gs::testing
