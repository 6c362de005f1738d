// game/ui: Gorgostomp::HelasthBar, the fight health bar, and the body it shares with its twin.
//
// Contract
// - Current starts at Maximum and is set to Maximum again when the bar starts, so a bar resets
//   to full whenever its scene loads.
// - FillBar's fill fraction is Current / Maximum, refreshed every frame (clamped to 0..1 by the
//   image). A Maximum of 0 leaves the fill untouched.
// - Nothing happens at 0 here: the callers (the fight and the boss) decide what an empty bar
//   means. Current may go below 0.
// - DTHelasthBar (game/runner/transform/dt_health_bar.h) is the transform mode's twin on the
//   same body.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

// The body both bars share.
class FightHealthBar : public eng::MonoBehaviour {
 public:
  int Maximum = 100;
  float Current = 100.0f;
  eng::Ref<eng::Image> FillBar;

  void Start() override;
  void Update() override;
};

class HelasthBar : public FightHealthBar {};

}  // namespace Gorgostomp
