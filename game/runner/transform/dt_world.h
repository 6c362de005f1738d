// game/runner/transform: the world objects of the transform runner that are twins of the
// runner's (game/runner/world) or small enough to share one header.
//
// Contract
// - DTGate, DTGateTrigger, DTEnemy, DTDetector: as Gate, GateTrigger, Enemy and Detector, with
//   their sounds from DTSoundManager (DTGateTrigger plays ButtonSFX and GateOpenSFX). They share
//   the runner classes' bodies (they derive from them; DTGateTrigger overrides the two sound
//   hooks and DTEgg the start event it waits for), not copies.
// - DTEgg: as Egg, subscribed to DTGameManager::OnGameStartEvent (removed when it goes).
// - DTGem: a collider tagged "Player" entering plays _pr and DiamondCollect, disables its
//   collider and mesh, adds 1 to the run (DTStorageManager::IncreasePoints(1)) and destroys
//   the gem 1 s later. Once only.
// - DTWrapFX (the speed lines, a child of the player rig): Start hides it and subscribes to
//   OnSpeedBoost of the DTCollsion below its parent; at a boost it shows and stays shown.
// - DTRock::EnableRb (the Rock form smashes it): children 0 and 1 of the rock off (its whole
//   form); every other child gets a BoxCollider and a new Rigidbody, an explosion force of
//   Force at world (0, 0, -1) with Radius, and is destroyed 1 s later. Once only.
// - DTWall: a collider tagged "Boss" entering breaks it (EnableRb: child 0 off; every child a
//   BoxCollider and a Rigidbody, the explosion force Force at (0, 0, -1) with Radius, destroyed
//   1 s later), the small shake, the HitFX of the DTBoss on that collider's object or above it,
//   WallHit. Once only.
// - DTDownGrade: data only.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/runner/world/egg.h"
#include "game/runner/world/enemy.h"
#include "game/runner/world/gate.h"
#include "game/runner/world/gate_trigger.h"
#include "game/runner/world/wall.h"

namespace Gorgostomp {

// Twins of the runner's world objects: the same bodies, the transform scene's sounds and events.
class DTGate : public Gate {};

class DTGateTrigger : public GateTrigger {
 protected:
  void PlayButton() override;
  void PlayGateOpen() override;
};

class DTEnemy : public Enemy {};

class DTDetector : public Detector {};

class DTEgg : public Egg {
 protected:
  eng::Event& StartEvent() override;
};

class DTGem : public eng::MonoBehaviour {
 public:
  static constexpr float kDestroyDelay = 1.0f;
  eng::Ref<eng::ParticleSystem> _pr;

  void OnTriggerEnter(eng::Collider* other) override;

 private:
  bool taken_ = false;
};

class DTWrapFX : public eng::MonoBehaviour {
 public:
  void Start() override;
  void OnDestroy() override;
  void Show();
};

class DTRock : public eng::MonoBehaviour {
 public:
  float Force = 20.0f;
  float Radius = 20.0f;
  void EnableRb();

 private:
  bool broken_ = false;
};

class DTWall : public eng::MonoBehaviour {
 public:
  float Force = 10.0f;
  float Radius = 10.0f;
  void OnTriggerEnter(eng::Collider* other) override;
  void EnableRb();

 private:
  bool broken_ = false;
};

class DTDownGrade : public eng::MonoBehaviour {
 public:
  int DownGradeAmmount = 0;
  int Cost = 0;
};

}  // namespace Gorgostomp
