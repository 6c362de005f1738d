#include "game/runner/hud/currency_slot.h"

#include <string>

#include "game/runner/game_manager.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

void CurrencySlot::Start() {
  TotalCurrency();
  GameManager::OnGameStartEvent.Add(this, &CurrencySlot::ResetCurrency);
  GameManager::OnLevelEndEvent.Add(this, &CurrencySlot::TotalCurrency);
}

void CurrencySlot::OnDestroy() {
  GameManager::OnGameStartEvent.Remove(this, &CurrencySlot::ResetCurrency);
  GameManager::OnLevelEndEvent.Remove(this, &CurrencySlot::TotalCurrency);
}

void CurrencySlot::TotalCurrency() {
  if (_currencyText) _currencyText->text = std::to_string(StorageManager::GetTotalCoin());
}

void CurrencySlot::ResetCurrency() {
  if (_currencyText) _currencyText->text = "0";
}

}  // namespace Gorgostomp
