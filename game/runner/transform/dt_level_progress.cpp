/*
 * Fills a bar from the straight-line distance between player and end point, measured against the
 * distance stored at Start. The object hides itself but stays subscribed, so game start can show
 * it and the fight can hide it again.
 */
#include "game/runner/transform/dt_level_progress.h"

#include <algorithm>

#include "game/runner/transform/dt_level_events.h"

namespace Gorgostomp {

void DTLevelProgressInGame::Start() {
  DTLevelEvents::OnGFightStartEvent.Add(this, &DTLevelProgressInGame::Disable);
  gameObject()->SetActive(false);
  if (!_end) _end = FinishLine;
  DTLevelEvents::OnGameStartEvent.Add(this, &DTLevelProgressInGame::EnableObject);
  // Needs _end settled first, as GetDistance returns 0 without it.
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
  // A missing point gives 0, which reads as a full bar: (0 - 2) / -2 = 1.
  if (!Player || !_end) return 0.0f;
  return (Player->position() - _end->position()).magnitude();
}

void DTLevelProgressInGame::UpdateFill(float value) {
  if (_fillImage) _fillImage->SetFillAmount(value);
}

float DTLevelProgressInGame::FillFor(float d, float full) {
  const float from = full + 2.0f;
  if (from == 0.0f) return 0.0f;
  // With full = 98, from is 100: d = 98 gives 0.02, d = 50 gives 0.5, d = 0 gives 1.
  return std::clamp((d - from) / (0.0f - from), 0.0f, 1.0f);
}

}  // namespace Gorgostomp
