// game/runner/transform: Gorgostomp::DTCurrencySlot, the coin total on the transform HUD.
//
// Contract
// - As CurrencySlot (game/runner/hud/currency_slot.h) on DTLevelEvents: Start shows the coin total
// and
//   subscribes ResetCurrency to OnGameStartEvent, TotalCurrency to OnLevelEndEvent and its empty
//   Disable to OnGFightStartEvent; all three are removed when the slot is destroyed.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class DTCurrencySlot : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> _currencyText;

  void Start() override;
  void OnDestroy() override;

  void TotalCurrency();
  void ResetCurrency();
  void Disable() {}
};

}  // namespace Gorgostomp
