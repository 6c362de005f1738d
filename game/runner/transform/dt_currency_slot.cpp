#include "game/runner/transform/dt_currency_slot.h"

#include <string>

#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_level_events.h"

namespace Gorgostomp {

void DTCurrencySlot::Start() {
  TotalCurrency();
  DTLevelEvents::OnGameStartEvent.Add(this, &DTCurrencySlot::ResetCurrency);
  DTLevelEvents::OnLevelEndEvent.Add(this, &DTCurrencySlot::TotalCurrency);
  DTLevelEvents::OnGFightStartEvent.Add(this, &DTCurrencySlot::Disable);
}

void DTCurrencySlot::OnDestroy() {
  DTLevelEvents::OnGameStartEvent.Remove(this, &DTCurrencySlot::ResetCurrency);
  DTLevelEvents::OnLevelEndEvent.Remove(this, &DTCurrencySlot::TotalCurrency);
  DTLevelEvents::OnGFightStartEvent.Remove(this, &DTCurrencySlot::Disable);
}

void DTCurrencySlot::TotalCurrency() {
  if (_currencyText) _currencyText->text = std::to_string(StorageManager::GetTotalCoin());
}

void DTCurrencySlot::ResetCurrency() {
  if (_currencyText) _currencyText->text = "0";
}

}  // namespace Gorgostomp
