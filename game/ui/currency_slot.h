// game/ui: Gorgostomp::CurrencySlot, the coin total shown on the HUD.
//
// Contract
// - Start: _currencyText shows the coin total ("LifeTimeScore"); subscribes ResetCurrency to the
//   runner level manager's OnGameStartEvent (text "0") and TotalCurrency to its OnLevelEndEvent
//   (the coin total again). Both are removed when the slot is destroyed.
// - An absent text is skipped.
// - DTLevelEvents holds the transform level manager's events until that manager is built (its
//   issue raises them; nothing here raises them).
// - DTCurrencySlot: the same on DTLevelEvents; it also subscribes its empty Disable to
//   OnGFightStartEvent.
// - DTLevelProgressInGame, the transform runner's distance bar. Start: subscribes Disable (hide)
//   to OnGFightStartEvent, hides itself, _end = FinishLine when _end is unset, subscribes
//   EnableObject (show) to OnGameStartEvent, stores _fullDis = |Player - _end|. Every frame while
//   shown: fill = FillFor(d, _fullDis) with d the current distance, the inverse interpolation of
//   d between F + 2 and 0, clamped to 0..1. UpdateFill sets the fill directly.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class CurrencySlot : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> _currencyText;

  void Start() override;
  void OnDestroy() override;

  void TotalCurrency();
  void ResetCurrency();
};

struct DTLevelEvents {
  static inline constinit eng::Event OnGameStartEvent;
  static inline constinit eng::Event OnGFightStartEvent;
  static inline constinit eng::Event OnLevelEndEvent;
  static inline constinit eng::Event OnLevelFailEvent;
};

class DTCurrencySlot : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> _currencyText;

  void Start() override;
  void OnDestroy() override;

  void TotalCurrency();
  void ResetCurrency();
  void Disable() {}
};

class DTLevelProgressInGame : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Image> _fillImage;
  eng::Ref<eng::Transform> Player;
  eng::Ref<eng::Transform> _end;
  eng::Ref<eng::Transform> FinishLine;  // the transform level manager's finish line
  float _fullDis = 0.0f;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void EnableObject();
  void Disable();
  float GetDistance() const;
  void UpdateFill(float value);

  static float FillFor(float distance, float fullDistance);
};

}  // namespace Gorgostomp
