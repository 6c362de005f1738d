/*
 * Pays the run reward once at Start and refreshes the coin counter. The reward is zero when no
 * coin store exists.
 */
#include "game/runner/screens/end_scene.h"

#include <string>

#include "game/runner/hud/currency_slot.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

void EndSceneUI::Start() {
  currentScene = eng::SceneManager::GetActiveScene();
  const int reward = StorageManager::IsInstanceNull() ? 0 : StorageManager::Instance()->RewardValue;
  if (CoinText) CoinText->text = std::to_string(reward);
  // Added before the slot is refreshed, so the refresh comes after the balance has changed.
  StorageManager::AddTotalCoin(reward, "end_scene");
  if (auto* slot = eng::FindObjectOfType<CurrencySlot>()) slot->TotalCurrency();
}

}  // namespace Gorgostomp
