/*
 * Shows the level's HUD, its end panels and the ways out of the scene. Two one-way latches guard
 * it: ended_ accepts the first win or fail, and left_ accepts the first exit.
 */
#include "game/defense/ui_manager_defence.h"

#include <string>

#include "engine/prefs/prefs.h"
#include "game/ads/interstitial_manager.h"
#include "game/core/progress.h"
#include "game/defense/difficulty.h"
#include "game/defense/game_manager_def.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"

namespace dino_defense {

void UiManagerDefence::Start() {
  Singleton::Start();
  ShowCoins();
  if (levelText) {
    // Levels are stored from 0, so a stored 0 reads "LEVEL 1".
    levelText->text = "LEVEL " + std::to_string(eng::PlayerPrefs::GetInt(kLevelKey, 0) + 1);
  }
}

void UiManagerDefence::ShowCoins() {
  if (coinText) coinText->text = std::to_string(gs::progress::Balance());
}

void UiManagerDefence::ShowWin() {
  if (ended_) return;
  // Set before the delay, not in the callback, so a second win or a fail arriving during that
  // second is refused.
  ended_ = true;
  handOff();
  eng::Ref<UiManagerDefence> self(this);
  Invoke([self] {
    if (!self) return;
    // Coins are added first, so ShowCoins and the event below read the new balance.
    Gorgostomp::StorageManager::AddTotalCoin(kWinCoins, "defence");
    self->ShowCoins();
    if (self->winPanel) self->winPanel->SetActive(true);
    eng::GameEvent("defence_end")
        .Str("result", "win")
        .Int("coins", kWinCoins)
        .Int("balance", gs::progress::Balance())
        .Emit();
  }, 1.0f);
}

void UiManagerDefence::ShowFail() {
  if (ended_) return;
  ended_ = true;
  handOff();
  eng::Ref<UiManagerDefence> self(this);
  Invoke([self] {
    if (!self) return;
    if (self->failPanel) self->failPanel->SetActive(true);
    eng::GameEvent("defence_end")
        .Str("result", "lose")
        .Int("coins", 0)
        .Int("balance", gs::progress::Balance())
        .Emit();
  }, 1.0f);
}

void UiManagerDefence::handOff() {
  if (tutorialHand) tutorialHand->SetActive(false);
}

bool UiManagerDefence::Leave() {
  if (left_) return false;
  left_ = true;
  return true;
}

void UiManagerDefence::home() {
  if (Leave()) eng::SceneManager::LoadScene(gs::kRunnerScene);
}

void UiManagerDefence::restart() {
  if (Leave()) eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

void UiManagerDefence::NextLevel() {
  if (!Leave()) return;
  // The next level is stored before the scene load is requested.
  if (GameManager_def* gm = GameManager_def::Current()) gm->setNextLevel();
  eng::SceneManager::LoadScene(gs::kRunnerScene);
}

void UiManagerDefence::MultiplyCoins() {
  // Only tests left_. Calling Leave() here would claim the exit and make NextLevel return early.
  if (left_) return;
  if (auto* ads = Morvik::MobileAdsManager::Instance()) ads->ShowInterstitial();
  NextLevel();
}

void UiManagerDefence::OnRewardedAdClosed(bool /*rewarded*/) { NextLevel(); }

}  // namespace dino_defense
