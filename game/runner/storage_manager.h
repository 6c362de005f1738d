// game/runner: Gorgostomp::StorageManager, the coins of the run and the stored coin balance.
//
// Contract
// - A single instance (Singleton::Singleton). RewardValue, the coins collected in this run,
//   starts at 0 with each manager; the balance is the int pref "LifeTimeScore" (default 0).
// - GetTotalCoin / SaveTotalCoin / AddTotalCoin (static) read, write and add to the balance;
//   AddTotalCoin raises onCoinAdded afterwards, even for 0. Both write through SaveTotalCoin,
//   which traces "coins" {delta, balance, reason} (coin_store_body.h). Every addition here saturates
//   (gs::progress::SaturatingAdd): a sum beyond INT_MAX keeps INT_MAX, one below 0 keeps 0, and
//   the clipped amount is logged in one line.
// - IncreasePoints(count): currentLevel = "current_scene", currentLevelText =
//   "current_scene_text"; RewardValue += count; PointText shows RewardValue.
// - ScoreUpdater: NormalCoin shows RewardValue. DisplayTotalCoin: TotalScore = the balance,
//   shown in TotalText. SetTotalScore banks the run without the ad multiplier: with b the
//   balance, "TotalCoinsCount" = TotalCoinsCount + b + RewardValue, then the balance becomes
//   b + RewardValue.
// - PointText, NormalCoin and TotalText are the run HUD's labels (set by the scene builder or
//   the HUD manager); an absent label is skipped.
// - Debug helper: with the setting debug_keys on (read at Start), pressing Space sets the
//   balance to 10000.
// - Main thread only.
#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/runner/coin_store_body.h"

namespace Gorgostomp {

class StorageManager : public CoinStoreBody<StorageManager> {
 public:
  static inline constinit eng::Event onCoinAdded;

  // TotalCoinsCount, RewardValue, TotalScore, currentLevel, currentLevelText, PointText,
  // NormalCoin, TotalText, GetTotalCoin, SaveTotalCoin, ScoreUpdater and SetTotalScore come from
  // CoinStoreBody.
  // `reason` names what moved the coins in the trace ("level", "chest", "skin", ...).
  static void AddTotalCoin(int amount, const char* reason = "add");

  void IncreasePoints(int count);
  void DisplayTotalCoin();

  void Start() override;
  void Update() override;

 private:
  bool debugKeys_ = false;
};

}  // namespace Gorgostomp
