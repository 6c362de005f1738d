/*
 * Adds coins to the stored balance and to the run's own total, leaving the reading, saving and
 * display to the inherited store body.
 */
#include "game/runner/storage_manager.h"

#include <string>

#include "engine/input/input.h"
#include "game/core/progress.h"

namespace Gorgostomp {

void StorageManager::AddTotalCoin(int amount, const char* reason) {
  SaveTotalCoin(gs::progress::SaturatingAdd(GetTotalCoin(), amount, "coin balance"), reason);
  // Raised after the save, so a listener that reads the balance gets the new total.
  onCoinAdded.Invoke();
}

void StorageManager::IncreasePoints(int count) {
  currentLevel = gs::progress::CurrentScene();
  currentLevelText = gs::progress::CurrentSceneText();
  AddRunCoins(count);
}

void StorageManager::DisplayTotalCoin() { ShowBalance(); }

void StorageManager::Start() {
  Singleton::Start();
  debugKeys_ = eng::Settings::GetBool("debug_keys", false);
}

void StorageManager::Update() {
  if (debugKeys_ && eng::Input::GetKeyDown(eng::KeyCode::Space)) SaveTotalCoin(10000, "debug");
}

}  // namespace Gorgostomp
