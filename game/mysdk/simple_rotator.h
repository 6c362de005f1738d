// game/mysdk: MySDK::SimpleRotator, a component that keeps turning its object (the defeated
// boss's spin, idle props).
//
// Contract
// - In the handler UpdateType picks (EveryFrame: Update, PhysicsStep: FixedUpdate, AfterFrame:
//   LateUpdate) the object turns by RotationVector x Speed x that handler's frame time, in
//   degrees, Euler angles in its local space. A disabled rotator does nothing.
// - Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace MySDK {

enum class eUpdateType : int { EveryFrame = 0, PhysicsStep = 1, AfterFrame = 2 };

class SimpleRotator : public eng::MonoBehaviour {
 public:
  eUpdateType UpdateType = eUpdateType::EveryFrame;
  float Speed = 1.0f;
  eng::Vector3 RotationVector{0.0f, 1.0f, 0.0f};

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void Turn(eUpdateType when);
};

}  // namespace MySDK
