// game/ui: Gorgostomp::LevelFailUI, the failure screen of the runner.
//
// Contract
// - Start: hides its own object and subscribes EnableObject (shows it) to the runner level
//   manager's OnLevelFailEvent. The subscription is removed whenever the screen is disabled
//   (hiding it at Start included, so it is added once Start has hidden it) and when destroyed.
// - Reload (the retry button, bound at Start when set): stops all tweens, loads "Gorgostomp".
// - DTLevelFailUi: the same on the transform level's fail event (DTLevelEvents), unsubscribed
//   when destroyed; Reset (its retry button) reloads the active scene.
#pragma once

#include "engine/core/core.h"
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

class DTLevelFailUi : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Button> RetryButton;

  void Start() override;
  void OnDestroy() override;

  void EnableUi();
  void Reset();
};

}  // namespace Gorgostomp
