// game/runner: the slow motion of the end-of-run moments (the finish, the carry, the boss's
// knock-away), one rule for every mode.
//
// Contract
// - SlowMotion(): time scale kSlowMotionScale (0.2), and the fixed physics step scaled with it
//   (0.2 x kPhysicsStep), so physics keeps as many steps per real second. NormalTime(): time
//   scale 1 and the fixed step kPhysicsStep (0.02 s). Both take effect at the next fixed step.
// - Main thread only.
#pragma once

#include "engine/core/time.h"

namespace Gorgostomp {

inline constexpr float kPhysicsStep = 0.02f;
inline constexpr float kSlowMotionScale = 0.2f;

inline void SlowMotion() {
  eng::Time::timeScale = kSlowMotionScale;
  eng::Time::fixedDeltaTime = kSlowMotionScale * kPhysicsStep;
}

inline void NormalTime() {
  eng::Time::timeScale = 1.0f;
  eng::Time::fixedDeltaTime = kPhysicsStep;
}

}  // namespace Gorgostomp
