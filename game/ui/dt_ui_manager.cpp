/*
 * Runs the transform runner's HUD: level label, coin total, haptics toggle, short fight effects
 * and the ways out of a won level. The exits draw on shared steps that pay the run, count the win,
 * advance the template and apply the next scene step. Hooks can supply the reward, template count
 * and score handling, with defaults when unset. Code that resumes after a wait or an ad tests a
 * Ref first, because its object may be gone by then.
 */
#include "game/ui/dt_ui_manager.h"

#include "engine/tween/tween.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

namespace {
void SetActive(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}
}  // namespace

void DTUiManager::Start() {
  if (btnDino_defense) {
    eng::Ref<DTUiManager> self(this);
    btnDino_defense->onClick.AddListener([self] {
      if (self) self->Dino_defese_Btn();
    });
  }
  if (scoreText) scoreText->text = std::to_string(StorageManager::GetTotalCoin());
  ::Singleton::Singleton<DTUiManager>::Start();

  currentLevel = gs::progress::CurrentSceneNumber();
  currentLevelText = gs::progress::CurrentSceneText();
  // The stored number counts from 0, so a stored 0 reads "Level 1".
  if (LevelText) LevelText->text = "Level " + std::to_string(currentLevelText + 1);
}

void DTUiManager::Dino_defese_Btn() {
  eng::SceneManager::LoadScene("Dino_defense");
}

// Each toggle object offers the opposite action, so allowing haptics hides enable and shows
// disable.
void DTUiManager::EnableHaptics() {
  SetActive(enable, false);
  SetActive(disable, true);
  HapticsAllowed = true;
}

void DTUiManager::DisableHaptics() {
  SetActive(enable, true);
  SetActive(disable, false);
  HapticsAllowed = false;
}

void DTUiManager::IncreaseLevelCount() {
  gs::progress::CountTransformWin();
}

// Works from the currentLevel read in Start, with a count of 1 when no hook is bound. The button
// exits pass a wrapValue of 0, the rewarded-ad exits 2.
void DTUiManager::AdvanceTemplate(int wrapValue) {
  const int count = hooks.templateCount ? hooks.templateCount() : 1;
  gs::progress::AdvanceTransformLevel(currentLevel, count, wrapValue);
}

void DTUiManager::ChooseScene() {
  gs::ApplySceneStep(gs::NextSceneAfterTransformWin(gs::progress::CurrentSceneText()));
}

// A bound hook replaces the default payout entirely, so it has to add the coins itself.
void DTUiManager::SetTotalScore() {
  if (hooks.setTotalScore) {
    hooks.setTotalScore();
    return;
  }
  StorageManager::AddTotalCoin(hooks.runReward ? hooks.runReward() : 0);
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
  ChooseScene();
}

void DTUiManager::NextCallBack() {
  SetActive(UnlockPanel, true);
  SetActive(CompleteUI, false);
}

void DTUiManager::NextBtnInterstitial() {
  eng::DOTween::KillAll();
  IncreaseLevelCount();
  AdvanceTemplate(0);
  Morvik::MobileAdsManager::ShowInterstitial();
  ChooseScene();
}

void DTUiManager::LoadSelectionMenu() {
  eng::DOTween::KillAll();
  AdvanceTemplate(0);
  IncreaseLevelCount();
  ChooseScene();
  SetTotalScore();
}

void DTUiManager::MultiplyCoins() {
  eng::Ref<DTUiManager> self(this);
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo("DefaultAdSource", [self](bool rewarded) {
    if (self) self->OnRewardedAdClosed(rewarded);
  });
}

// Both buttons go first, so neither can be pressed again while the payout and scene change run.
// Without a reward the run is paid once at its plain value.
void DTUiManager::OnRewardedAdClosed(bool rewarded) {
  SetActive(NextButton, false);
  SetActive(RewardAdBtn, false);
  if (rewarded) {
    StartCoroutine(GoToNextRewardAd());
    return;
  }
  SetTotalScore();
  GetTotalScore();
  AdvanceTemplate(2);
  IncreaseLevelCount();
  Next();
}

eng::Routine DTUiManager::GoToNextRewardAd() {
  eng::Ref<DTUiManager> self(this);
  co_await eng::Wait(0.1f);
  if (!self) co_return;
  const int reward = self->hooks.runReward ? self->hooks.runReward() : 0;
  // Pays here instead of through SetTotalScore, which would add the unmultiplied reward: a run
  // worth 50 with multiplyValue 3 adds 150.
  StorageManager::AddTotalCoin(reward * self->multiplyValue);
  self->GetTotalScore();
  self->AdvanceTemplate(2);
  self->IncreaseLevelCount();
  self->Next();
}

eng::Routine DTUiManager::FadeDelayRoutine() {
  eng::Ref<DTUiManager> self(this);
  SetActive(FadeIn, true);
  co_await eng::Wait(0.9f);
  if (self) SetActive(self->FadeIn, false);
}

eng::Routine DTUiManager::Blink() {
  eng::Ref<eng::Image> image;
  // The bar image is the third child, so at least three must exist before GetChild(2).
  if (EnemyHealthBar && EnemyHealthBar->transform()->childCount() > 2) {
    image =
        eng::Ref<eng::Image>(EnemyHealthBar->transform()->GetChild(2)->GetComponent<eng::Image>());
  }
  if (!image) co_return;
  image->color = eng::Color::white();
  co_await eng::Wait(0.001f);
  if (image) image->color = eng::Color::red();
}

eng::Routine DTUiManager::EnableTextRoutine() {
  static constexpr const char* kPraise[] = {"WOW", "AWESOME", "NICE", "PERFECT"};
  DTUiManager* hud = Instance();
  if (!hud) co_return;
  eng::Ref<eng::Text> text = hud->PopUpText;
  if (!text) co_return;
  // The 4 is the length of kPraise and has to change with it.
  const int r = eng::Random::Range(0, 4);
  text->gameObject()->SetActive(true);
  text->text = kPraise[r];
  co_await eng::Wait(0.8f);
  if (text) text->gameObject()->SetActive(false);
}

}  // namespace Gorgostomp
