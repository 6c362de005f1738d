// game/content: the runner's level-end screens, built under the HUD.
//
// Contract
// - BuildLevelEndScreens(hudRoot, ui) builds, under hudRoot (a stretched HUD panel inside the safe
//   area of a 720 x 1280 portrait canvas):
//   "LevelComplete" (LevelCompleteUi; its content "Content" carries the first CanvasGroup) with
//   the run reward "txtCurrency", the balance "TotalText" at its foot, the spin meter "SpinMeter" (needle "Indicator" at rest at +90
//   degrees, "txtRewardValue", the hidden "RewardSystem2X") and the buttons "btnWatchAd" (also
//   RewardAdBtn) and "btnNext" (also NextButton);
//   "LevelFail" (LevelFailUI) with the retry button "btnRetry".
//   Both hide themselves at their Start. ui (may be null) gets NormalCoin ("txtCurrency") and
//   TotalText, CompleteUI and EndUi when it has none yet, and the level-complete screen opens the unlock panel through
//   ui->OpenPanelGameEndUnlockItem (without ui, a panel prefab or its set-up the level loads at
//   once).
#pragma once

#include "engine/core/game_object.h"

namespace Gorgostomp {
class UiManager;
class LevelCompleteUi;
}  // namespace Gorgostomp

namespace gs::content {

// Returns the level-complete screen it built.
Gorgostomp::LevelCompleteUi* BuildLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::UiManager* ui);

}  // namespace gs::content
