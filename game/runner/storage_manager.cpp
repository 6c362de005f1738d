#include "game/runner/storage_manager.h"

#include <string>

#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

namespace Gorgostomp {

namespace {

constexpr const char* kBalanceKey = "LifeTimeScore";
constexpr const char* kTotalCoinsKey = "TotalCoinsCount";

void Show(const eng::Ref<eng::Text>& label, int value) {
  if (eng::Text* text = label.get()) text->text = std::to_string(value);
}

}  // namespace

int StorageManager::GetTotalCoin() { return eng::PlayerPrefs::GetInt(kBalanceKey, 0); }

void StorageManager::SaveTotalCoin(int amount) { eng::PlayerPrefs::SetInt(kBalanceKey, amount); }

void StorageManager::AddTotalCoin(int amount) {
  eng::PlayerPrefs::SetInt(kBalanceKey, amount + GetTotalCoin());
  onCoinAdded.Invoke();
}

void StorageManager::IncreasePoints(int count) {
  currentLevel = eng::PlayerPrefs::GetInt("current_scene", 0);
  currentLevelText = eng::PlayerPrefs::GetInt("current_scene_text", 0);
  RewardValue += count;
  Show(PointText, RewardValue);
}

void StorageManager::ScoreUpdater() { Show(NormalCoin, RewardValue); }

void StorageManager::SetTotalScore() {
  const int balance = GetTotalCoin();
  eng::PlayerPrefs::SetInt(kTotalCoinsKey, TotalCoinsCount + balance + RewardValue);
  SaveTotalCoin(balance + RewardValue);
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
