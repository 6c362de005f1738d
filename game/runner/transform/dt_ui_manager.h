// game/runner/transform: Gorgostomp::DTUiManager, the HUD manager of the transform scenes (single
// instance).
//
// Contract
// - Holds the same panel, bar and text references as UiManager (set by the scene builder; an
//   absent one is skipped), plus the tap-power gauge (Timer, timerInitvalue) driven by the
//   transform player and the level-complete screen's NextButton and RewardAdBtn.
// - Start: binds btnDino_defense to Dino_defese_Btn (loads "Dino_defense" with a "game" line
//   defence_open {from:"transform"}); shows the coin total in scoreText; runs the
//   single-instance start step; reads currentLevel = "current_scene_number" and
//   currentLevelText = "current_scene_text" (default 0) and shows "Level <text + 1>" in LevelText.
// - The shared references and FadeDelayRoutine, Blink, EnableTextRoutine come from HudHolder
//   (game/ui/hud_holder.h), as for UiManager; EnableHaptics/DisableHaptics swap the two icons,
//   write HapticsAllowed and turn HapticController on / off, storing the choice; Start shows the
//   stored choice.
// - Level end. N = hooks.templateCount() (the transform level manager's template count).
//   Advancing the template index stores "current_scene_number" = currentLevel + 1, or the wrap
//   value when currentLevel + 1 >= N. Choosing the scene loads "Boss" when
//   "current_scene_text" + 1 is a multiple of 4, else "Gorgostomp".
//   * IncreaseLevelCount: "current_scene_no_text" += 1, "current_scene_text" += 1.
//   * Next: kill all tweens, choose the scene.
//   * NextCallBack: shows UnlockPanel, hides CompleteUI.
//   * NextBtnInterstitial: kill tweens, IncreaseLevelCount, advance (wrap 0), ask for an
//     interstitial (nothing waits for it), choose the scene.
//   * LoadSelectionMenu: kill tweens, advance (wrap 0), IncreaseLevelCount, choose the scene, then
//     the coin store's SetTotalScore (the write after the load request still happens: the scene
//     changes at the end of the frame).
//   * MultiplyCoins: asks for a rewarded video with source "DefaultAdSource"; its answer (frames
//     later, when the ad closes; dropped if the HUD is gone by then) goes to OnRewardedAdClosed.
//     One request per HUD: a second call while it waits, or after the level end, does nothing.
//   * OnRewardedAdClosed(rewarded): hides NextButton and RewardAdBtn. Earned: starts
//     GoToNextRewardAd. Not earned: SetTotalScore (base reward once more), GetTotalScore, advance
//     (wrap 2), IncreaseLevelCount, Next.
//   * GoToNextRewardAd: waits 0.1 s, adds R * multiplyValue (saturating) to "LifeTimeScore" (R =
//     hooks.runReward()), GetTotalScore, advance (wrap 2), IncreaseLevelCount, Next.
// - Interstitials go to Morvik::MobileAdsManager, rewarded videos to Morvik::AdViewer. The
//   transform level manager and coin store are reached through `hooks`, wired by the scene
//   builder. Unset hooks fall back: one template, a reward of 0, SetTotalScore adds R to
//   "LifeTimeScore", GetTotalScore writes "LifeTimeScore" into TotalText, no template id, and
//   nothing paid when the screen opened.
// - Trace (kind "game"): "level_end" {template (hooks.templateId), reward R, multiplier (the
//   spin meter's multiplyValue on the earned video path, else 1), payout (hooks.paidOnOpen, what
//   the end screen paid when it opened, plus what the path adds: 0 after the interstitial, R
//   after the unlock panel or an unearned video, R * multiplyValue after an earned one), next
//   (gs::StepName of the step chosen)}, written once per HUD, right before the scene load.
#pragma once

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/ui/hud_holder.h"

namespace Gorgostomp {

struct DTUiHooks {
  std::function<int()> templateCount;
  std::function<int()> runReward;
  std::function<void()> setTotalScore;
  std::function<void()> getTotalScore;
  std::function<std::string()> templateId;
  std::function<int()> paidOnOpen;
};

class DTUiManager : public HudHolder<DTUiManager> {
 public:
  eng::Ref<eng::Image> Timer;
  float timerInitvalue = 0.0f;
  // Kept for the scene data; no code reads them.
  eng::Ref<eng::Button> NextBtn;
  eng::Ref<eng::Button> btnNext;
  eng::Ref<eng::GameObject> Brutality;
  eng::Ref<eng::GameObject> fillbarTimer;

  int currentLevel = 0;
  bool HapticsAllowed = true;
  int RewardMultiplyValue = 0;

  DTUiHooks hooks;

  void Start() override;

  void Dino_defese_Btn();
  void EnableHaptics();
  void DisableHaptics();

  void IncreaseLevelCount();
  void Next();
  void NextCallBack();
  void NextBtnInterstitial();
  void LoadSelectionMenu();
  void MultiplyCoins();
  void OnRewardedAdClosed(bool rewarded);

  eng::Routine GoToNextRewardAd();

 private:
  void AdvanceTemplate(int wrapValue);
  // Traces the level end (once) with what this path paid, then loads the next scene.
  void ChooseScene(int multiplier, int added);
  int Reward() const;
  bool traced_ = false;
  bool adRequested_ = false;
  void SetTotalScore();
  void GetTotalScore();
};

}  // namespace Gorgostomp
