/*
 * Pays the run reward into the coin total when the end screen starts, counting a missing coin
 * store as 0.
 */
#include "game/ui/end_scene.h"

#include <string>

#include "game/runner/storage_manager.h"
#include "game/ui/currency_slot.h"

namespace Gorgostomp {

void EndSceneUI::Start() {
  currentScene = eng::SceneManager::GetActiveScene();
  const int reward = StorageManager::IsInstanceNull() ? 0 : StorageManager::Instance()->RewardValue;
  if (CoinText) CoinText->text = std::to_string(reward);
  StorageManager::AddTotalCoin(reward);
  // Refreshed after the payout, so the slot includes it.
  if (auto* slot = eng::FindObjectOfType<CurrencySlot>()) slot->TotalCurrency();
}

}  // namespace Gorgostomp
