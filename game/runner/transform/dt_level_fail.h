// game/runner/transform: Gorgostomp::DTLevelFailUi, the failure screen of the transform runner.
//
// Contract
// - Start: hides its own object and subscribes EnableUi (shows it) to the transform level's fail
//   event (DTLevelEvents::OnLevelFailEvent), unsubscribed when destroyed; binds RetryButton
//   (when set) to Reset, which reloads the active scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class DTLevelFailUi : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Button> RetryButton;

  void Start() override;
  void OnDestroy() override;

  void EnableUi();
  void Reset();
};

}  // namespace Gorgostomp
