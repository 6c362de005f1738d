// game/runner/transform: Gorgostomp::DTLevelProgressInGame, the transform runner's distance bar.
//
// Contract
// - Start: subscribes Disable (hide) to OnGFightStartEvent, hides itself, _end = FinishLine when
//   _end is unset, subscribes EnableObject (show) to OnGameStartEvent, stores
//   _fullDis = |Player - _end|. Every frame while shown: fill = FillFor(d, _fullDis) with d the
//   current distance, the inverse interpolation of d between F + 2 and 0, clamped to 0..1.
//   UpdateFill sets the fill directly. Both subscriptions are removed when destroyed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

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
