// game/content: the level-end screens of both runner modes, built under the HUD. Both modes
// share one layout; only the components that pay, count and move on differ.
//
// Contract
// - BuildLevelEndScreens(hudRoot, ui) builds, under hudRoot (a stretched HUD panel inside the safe
//   area of a 720 x 1280 portrait canvas):
//   "LevelComplete" (LevelCompleteUi; its content "Content", a dimming backdrop clear along the
//   top so the HUD's coin counter stays readable, carries the first CanvasGroup) with the heading
//   "txtComplete" ("LEVEL N COMPLETE!" on a ribbon, N the shown level), the run reward
//   "txtCurrency" by its coin icon "RewardIcon", the balance "TotalText" at its foot, the spin
//   meter "SpinMeter" (its small rect is the dial's centre; the dial sprite "Dial" draws the
//   x2 / x3 / x5 / x3 / x2 zones at the meter's angles; needle "Indicator" at rest at +90
//   degrees, turning about that centre; "txtRewardValue"; the hidden "RewardSystem2X") and the
//   buttons "btnWatchAd" (also RewardAdBtn; its caption "CLAIM xN" follows the needle) and
//   "btnNext" (also NextButton; a quiet "No thanks" text). On every payout a few coins fly from
//   the reward to the first CurrencySlot (CoinFlight).
//   "LevelFail" (LevelFailUI) with the heading "txtFail" ("LEVEL N FAILED") and the retry button
//   "btnRetry" ("TRY AGAIN").
//   Both hide themselves at their Start. Art is the sprites "UI/end/*" and "UI/coin" (a missing
//   one draws as a plain box, logged once by the loader). ui (may be null) gets NormalCoin
//   ("txtCurrency") and TotalText, CompleteUI and EndUi when it has none yet, and the
//   level-complete screen opens the unlock panel through ui->OpenPanelGameEndUnlockItem
//   (without ui, a panel prefab or its set-up the level loads at once).
// - BuildTransformLevelEndScreens(hudRoot, ui, runReward) builds the same two screens for the
//   transform runner: "CompleteUI" (hidden; DTEndSceneUI, which pays R = runReward() when it
//   starts and shows it in "txtCurrency"; the meter is a DTSpinMeterLevelComplete, its
//   "btnWatchAd" -> WatchAdCallBack -> DTUiManager::MultiplyCoins and "btnNext" ->
//   DTUiManager::NextBtnInterstitial; "txtRewardValue" shows runReward() x the needle's
//   multiplier; "TotalText" follows the balance while shown; no coin flight) and "LevelFail"
//   (DTLevelFailUi, "btnRetry" -> Reset, which reloads the scene). ui (may be null) gets
//   CompleteUI, NormalCoin, TotalText, NextButton and RewardAdBtn.
#pragma once

#include <functional>

#include "engine/core/game_object.h"

namespace Gorgostomp {
class UiManager;
class LevelCompleteUi;
class DTUiManager;
class DTEndSceneUI;
class DTSpinMeterLevelComplete;
class DTLevelFailUi;
}  // namespace Gorgostomp

namespace gs::content {

// Returns the level-complete screen it built.
Gorgostomp::LevelCompleteUi* BuildLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::UiManager* ui);

struct TransformEndScreens {
  eng::GameObject* complete = nullptr;
  Gorgostomp::DTEndSceneUI* endScene = nullptr;
  Gorgostomp::DTSpinMeterLevelComplete* meter = nullptr;
  Gorgostomp::DTLevelFailUi* fail = nullptr;
};

// All null without a HUD root (logged).
TransformEndScreens BuildTransformLevelEndScreens(eng::Transform* hudRoot,
                                                  Gorgostomp::DTUiManager* ui,
                                                  std::function<int()> runReward);

}  // namespace gs::content
