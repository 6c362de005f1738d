/*
 * Keeps the HUD's coin texts and the transform runner's distance bar in step with level events.
 * The coin texts show the stored total until a run starts, read "0" during it and return to the
 * stored total when the level ends. The events are static and outlive the components, so each Add
 * in Start has a matching Remove in OnDestroy.
 */
#include "game/ui/currency_slot.h"

#include <algorithm>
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

void DTLevelProgressInGame::Start() {
  DTLevelEvents::OnGFightStartEvent.Add(this, &DTLevelProgressInGame::Disable);
  gameObject()->SetActive(false);
  // The fallback has to come before GetDistance below, which returns 0 while _end is unset and
  // would leave _fullDis at 0.
  if (!_end) _end = FinishLine;
  DTLevelEvents::OnGameStartEvent.Add(this, &DTLevelProgressInGame::EnableObject);
  _fullDis = GetDistance();
}

void DTLevelProgressInGame::OnDestroy() {
  DTLevelEvents::OnGFightStartEvent.Remove(this, &DTLevelProgressInGame::Disable);
  DTLevelEvents::OnGameStartEvent.Remove(this, &DTLevelProgressInGame::EnableObject);
}

void DTLevelProgressInGame::Update() {
  UpdateFill(FillFor(GetDistance(), _fullDis));
}

void DTLevelProgressInGame::EnableObject() {
  gameObject()->SetActive(true);
}

void DTLevelProgressInGame::Disable() {
  gameObject()->SetActive(false);
}

float DTLevelProgressInGame::GetDistance() const {
  if (!Player || !_end) return 0.0f;
  return (Player->position() - _end->position()).magnitude();
}

void DTLevelProgressInGame::UpdateFill(float value) {
  if (_fillImage) _fillImage->SetFillAmount(value);
}

// The added 2 makes the bar start slightly filled. With full = 98, from is 100: d = 98 gives 0.02,
// d = 50 gives 0.5 and d = 0 gives 1. A d beyond from clamps to 0. The zero test guards the
// division, which only full = -2 would reach.
float DTLevelProgressInGame::FillFor(float d, float full) {
  const float from = full + 2.0f;
  if (from == 0.0f) return 0.0f;
  return std::clamp((d - from) / (0.0f - from), 0.0f, 1.0f);
}

}  // namespace Gorgostomp
