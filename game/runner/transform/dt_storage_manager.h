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

#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"

namespace Gorgostomp {

class DTStorageManager : public Singleton::Singleton<DTStorageManager> {
 public:
  int TotalCoinsCount = 0;
  int RewardValue = 0;
  int TotalScore = 0;
  int currentLevel = 0;
  int currentLevelText = 0;

  eng::Ref<eng::Text> PointText;
  eng::Ref<eng::Text> NormalCoin;
  eng::Ref<eng::Text> TotalText;

  static int GetTotalCoin();
  static void SaveTotalCoin(int amount);

  void IncreasePoints(int count);
  void ScoreUpdater();
  void SetTotalScore();
  void GetTotalScore();
};

}  // namespace Gorgostomp
