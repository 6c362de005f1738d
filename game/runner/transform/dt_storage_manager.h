// game/runner/transform: Gorgostomp::DTStorageManager, the coins of a transform run.
//
// Contract
// - A single instance (Singleton::Singleton). RewardValue, the coins of this run, starts at 0;
//   the balance is "LifeTimeScore" (shared with the runner's StorageManager, through
//   gs::progress).
// - GetTotalCoin / SaveTotalCoin read and write the balance. IncreasePoints(count):
//   currentLevel = "current_scene_number", currentLevelText = "current_scene_no_text";
//   RewardValue += count (saturating); PointText shows RewardValue. ScoreUpdater: NormalCoin
//   shows RewardValue. SetTotalScore: as StorageManager's (the balance + RewardValue, and
//   "TotalCoinsCount" updated). GetTotalScore: TotalText shows the balance. No add-and-notify
//   and no keyboard shortcut.
// - The labels are the transform HUD's (set by the scene builder); an absent one is skipped.
#pragma once

#include "game/runner/coin_store_body.h"

namespace Gorgostomp {

class DTStorageManager : public CoinStoreBody<DTStorageManager> {
 public:
  // TotalCoinsCount, RewardValue, TotalScore, currentLevel, currentLevelText, PointText,
  // NormalCoin, TotalText, GetTotalCoin, SaveTotalCoin, ScoreUpdater and SetTotalScore come from
  // CoinStoreBody (game/runner/coin_store_body.h).

  void IncreasePoints(int count);
  void GetTotalScore();
};

}  // namespace Gorgostomp
