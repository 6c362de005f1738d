// game/runner/screens: Gorgostomp::LevelCompleteUi, the runner's level-complete screen: pays the
// run's coins and leads to the next scene.
//
// Contract (R = the coin store's RewardValue, the coins of the run)
// - Start: hides its own object; subscribes EnableGameObject to GameManager::OnLevelEndEvent
//   (removed when destroyed).
// - EnableGameObject: LoadPgBoard; shows the screen; _currencyText shows R, and so does the
//   coin store's NormalCoin (ScoreUpdater); UpdateCurrentScoreOnLoad, which pays R at once
//   (IncreaseCoin(1)) and refreshes the first CurrencySlot found; then the coin store's TotalText
//   shows the new balance (DisplayTotalCoin).
// - LoadPgBoard: hides the key bar; with 3 or more keys opens the progress board under
//   UiManager's canvasOverlay640.
// - NextCallBack (the meter's next button): IncreaseLevelCount; asks for an interstitial; hides
//   the object of the first CanvasGroup below the screen; then, while "current_scene" is below the
//   remote start level ("UnlockWithPercentageStartLevel"), LevelLoad at once, else the unlock
//   panel is opened through openUnlockPanel with LevelLoad as its completion.
// - MultiplyCoins: asks the rewarded flow (source "DefaultAdSource"); its answer (frames later,
//   when the ad closes; dropped if the screen is gone by then) goes to OnRewardedAdClosed. One
//   request per screen: a second tap while it waits, or after the level loads, does nothing.
//   OnRewardedAdClosed hides NextButton and RewardAdBtn (no second claim) and raises the
//   level count; earned: after 0.1 s IncreaseCoin(multiplyValue), DisplayTotalCoin, LevelLoad;
//   not earned: the coin store's SetTotalScore (R once more), DisplayTotalCoin, LevelLoad.
//   Payouts: R on open; R + m*R after an earned video; 2R after an unearned one. Each payout
//   saturates at INT_MAX (a clipped payout is logged in one line), and so does the balance.
// - LevelLoad: kills all tweens, then by gs::NextSceneAfterRunnerWin("current_scene_text"):
//   boss fight, transform runner, or the next runner level (GameManager::NextLevelLoad when a
//   runner level manager exists, else the scene rule's own step). Once per screen.
// - Trace (kind "game"): "level_end" with the template, reward R, multiplier (1 on the next
//   path), payout (the whole amount this screen paid) and next (the scene step), when LevelLoad
//   runs.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/runner/scene_rule.h"

namespace Gorgostomp {

class LevelCompleteUi : public eng::MonoBehaviour {
 public:
  // How the unlock panel is opened at the end of a level: given the completion, it shows the
  // panel and calls the completion when the panel closes. Set by the scene builder to the HUD's
  // OpenPanelGameEndUnlockItem; unset, the level loads at once (logged).
  std::function<void(std::function<void()>)> openUnlockPanel;

  eng::Ref<eng::Text> _currencyText;
  eng::Ref<eng::Button> NextButton;
  eng::Ref<eng::Button> RewardAdBtn;
  int multiplyValue = 2;

  void Start() override;
  void OnDestroy() override;

  void EnableGameObject();
  void LoadPgBoard();
  void UpdateCurrentScoreOnLoad();
  void NextCallBack();
  void LevelLoad();
  static void IncreaseLevelCount();
  static void LoadInterstitialAd(bool showinterstatial);
  void MultiplyCoins();
  void OnRewardedAdClosed(bool rewarded);
  eng::Routine GoToNextRewardAd();
  void IncreaseCoin(int multiplyValue);

  // What the screen has done (read by the bot, the trace and tests).
  int paid() const { return paid_; }
  bool loaded() const { return loaded_; }
  gs::SceneStep step() const { return step_; }

 private:
  static int Reward();

  int paid_ = 0;
  int multiplierUsed_ = 1;
  bool loaded_ = false;
  bool adRequested_ = false;
  gs::SceneStep step_ = gs::SceneStep::NextRunnerLevel;
};

}  // namespace Gorgostomp
