// game/runner: CoinStoreBody<Self>, the coin arithmetic both coin stores share (the runner's
// StorageManager and the transform runner's DTStorageManager), each its own single instance.
//
// Contract
// - RewardValue, the coins of this run, starts at 0; the balance is "LifeTimeScore" (through
//   gs::progress). GetTotalCoin / SaveTotalCoin (static) read and write the balance.
// - SaveTotalCoin is the one place the game writes the balance: each write traces the game
//   event "coins" {delta (the balance written minus the one before), balance (written), reason
//   (what moved the coins, e.g. "level", "chest", "skin", "card", "ad_reward")}, even for a
//   delta of 0.
// - AddRunCoins(count): RewardValue += count (saturating, logged when clipped); PointText shows
//   RewardValue. ScoreUpdater: NormalCoin shows RewardValue. ShowBalance: TotalScore = the
//   balance, shown in TotalText.
// - SetTotalScore banks the run without the ad multiplier: with b the balance,
//   "TotalCoinsCount" = TotalCoinsCount + b + RewardValue, then the balance becomes
//   b + RewardValue (each sum saturating).
// - An absent label is skipped. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/trace.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/core/progress.h"
#include "game/core/singleton.h"

namespace Gorgostomp {

template <class Self>
class CoinStoreBody : public ::Singleton::Singleton<Self> {
 public:
  int TotalCoinsCount = 0;
  int RewardValue = 0;
  int TotalScore = 0;
  int currentLevel = 0;
  int currentLevelText = 0;

  eng::Ref<eng::Text> PointText;
  eng::Ref<eng::Text> NormalCoin;
  eng::Ref<eng::Text> TotalText;

  static int GetTotalCoin() { return gs::progress::Balance(); }
  static void SaveTotalCoin(int amount, const char* reason = "set") {
    const int before = gs::progress::Balance();
    gs::progress::SetBalance(amount);
    eng::GameEvent("coins")
        .Int("delta", static_cast<int64_t>(amount) - before)
        .Int("balance", amount)
        .Str("reason", reason)
        .Emit();
  }

  void ScoreUpdater() { Show(NormalCoin, RewardValue); }

  void SetTotalScore(const char* reason = "level") {
    const int balance = GetTotalCoin();
    using gs::progress::SaturatingAdd;
    gs::progress::SetTotalCoinsCount(
        SaturatingAdd(SaturatingAdd(TotalCoinsCount, balance, "TotalCoinsCount"), RewardValue,
                      "TotalCoinsCount"));
    SaveTotalCoin(SaturatingAdd(balance, RewardValue, "coin balance"), reason);
  }

 protected:
  void AddRunCoins(int count) {
    RewardValue = gs::progress::SaturatingAdd(RewardValue, count, "run coins");
    Show(PointText, RewardValue);
  }

  void ShowBalance() {
    TotalScore = GetTotalCoin();
    Show(TotalText, TotalScore);
  }

  static void Show(const eng::Ref<eng::Text>& label, int value) {
    if (eng::Text* text = label.get()) text->text = std::to_string(value);
  }
};

}  // namespace Gorgostomp
