// game/ui: the small HUD components that sit beside the HUD managers.
//
// Contract
// - PopUp: holds a text reference; no behaviour.
// - ActivatePanel: a marker component; no behaviour.
// - DelayPlay: one second after Start, DeplayPlayAudio plays the AudioSource on the same object
//   (none there: nothing happens).
// - The transform twins are in game/runner/transform/dt_hud_components.h.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class PopUp : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> PopUpText;
};

class ActivatePanel : public eng::MonoBehaviour {};

class DelayPlay : public eng::MonoBehaviour {
 public:
  void Start() override;
  void DeplayPlayAudio();

 private:
  eng::Routine DelayRoutine();
};

}  // namespace Gorgostomp
