// game/runner/transform: the small HUD components of the transform scenes.
//
// Contract
// - DTPopUp holds a text reference; DTActivatePanel is a marker; neither has behaviour.
// - DTHomeButton::home loads "Gorgostomp".
// - DTDelayPlay is DelayPlay (game/ui/hud_components.h) under the transform name.
// - DTFadeScript: the red warning before a transform-mode failure. At Start it subscribes to
//   `warningEvent` (set by the scene builder; the transform level manager's warning event) and
//   unsubscribes when destroyed. On the event: shakes the main camera's position for 0.2 s
//   (strength 3, vibrato 10, randomness 90, fading out), sets the animator trigger "Fade" on its
//   own object, waits 0.3 s, then calls `levelFail` (the transform level manager's LevelFail).
// - DTTapFastPanel::EnableConfetti hides the panel's own object.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/ui/hud_components.h"

namespace Gorgostomp {

class DTPopUp : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> PopUpText;
};

class DTActivatePanel : public eng::MonoBehaviour {};

class DTHomeButton : public eng::MonoBehaviour {
 public:
  void home();
};

class DTDelayPlay : public DelayPlay {};

class DTFadeScript : public eng::MonoBehaviour {
 public:
  eng::Event* warningEvent = nullptr;
  std::function<void()> levelFail;

  void Start() override;
  void OnDestroy() override;
  void OnWarning();

 private:
  eng::Routine FailRoutine();
  bool subscribed_ = false;
};

class DTTapFastPanel : public eng::MonoBehaviour {
 public:
  // The transform mode's fighter boss; kept for the scene data, no code reads it.
  eng::Ref<eng::MonoBehaviour> _fighterBoss;

  void EnableConfetti();
};

}  // namespace Gorgostomp
