// game/runner/transform: Gorgostomp::DTSpinMeterLevelComplete, the multiplier needle of the
// transform screen.
//
// Contract
// - The same meter as SpinMeterLevelComplete (game/runner/screens/spin_meter.h) on the
//   transform runner's screen: btnNext asks for an interstitial (nothing waits for it) and goes
//   to DTUiManager::NextCallBack (the unlock panel, which then continues with
//   LoadSelectionMenu) when the HUD has an UnlockPanel, else to
//   DTUiManager::NextBtnInterstitial; and
//   WatchAdCallBack sets DTUiManager's multiplyValue and calls its MultiplyCoins (skipped, logged,
//   without a transform HUD).
#pragma once

#include "game/runner/screens/spin_meter.h"

namespace Gorgostomp {

class DTSpinMeterLevelComplete : public SpinMeterLevelComplete {
 public:
  void Start() override;
  void WatchAdCallBack() override;
};

}  // namespace Gorgostomp
