// game/ui: Gorgostomp::HelasthBar and Gorgostomp::DTHelasthBar, the fight health bars.
//
// Contract
// - Current starts at Maximum and is set to Maximum again when the bar starts, so a bar resets
//   to full whenever its scene loads.
// - FillBar's fill fraction is Current / Maximum, refreshed every frame (clamped to 0..1 by the
//   image). A Maximum of 0 leaves the fill untouched.
// - Nothing happens at 0 here: the callers (the fight and the boss) decide what an empty bar
//   means. Current may go below 0.
// - DTHelasthBar is the transform mode's twin with the same rules.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class HelasthBar : public eng::MonoBehaviour {
 public:
  int Maximum = 100;
  float Current = 100.0f;
  eng::Ref<eng::Image> FillBar;

  void Start() override;
  void Update() override;
};

class DTHelasthBar : public eng::MonoBehaviour {
 public:
  int Maximum = 100;
  float Current = 100.0f;
  eng::Ref<eng::Image> FillBar;

  void Start() override;
  void Update() override;
};

}  // namespace Gorgostomp
