// game/runner/transform: Gorgostomp::DTCurrencySlot, the coin total on the transform HUD.
//
// Contract
// - CurrencySlot's body (game/runner/hud/currency_slot.h) on DTLevelEvents: Start shows the
//   coin total and subscribes ResetCurrency to OnGameStartEvent, TotalCurrency to OnLevelEndEvent
//   and its empty Disable to OnGFightStartEvent; all three are removed when the slot is destroyed.
#pragma once

#include "game/runner/hud/currency_slot.h"

namespace Gorgostomp {

class DTCurrencySlot : public CoinSlotBody {
 public:
  void Start() override;
  void OnDestroy() override;

  void Disable() {}
};

}  // namespace Gorgostomp
