// game/runner/hud: Gorgostomp::CurrencySlot, the coin total shown on the HUD.
//
// Contract
// - Start: _currencyText shows the coin total ("LifeTimeScore"); subscribes ResetCurrency to the
//   runner level manager's OnGameStartEvent (text "0") and TotalCurrency to its OnLevelEndEvent
//   (the coin total again). Both are removed when the slot is destroyed.
// - An absent text is skipped.
// - The transform twin is DTCurrencySlot (game/runner/transform/dt_currency_slot.h), on the
//   same body.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

// The body both coin slots share; each slot subscribes it to its own level manager's events.
class CoinSlotBody : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> _currencyText;

  void TotalCurrency();
  void ResetCurrency();
};

class CurrencySlot : public CoinSlotBody {
 public:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Gorgostomp
