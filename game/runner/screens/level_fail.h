// game/runner/screens: Gorgostomp::LevelFailUI, the failure screen of the runner.
//
// Contract
// - Start: hides its own object and subscribes EnableObject (shows it) to the runner level
//   manager's OnLevelFailEvent. The subscription is removed whenever the screen is disabled
//   (hiding it at Start included, so it is added once Start has hidden it) and when destroyed.
// - Reload (the retry button, bound at Start when set): stops all tweens, loads "Gorgostomp".
// - The transform twin is DTLevelFailUi (game/runner/transform/dt_level_fail.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class LevelFailUI : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Button> RetryButton;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  void EnableObject();
  void Reload();
};

}  // namespace Gorgostomp
