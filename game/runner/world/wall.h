// game/runner/world: WallSolo (the killer wall), Wall (the breakable end wall) and Detector.
//
// Contract
// - WallSolo: a collider carrying a Bullet entering deactivates the bullet, activates the wall's
//   first child (the broken form), hides the wall's own mesh and disables its own collider, with
//   a wall burst (ContactFx) and WallHit. A
//   player body touching a WallSolo dies (handled by Collsion).
// - Wall: on Start, only when its name contains "9": stored level index
//   (GameManager::GetCurrentLevel) <= 0 shows child 1 and hides child 0, otherwise shows child 0
//   and hides child 1. EnableRb(): plays WallHit and a wall burst 1.5 m above its foot; for a "9" wall, a stored index above 0 raises
//   OnKeyCollected (the key reward hooks in there) and children 0 and 1 are hidden; then child
//   0 is hidden in every case and every child (inactive ones too) gets a BoxCollider, a
//   Rigidbody if it has none, an explosion force of Force at world (0, 0, -1) with Radius, and
//   is destroyed 1 s later.
// - Detector: a collider tagged "Player" entering makes the Rigidbody on its object
//   non-kinematic and pushes it with kPush along world back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Gorgostomp {

class WallSolo : public eng::MonoBehaviour {
 public:
  void OnTriggerEnter(eng::Collider* other) override;
};

class Wall : public eng::MonoBehaviour {
 public:
  float Force = 10.0f;
  float Radius = 10.0f;

  // Raised when breaking a key wall gives a key (the key manager subscribes).
  static inline constinit eng::Event OnKeyCollected;

  void Start() override;
  void EnableRb();

  bool IsKeyWall() const;
};

class Detector : public eng::MonoBehaviour {
 public:
  static constexpr float kPush = 300.0f;

  void OnTriggerEnter(eng::Collider* other) override;
};

}  // namespace Gorgostomp
