#include "game/runner/storage_manager.h"

#include <string>

#include "engine/input/input.h"
#include "game/core/progress.h"

namespace Gorgostomp {

namespace {

void Show(const eng::Ref<eng::Text>& label, int value) {
  if (eng::Text* text = label.get()) text->text = std::to_string(value);
}

}  // namespace

int StorageManager::GetTotalCoin() { return gs::progress::Balance(); }

void StorageManager::SaveTotalCoin(int amount) { gs::progress::SetBalance(amount); }

void StorageManager::AddTotalCoin(int amount) {
  gs::progress::SetBalance(gs::progress::SaturatingAdd(GetTotalCoin(), amount, "coin balance"));
  onCoinAdded.Invoke();
}

void StorageManager::IncreasePoints(int count) {
  currentLevel = gs::progress::CurrentScene();
  currentLevelText = gs::progress::CurrentSceneText();
  RewardValue = gs::progress::SaturatingAdd(RewardValue, count, "run coins");
  Show(PointText, RewardValue);
}

void StorageManager::ScoreUpdater() { Show(NormalCoin, RewardValue); }

void StorageManager::SetTotalScore() {
  const int balance = GetTotalCoin();
  using gs::progress::SaturatingAdd;
  gs::progress::SetTotalCoinsCount(SaturatingAdd(
      SaturatingAdd(TotalCoinsCount, balance, "TotalCoinsCount"), RewardValue, "TotalCoinsCount"));
  SaveTotalCoin(SaturatingAdd(balance, RewardValue, "coin balance"));
}

void StorageManager::DisplayTotalCoin() {
  TotalScore = GetTotalCoin();
  Show(TotalText, TotalScore);
}

void StorageManager::Start() {
  Singleton::Start();
  debugKeys_ = eng::Settings::GetBool("debug_keys", false);
}

void StorageManager::Update() {
  if (debugKeys_ && eng::Input::GetKeyDown(eng::KeyCode::Space)) SaveTotalCoin(10000);
}

}  // namespace Gorgostomp
