/*
 * Runs the swap run's score from the first gem to the exit from the scene. Points gather in
 * RewardValue, CurrentScoreUpdater replaces them with the boss's multiply when the score screen
 * opens, and Update then animates the labels. The button handlers turn that value into a payout, a
 * stored level and a scene load. Two latches hold this together: paid_ lets one payout through,
 * and left_ lets one exit through, so handlers test or set them before touching progress.
 */
#include "game/swap/ui.h"

#include <algorithm>
#include <string>

#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/progress.h"
#include "game/runner/market/swipe_menu.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"
#include "game/swap/boss.h"
#include "game/swap/gm.h"

namespace dino_swap {

namespace {

void Show(const eng::Ref<eng::Text>& label, int value) {
  if (label) label->text = std::to_string(value);
}

// Without a GM the count is 0, which makes NextLevelNumber answer 2 for levels from 0 up.
int TemplateCount() {
  GM* gm = GM::Current();
  return gm ? static_cast<int>(gm->LevelPrefabs.size()) : 0;
}

}  // namespace

// With 5 templates, level 3 leads to 4, while level 4 would reach 5 and so goes to 2; the wrap
// skips levels 0 and 1.
int UI::NextLevelNumber(int level, int templateCount) {
  const int next = level + 1;
  return next >= templateCount ? 2 : next;
}

void UI::OnEnable() {
  TotalCoinsCount = gs::progress::TotalCoinsCount();
  Show(totalText, GetTotalScore());
}

void UI::Start() {
  Singleton::Start();
  currentScene = eng::SceneManager::GetActiveScene().name;
  if (NextButton) NextButton->onClick.AddListener(this, &UI::NextPressed);
  if (RewardAdBtn) RewardAdBtn->onClick.AddListener(this, &UI::MultiplyPressed);
  if (btnMarket) btnMarket->onClick.AddListener(this, &UI::MarketCallBack);
  if (btnHome) btnHome->onClick.AddListener(this, &UI::HomePressed);
  if (btnCross) btnCross->onClick.AddListener(this, &UI::CrossCallBack);
  currentLevel = gs::progress::SwapLevel();
  currentLevelText = currentLevel;
  if (LevelText) LevelText->text = "LEVEL " + std::to_string(currentLevelText + 1);
}

int UI::GetTotalScore() const { return gs::progress::Balance(); }

// The doubled value is recomputed on each call, so it stays in step: gems of 3 and 2 give 5 and
// 10. CurrentScoreUpdater later overwrites both.
void UI::IncreasePoints(int count) {
  RewardValue += count;
  Show(PointText, RewardValue);
  Show(NormalCoin, RewardValue);
  Show(HudPointText, RewardValue);
  RewardMultiplyValue = 2 * RewardValue;
  currentLevel = gs::progress::SwapLevel();
  currentLevelText = currentLevel;
}

// Needs the boss's final multiply and TileCount, since both are read once here; without a boss the
// reward is 0. A multiply of 5 gives targets of 5 and 10. Setting countStep_ to 0 is what starts
// Update counting.
void UI::CurrentScoreUpdater() {
  const int balance = GetTotalScore();
  Show(NormalCoin, 0);
  Show(PointText, balance);
  Boss* boss = Boss::Find();
  RewardValue = boss ? boss->multiply : 0;
  if (BonusText) {
    const int walls = boss ? boss->TileCount : 0;
    BonusText->text = std::to_string(walls) + (walls == 1 ? " WALL" : " WALLS") + " BROKEN";
  }
  rewardValueTween = 0;
  rewardMultiplyValueTween = 0;
  totalCoinTween = balance + rewardValueTween;
  RewardMultiplyValue = 2 * RewardValue;
  countStep_ = 0;
  countTime_ = 0.0f;
  countFrom_ = totalCoinTween;
  UpdateText();
}

void UI::UpdateText() {
  Show(PointText, totalCoinTween);
  Show(NormalCoin, rewardValueTween);
  Show(Multiplied, rewardMultiplyValueTween);
}

// The score screen counts its three values one after another, a second each.
void UI::Update() {
  // -1 means idle or stopped by an exit, 3 means all three counts are finished.
  if (countStep_ < 0 || countStep_ > 2) return;
  countTime_ += eng::Time::deltaTime;
  const float t = std::min(countTime_, 1.0f);
  // Adding 0.5 before the cast rounds a rising count to the nearest whole: 0 to 7 at t = 0.5 gives
  // 4. At t = 1 the target is hit exactly.
  auto lerp = [t](int from, int to) { return from + static_cast<int>((to - from) * t + 0.5f); };
  if (countStep_ == 0) totalCoinTween = lerp(countFrom_, GetTotalScore());
  if (countStep_ == 1) rewardValueTween = lerp(0, RewardValue);
  if (countStep_ == 2) rewardMultiplyValueTween = lerp(0, RewardMultiplyValue);
  UpdateText();
  // Time past the full second is dropped, so each count starts from zero.
  if (countTime_ >= 1.0f) {
    ++countStep_;
    countTime_ = 0.0f;
    countFrom_ = totalCoinTween;
  }
}

// The latch is set before any balance changes, so whichever amount arrives first, plain or
// doubled, is the only one paid and the only one logged.
void UI::Pay(int coins) {
  if (paid_) return;
  paid_ = true;
  const int before = GetTotalScore();
  gs::progress::SetTotalCoinsCount(before + coins + TotalCoinsCount);
  Gorgostomp::StorageManager::AddTotalCoin(coins, "swap");
  TotalCoinsCount = gs::progress::TotalCoinsCount();
  Show(totalText, GetTotalScore());
  Boss* boss = Boss::Find();
  eng::GameEvent("swap_end")
      .Int("walls", boss ? boss->TileCount : 0)
      .Int("multiply", boss ? boss->multiply : 0)
      .Int("reward", coins)
      .Emit();
}

void UI::SetTotalScore() { Pay(RewardValue); }

// Works from the cached currentLevel rather than re-reading progress, so calling it twice in a run
// stores the same number.
void UI::StoreNextLevel() {
  gs::progress::SetSwapLevel(NextLevelNumber(currentLevel, TemplateCount()));
}

// Returns true to the first caller only; that caller must then load a scene, because every later
// exit press is refused. Stopping the count-up here keeps Update from rewriting labels during the
// exit.
bool UI::Leave() {
  if (left_) return false;
  left_ = true;
  eng::DOTween::KillAll();
  countStep_ = -1;
  return true;
}

void UI::NextPressed() {
  if (!Leave()) return;
  SetTotalScore();
  StoreNextLevel();
  eng::SceneManager::LoadScene(gs::kSwapScene);
}

// Doesn't take the left_ latch, so NEXT and the other exits still work while the answer is
// pending; leaving that way makes the answer void.
void UI::MultiplyPressed() {
  if (left_ || asked_ || paid_) return;
  asked_ = true;
  // The answer comes through a callback that may outlive this screen, so it holds a Ref and tests
  // it before calling.
  eng::Ref<UI> self(this);
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool rewarded) {
        if (self) self->OnRewardedAdClosed(rewarded);
      },
      "SwapMultiply");
}

