/*
 * Connects the meter's next button and watch-ad action to the transform HUD, which does the paying
 * and the scene change.
 */
#include "game/runner/transform/dt_spin_meter.h"

#include "engine/core/log.h"
#include "game/ads/interstitial_manager.h"
#include "game/runner/transform/dt_ui_manager.h"

namespace Gorgostomp {

void DTSpinMeterLevelComplete::Start() {
  StartMeter();
  if (btnNext)
    btnNext->onClick.AddListener([] {
      // The HUD is looked up at click time, as the lambda captures nothing.
      if (DTUiManager::IsInstanceNull()) return;
      DTUiManager* hud = DTUiManager::Instance();
      if (hud->UnlockPanel) {
        // As on the runner's screen: the interstitial, then the unlock panel under it.
        Morvik::MobileAdsManager::Instance()->ShowInterstitial();
        hud->NextCallBack();
      } else {
        // This path requests its own interstitial, so none is asked for here.
        hud->NextBtnInterstitial();
      }
    });
}

void DTSpinMeterLevelComplete::WatchAdCallBack() {
  if (DTUiManager::IsInstanceNull()) {
    eng::Log::Warn("DTSpinMeterLevelComplete: no transform HUD; watch-ad ignored");
    return;
  }
  DTUiManager* hud = DTUiManager::Instance();
  // Set before the request, because the payout reads it after the ad closes.
  hud->multiplyValue = GetCurrentMultiplier();
  hud->MultiplyCoins();
}

}  // namespace Gorgostomp
