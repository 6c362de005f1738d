#include "game/runner/transform/dt_storage_manager.h"

#include <string>

#include "game/core/progress.h"

namespace Gorgostomp {

namespace {
void Show(const eng::Ref<eng::Text>& label, int value) {
  if (eng::Text* text = label.get()) text->text = std::to_string(value);
}
}  // namespace

int DTStorageManager::GetTotalCoin() { return gs::progress::Balance(); }

void DTStorageManager::SaveTotalCoin(int amount) { gs::progress::SetBalance(amount); }

void DTStorageManager::IncreasePoints(int count) {
  currentLevel = gs::progress::CurrentSceneNumber();
  currentLevelText = gs::progress::CurrentSceneNoText();
  RewardValue = gs::progress::SaturatingAdd(RewardValue, count, "run coins");
  Show(PointText, RewardValue);
}

void DTStorageManager::ScoreUpdater() { Show(NormalCoin, RewardValue); }

void DTStorageManager::SetTotalScore() {
  const int balance = GetTotalCoin();
  using gs::progress::SaturatingAdd;
  gs::progress::SetTotalCoinsCount(SaturatingAdd(
      SaturatingAdd(TotalCoinsCount, balance, "TotalCoinsCount"), RewardValue, "TotalCoinsCount"));
  SaveTotalCoin(SaturatingAdd(balance, RewardValue, "coin balance"));
}

void DTStorageManager::GetTotalScore() {
  TotalScore = GetTotalCoin();
  Show(TotalText, TotalScore);
}

}  // namespace Gorgostomp
