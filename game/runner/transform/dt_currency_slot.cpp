/*
 * Keeps a coin readout in step with the level events: it is filled at once on start, then
 * refreshed through handlers inherited from CoinSlotBody.
 */
#include "game/runner/transform/dt_currency_slot.h"

#include "game/runner/transform/dt_level_events.h"

namespace Gorgostomp {

void DTCurrencySlot::Start() {
  TotalCurrency();
  // Naming CoinSlotBody matches the receiver to the inherited method's class; OnDestroy must
  // repeat the same pairs.
  DTLevelEvents::OnGameStartEvent.Add<CoinSlotBody>(this, &CoinSlotBody::ResetCurrency);
  DTLevelEvents::OnLevelEndEvent.Add<CoinSlotBody>(this, &CoinSlotBody::TotalCurrency);
  DTLevelEvents::OnGFightStartEvent.Add(this, &DTCurrencySlot::Disable);
}

void DTCurrencySlot::OnDestroy() {
  DTLevelEvents::OnGameStartEvent.Remove<CoinSlotBody>(this, &CoinSlotBody::ResetCurrency);
  DTLevelEvents::OnLevelEndEvent.Remove<CoinSlotBody>(this, &CoinSlotBody::TotalCurrency);
  DTLevelEvents::OnGFightStartEvent.Remove(this, &DTCurrencySlot::Disable);
}

}  // namespace Gorgostomp
