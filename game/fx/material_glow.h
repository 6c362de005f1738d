// game/fx: MaterialGlow and MaterialGlowHalloween, which make a light material breathe by stepping
// its emission colour, choosing the pattern from the name of the object they sit on.
//
// Contract
// - At Start, every pattern whose prefix begins the object's name starts its own routine on
//   lightMaterial's renderer material (the renderer's own copy; this object's renderer when
//   lightMaterial is unset). A name with no known prefix does nothing; a missing renderer logs
//   once and does nothing.
// - Breathing (every pattern but "3802"): i = 0, going up; wait the pattern's delay; then, each
//   step, "_EmissionColor" = i x the base colour, i moves one towards the top (0..top, bouncing
//   at both ends, each end shown twice), wait the delay. A top of 1 shows 0, 1, 1, 0, 0, 1, ...
//   The colour only shows when the material's "_EMISSION" keyword is on (the scene sets it).
// - Blink ("3802", Halloween only): "_EMISSION" off, wait, on, wait, and so on.
// - The routines are bound to this component: they stop when its object is hidden or destroyed
//   (and are not restarted when it is shown again, as they start only at Start).
// - Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace gs::fx {

// One breathing pattern: emission = step x base, step 0..top.
struct GlowPattern {
  std::string_view prefix;
  eng::Color base;
  int top = 1;
  float delay = 0.15f;
};

// The breathing routine of one pattern on one material (shared by both glows).
eng::Routine Breathe(std::shared_ptr<eng::Material> material, eng::Color base, int top,
                     float delay);

}  // namespace gs::fx

class MaterialGlow : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> lightMaterial;
  float lightDelay2357 = 0.15f;
  float lightDelay12319 = 0.05f;
  float lightDelay2826 = 0.15f;
  float lightDelay12826 = 0.15f;
  float lightDelay12987 = 0.15f;
  float lightDelay12990 = 0.15f;
  float lightDelay12317 = 0.15f;
  float lightDelay11 = 0.15f;

  void Start() override;
};

class MaterialGlowHalloween : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> lightMaterial;
  float lightDelay2375 = 0.15f;
  float lightDelay3905 = 0.15f;
  float lightDelay3802 = 0.5f;

  void Start() override;

 private:
  eng::Routine Blink(std::shared_ptr<eng::Material> material);
};
