/*
 * Adds coins to the run's reward and refreshes the stored level numbers, leaving the rest to the
 * shared coin-store body.
 */
#include "game/runner/transform/dt_storage_manager.h"

#include <string>

#include "game/core/progress.h"

namespace Gorgostomp {

void DTStorageManager::IncreasePoints(int count) {
  currentLevel = gs::progress::CurrentSceneNumber();
  currentLevelText = gs::progress::CurrentSceneNoText();
  AddRunCoins(count);
}

void DTStorageManager::GetTotalScore() { ShowBalance(); }

}  // namespace Gorgostomp
