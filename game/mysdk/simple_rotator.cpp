/*
 * Each of the three engine handlers passes its own phase to Turn, which rotates the object only
 * for the phase UpdateType selects.
 */
#include "game/mysdk/simple_rotator.h"

#include "engine/core/core.h"

namespace MySDK {

void SimpleRotator::Update() {
  Turn(eUpdateType::EveryFrame);
}

void SimpleRotator::FixedUpdate() {
  Turn(eUpdateType::PhysicsStep);
}

void SimpleRotator::LateUpdate() {
  Turn(eUpdateType::AfterFrame);
}

void SimpleRotator::Turn(eUpdateType when) {
  if (UpdateType != when) return;
  transform()->Rotate(RotationVector * (Speed * eng::Time::deltaTime), eng::Space::Self);
}

}  // namespace MySDK
