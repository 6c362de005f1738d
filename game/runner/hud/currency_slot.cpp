/*
 * Shows the stored coin total at Start, swaps it for zero when a run begins and reads the total
 * again when the level ends.
 */
#include "game/runner/hud/currency_slot.h"

#include <string>

#include "game/runner/game_manager.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

void CurrencySlot::Start() {
  TotalCurrency();
  GameManager::OnGameStartEvent.Add<CoinSlotBody>(this, &CoinSlotBody::ResetCurrency);
  GameManager::OnLevelEndEvent.Add<CoinSlotBody>(this, &CoinSlotBody::TotalCurrency);
}

// Each Remove repeats the type, object and method given to Add in Start, so the pairs must change
// together.
void CurrencySlot::OnDestroy() {
  GameManager::OnGameStartEvent.Remove<CoinSlotBody>(this, &CoinSlotBody::ResetCurrency);
  GameManager::OnLevelEndEvent.Remove<CoinSlotBody>(this, &CoinSlotBody::TotalCurrency);
}

void CoinSlotBody::TotalCurrency() {
  if (_currencyText) _currencyText->text = std::to_string(StorageManager::GetTotalCoin());
}

void CoinSlotBody::ResetCurrency() {
  if (_currencyText) _currencyText->text = "0";
}

}  // namespace Gorgostomp
