// game/ui: Gorgostomp::SkullPop, the skull that rises where a defeated boss stood. Looks only.
//
// Contract
// - Sits on the object of a ParticleSystem (the boss's SkullFX). Each time that system starts
//   playing, `skull` (a textured quad) shows at the system's place, rises kRise metres and grows
//   from kStartScale to 1 over kSeconds, facing the main camera, then hides. Without a skull or a
//   particle system nothing happens.
// - Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class SkullPop : public eng::MonoBehaviour {
 public:
  static constexpr float kRise = 1.6f;
  static constexpr float kSeconds = 1.2f;
  static constexpr float kStartScale = 0.4f;

  eng::Ref<eng::GameObject> skull;
  float size = 1.6f;  // metres across at full size

  void Update() override;

 private:
  bool wasPlaying_ = false;
  float elapsed_ = -1.0f;  // < 0: not showing
};

}  // namespace Gorgostomp
