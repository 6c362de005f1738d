/*
 * Pays the run's coins when the level ends and then leads to the next scene. EnableGameObject pays
 * the base reward at once; after that the player takes either NextCallBack or MultiplyCoins, whose
 * ad answer arrives in OnRewardedAdClosed. Both paths raise the win count before they reach
 * LevelLoad, which picks the step from the stored count. paid_ gathers what the screen has paid,
 * and loaded_ lets only one load through.
 */
#include "game/runner/screens/level_complete.h"

#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/progress.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/storage_manager.h"
#include "game/services/tag_manager.h"
#include "game/ui/key_manager_ui.h"
#include "game/ui/pg_board.h"

namespace Gorgostomp {

namespace {
constexpr int kKeysForBoard = 3;
constexpr float kRewardDelay = 0.1f;
}  // namespace

int LevelCompleteUi::Reward() {
  return StorageManager::IsInstanceNull() ? 0 : StorageManager::Instance()->RewardValue;
}

void LevelCompleteUi::Start() {
  gameObject()->SetActive(false);
  // Subscribed while hidden: the level-end event is what shows the screen again.
  GameManager::OnLevelEndEvent.Add(this, &LevelCompleteUi::EnableGameObject);
}

void LevelCompleteUi::OnDestroy() {
  GameManager::OnLevelEndEvent.Remove(this, &LevelCompleteUi::EnableGameObject);
}

void LevelCompleteUi::EnableGameObject() {
  LoadPgBoard();
  gameObject()->SetActive(true);
  if (_currencyText) _currencyText->text = std::to_string(Reward());
  StorageManager* store = StorageManager::IsInstanceNull() ? nullptr : StorageManager::Instance();
  // The store is updated before the payout, and its total is displayed after it, so the total
  // includes the reward.
  if (store) store->ScoreUpdater();
  UpdateCurrentScoreOnLoad();
  if (store) store->DisplayTotalCoin();
}

void LevelCompleteUi::LoadPgBoard() {
  if (KeyManagerUI::Instance) KeyManagerUI::Instance->KeyBarSetActive(false);
  if (PGBoard::getUnlockedKeysAmount() >= kKeysForBoard) {
    UiManager* hud = UiManager::IsInstanceNull() ? nullptr : UiManager::Instance();
    eng::GameObject* parent = hud ? hud->canvasOverlay640.get() : nullptr;
    PgBoardLoader::instance().OpenPgBoard(parent);
  }
}

void LevelCompleteUi::UpdateCurrentScoreOnLoad() {
  IncreaseCoin(1);
  if (auto* slot = eng::FindObjectOfType<CurrencySlot>()) slot->TotalCurrency();
}

void LevelCompleteUi::IncreaseCoin(int k) {
  // Pays k times the reward on top of earlier payouts. With a reward of 50, opening pays 50 and a
  // later k = 5 adds 250, so paid_ ends at 300.
  const int amount = gs::progress::SaturatingMultiply(k, Reward(), "level payout");
  paid_ = gs::progress::SaturatingAdd(paid_, amount);
  StorageManager::AddTotalCoin(amount, "level");
}

void LevelCompleteUi::IncreaseLevelCount() {
  gs::progress::CountRunnerWin();
}

void LevelCompleteUi::LoadInterstitialAd(bool showinterstatial) {
  if (showinterstatial) Morvik::MobileAdsManager::Instance()->ShowInterstitial();
}

void LevelCompleteUi::NextCallBack() {
  if (loaded_) return;
  IncreaseLevelCount();
  LoadInterstitialAd(true);
  for (int i = 0; i < transform()->childCount(); ++i) {
    auto* group =
        transform()->GetChild(i)->gameObject()->GetComponentInChildren<eng::CanvasGroup>(true);
    // The search includes inactive objects and stops at the first group found, so later ones stay
    // as they are.
    if (group) {
      group->gameObject()->SetActive(false);
      break;
    }
  }
  if (GameManager::GetCurrentLevel() < TagManager::IsUnlockWithPercentageStartLevel()) {
    LevelLoad();
    return;
  }
  if (!openUnlockPanel) {
    eng::Log::Warn("LevelCompleteUi: no unlock panel is wired; loading the next level");
    LevelLoad();
    return;
  }
  // The panel may close after this screen is destroyed; the Ref turns that completion into a
  // no-op.
  eng::Ref<LevelCompleteUi> self(this);
  openUnlockPanel([self] {
    if (self) self->LevelLoad();
  });
}

void LevelCompleteUi::MultiplyCoins() {
  // adRequested_ is not cleared again, so one screen makes one request whatever the answer.
  if (adRequested_ || loaded_) return;
  adRequested_ = true;
  // Kept for the trace; an unearned video sets it back to 1.
  multiplierUsed_ = multiplyValue;
  eng::Ref<LevelCompleteUi> self(this);
  // The answer comes from the ad's close, frames later; the screen may be gone by then.
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool rewarded) {
        if (self) self->OnRewardedAdClosed(rewarded);
      },
      "DefaultAdSource");
}

void LevelCompleteUi::OnRewardedAdClosed(bool rewarded) {
  if (NextButton) NextButton->gameObject()->SetActive(false);
  if (RewardAdBtn) RewardAdBtn->gameObject()->SetActive(false);
  IncreaseLevelCount();
  if (rewarded) {
    StartCoroutine(GoToNextRewardAd());
    return;
  }
  multiplierUsed_ = 1;
  // SetTotalScore pays outside IncreaseCoin, so paid_ is raised by hand. A reward of 50 ends at
  // 100 here.
  paid_ = gs::progress::SaturatingAdd(paid_, Reward());
  if (StorageManager* store = StorageManager::Instance()) {
    store->SetTotalScore();
    store->DisplayTotalCoin();
  }
  LevelLoad();
}

eng::Routine LevelCompleteUi::GoToNextRewardAd() {
  // Taken before the wait, because this may be destroyed during it; after resuming, members are
  // reached only through self.
  eng::Ref<LevelCompleteUi> self(this);
  co_await eng::Wait(kRewardDelay);
  if (!self) co_return;
  self->IncreaseCoin(self->multiplyValue);
  if (StorageManager* store = StorageManager::Instance()) store->DisplayTotalCoin();
  self->LevelLoad();
}

void LevelCompleteUi::LevelLoad() {
  if (loaded_) return;
  // Set before anything else runs, so a repeated or nested call returns at the guard.
  loaded_ = true;
  eng::DOTween::KillAll();
  // Reads the count after the win was added; calling LevelLoad without IncreaseLevelCount would
  // judge the old count.
  step_ = gs::NextSceneAfterRunnerWin(gs::progress::CurrentSceneText());
  eng::GameEvent("level_end")
      .Str("template", GameManager::Instance ? GameManager::Instance->currentLevelId() : "")
      .Int("reward", Reward())
      .Int("multiplier", multiplierUsed_)
      .Int("payout", paid_)
      .Str("next", gs::StepName(step_))
      .Emit();
  // The manager handles its own move to the next level; ApplySceneStep covers the other steps and
  // a missing manager.
  if (step_ == gs::SceneStep::NextRunnerLevel && GameManager::Instance) {
    GameManager::Instance->NextLevelLoad();
    return;
  }
  gs::ApplySceneStep(step_);
}

}  // namespace Gorgostomp
