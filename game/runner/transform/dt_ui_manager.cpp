/*
 * Ends a transform level: pays coins, counts the win, moves the template index on and loads the
 * next scene. The exits by button, unlock panel and rewarded video differ in what they pay and
 * where the index wraps, but all finish in ChooseScene. The win has to be counted before that
 * call, which picks the scene from the stored count. Level data and coin handling come through
 * hooks, each with a fallback when unset.
 */
#include "game/runner/transform/dt_ui_manager.h"

#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"
#include "game/services/haptic_controller.h"

namespace Gorgostomp {

void DTUiManager::Start() {
  if (btnDino_defense) btnDino_defense->onClick.AddListener(this, &DTUiManager::Dino_defese_Btn);
  if (scoreText) scoreText->text = std::to_string(StorageManager::GetTotalCoin());
  ::Singleton::Singleton<DTUiManager>::Start();

  currentLevel = gs::progress::CurrentSceneNumber();
  currentLevelText = gs::progress::CurrentSceneText();
  // The stored count starts at 0, so a first-time player sees "Level 1".
  if (LevelText) LevelText->text = "Level " + std::to_string(currentLevelText + 1);
  HapticsAllowed = Morvik::HapticController::LoadChoice();
  ShowHapticsIcons(HapticsAllowed);
}

void DTUiManager::Dino_defese_Btn() {
  eng::GameEvent("defence_open").Str("from", "transform").Emit();
  eng::SceneManager::LoadScene("Dino_defense");
}

void DTUiManager::EnableHaptics() {
  ShowHapticsIcons(true);
  HapticsAllowed = true;
  Morvik::HapticController::SetEnabled(true);
}

void DTUiManager::DisableHaptics() {
  ShowHapticsIcons(false);
  HapticsAllowed = false;
  Morvik::HapticController::SetEnabled(false);
}

void DTUiManager::IncreaseLevelCount() {
  gs::progress::CountTransformWin();
}

void DTUiManager::AdvanceTemplate(int wrapValue) {
  // With 5 templates and currentLevel 4, the next index 5 reaches the count, so wrapValue is
  // stored instead. currentLevel is the value read in Start, so a repeated call does not advance
  // further.
  const int count = hooks.templateCount ? hooks.templateCount() : 1;
  gs::progress::AdvanceTransformLevel(currentLevel, count, wrapValue);
}

int DTUiManager::Reward() const {
  return hooks.runReward ? hooks.runReward() : 0;
}

void DTUiManager::ChooseScene(int multiplier, int added) {
  // A stored count of 3 gives 3 + 1 = 4, a multiple of 4, and so leads to the boss scene.
  const gs::SceneStep step = gs::NextSceneAfterTransformWin(gs::progress::CurrentSceneText());
  // Only the trace is limited to one; the scene step below is applied on every call.
  if (!traced_) {
    traced_ = true;
    const int opened = hooks.paidOnOpen ? hooks.paidOnOpen() : 0;
    eng::GameEvent("level_end")
        .Str("template", hooks.templateId ? hooks.templateId() : "")
        .Int("reward", Reward())
        .Int("multiplier", multiplier)
        .Int("payout", gs::progress::SaturatingAdd(opened, added))
        .Str("next", gs::StepName(step))
        .Emit();
  }
  gs::ApplySceneStep(step);
}

void DTUiManager::SetTotalScore() {
  if (hooks.setTotalScore) {
    hooks.setTotalScore();
    return;
  }
  // Without a coin-store hook, the run's reward goes straight to the lifetime balance.
  StorageManager::AddTotalCoin(Reward(), "level");
}

void DTUiManager::GetTotalScore() {
  if (hooks.getTotalScore) {
    hooks.getTotalScore();
    return;
  }
  if (TotalText) TotalText->text = std::to_string(StorageManager::GetTotalCoin());
}

void DTUiManager::Next() {
  eng::DOTween::KillAll();
  // Next ends the video paths; on its own it adds nothing.
  ChooseScene(1, 0);
}

void DTUiManager::NextCallBack() {
  SetActive(UnlockPanel, true);
  SetActive(CompleteUI, false);
}

void DTUiManager::NextBtnInterstitial() {
  eng::DOTween::KillAll();
  IncreaseLevelCount();
  AdvanceTemplate(0);
  Morvik::MobileAdsManager::Instance()->ShowInterstitial();
  ChooseScene(1, 0);
}

void DTUiManager::LoadSelectionMenu() {
  eng::DOTween::KillAll();
  AdvanceTemplate(0);
  IncreaseLevelCount();
  // The coin store pays R once more right after the load request (below).
  ChooseScene(1, Reward());
  SetTotalScore();
}

void DTUiManager::MultiplyCoins() {
  // Neither flag is cleared afterwards, so a video closed without a reward cannot be asked for
  // again on this HUD.
  if (adRequested_ || traced_) return;
  adRequested_ = true;
  eng::Ref<DTUiManager> self(this);
  // The answer comes from the ad's close, frames later; the screen may be gone by then.
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool rewarded) {
        if (self) self->OnRewardedAdClosed(rewarded);
      },
      "DefaultAdSource");
}

void DTUiManager::OnRewardedAdClosed(bool rewarded) {
  SetActive(NextButton, false);
  SetActive(RewardAdBtn, false);
  if (rewarded) {
    StartCoroutine(GoToNextRewardAd());
    return;
  }
  SetTotalScore();
  GetTotalScore();
  // Both video outcomes wrap to template 2, where the other exits wrap to 0.
  AdvanceTemplate(2);
  IncreaseLevelCount();
  eng::DOTween::KillAll();
  ChooseScene(1, Reward());
}

eng::Routine DTUiManager::GoToNextRewardAd() {
  eng::Ref<DTUiManager> self(this);
  co_await eng::Wait(0.1f);
  // The HUD may be destroyed during the wait; nothing is then paid or advanced.
  if (!self) co_return;
  // A reward of 50 with a multiplier of 3 pays 150; an overflowing product is capped.
  const int amount =
      gs::progress::SaturatingMultiply(self->Reward(), self->multiplyValue, "level payout");
  // Paid directly because SetTotalScore takes no amount and its fallback would add just the plain
  // reward.
  StorageManager::AddTotalCoin(amount, "level");
  self->GetTotalScore();
  self->AdvanceTemplate(2);
  self->IncreaseLevelCount();
  eng::DOTween::KillAll();
  self->ChooseScene(self->multiplyValue, amount);
}

}  // namespace Gorgostomp