void UI::OnRewardedAdClosed(bool rewarded) {
  if (answered_ || left_ || paid_) return;
  answered_ = true;
  if (NextButton) NextButton->gameObject()->SetActive(false);
  if (RewardAdBtn) RewardAdBtn->gameObject()->SetActive(false);
  if (!rewarded) {
    // left_ must still be false here, or NextPressed would return without paying or loading.
    NextPressed();
    return;
  }
  TotalScoreUpdater();
  // Closes the other exits during the 0.1 s wait before the load, so a HOME or MARKET press can't
  // start a second one.
  left_ = true;
  countStep_ = -1;
  Pay(RewardMultiplyValue);
  Show(PointText, RewardMultiplyValue);
  StoreNextLevel();
  Invoke([] { eng::SceneManager::LoadScene(gs::kSwapScene); }, 0.1f);
}

void UI::MarketCallBack() {
  if (!Leave()) return;
  // The market's BACK comes back here.
  Gorgostomp::SwipeMenu::returnScene = gs::kSwapScene;
  eng::SceneManager::LoadScene(gs::kMarketScene);
}

void UI::HomePressed() { LevelCompleteCrossCallBack(); }

// Pays but doesn't store a next level, so the same swap level is still current on return.
void UI::LevelCompleteCrossCallBack() {
  if (!Leave()) return;
  SetTotalScore();
  eng::SceneManager::LoadScene(gs::kRunnerScene);
}

void UI::CrossCallBack() {
  if (Leave()) eng::SceneManager::LoadScene(gs::kRunnerScene);
}

void UI::NextCallBack(bool /*success*/) {
  if (Leave()) eng::SceneManager::LoadScene(gs::kSwapScene);
}

void UI::TotalScoreUpdater() { TotalScore = std::max(TotalScore, RewardMultiplyValue); }

}  // namespace dino_swap
