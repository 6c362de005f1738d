// game/swap: the small movers of the swap scene.
//
// Contract
// - GoForwar: every frame moves along moveDirection (local, default forward) at Speed/s.
// - CircularMovement: while a touch exists, turns about world up by the touch's x movement x 15
//   x deltaTime (RotationSpeed is not used).
// - RotatePropeller: every physics step turns each object of propellerRotate01 about its
//   forward, 02 about up, 03 about right by speedRotate01/02/03 degrees.
// - LookTowards: after every frame faces Target (nothing without one).
// - LaserController / LaserController2D: scale the holder by OvarAll_Size, the beam's length
//   scale is length / width / 10; each frame a ray forward shortens the beam to a hit closer
//   than length / 10 x OvarAll_Size and moves hit_effect there.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace dino_swap {

class CollsionDetector;

class GoForwar : public eng::MonoBehaviour {
 public:
  eng::Vector3 moveDirection{0, 0, 1};
  float Speed = 20.0f;
  void Update() override;
};

class CircularMovement : public eng::MonoBehaviour {
 public:
  float RotationSpeed = 5.0f;  // not used
  void Update() override;
};

class RotatePropeller : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> propellerRotate01, propellerRotate02, propellerRotate03;
  float speedRotate01 = 20.0f, speedRotate02 = 20.0f, speedRotate03 = 20.0f;
  void FixedUpdate() override;
};

class LookTowards : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Transform> Target;
  eng::Ref<CollsionDetector> cd;
  void Start() override;
  void LateUpdate() override;
};

class LaserController : public eng::MonoBehaviour {
 public:
  float OvarAll_Size = 1.0f;
  float width = 1.0f;
  float length = 100.0f;
  eng::Ref<eng::Transform> beam;
  eng::Ref<eng::Transform> hit_effect;
  void Start() override;
  void Update() override;
};

class LaserController2D : public LaserController {};

}  // namespace dino_swap
