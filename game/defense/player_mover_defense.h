// game/defense: dino_defense::PlayerMoverDefense, a walking dinosaur of either side.
//
// Contract
// - The object carries a kinematic Rigidbody (rb) and a trigger SphereCollider (sphereC), its
//   tag is "playerDino" or "enemyDino", and its first child is the visible body.
// - Start: levelNo = "current_Level_defense"; an enemy raises speed by EnemySpeed.
// - Every physics step while the game is not over: forward by speed x step; with lookActive it
//   turns (about y) to face lookObject. health <= 0: speed 0, the body hidden, sphereC off, the
//   destroy particle shown, the object destroyed 0.5 s later (once). Past the lane's ends
//   (z < -4 or z > laneEnd + 4) it is removed quietly.
// - Once the game is over: the destroy particle, the object destroyed 0.5 s later (every
//   dinosaur on the field bursts).
// - Trigger contacts (ignored once the game is over):
//   - same side ("playerDino" meets "playerDino", "enemyDino" meets "enemyDino"): the pair is
//     ignored from then on (Physics::IgnoreCollision), so they pass through each other;
//   - a player's dinosaur touching an "enemyDino": the kill sound, both lose 1 health (only the
//     player's side counts the contact);
//   - enemy entering "lookLine" / player entering "lookLineEnemy": lookActive, lookObject = the
//     first child of the line's parent;
//   - enemy entering "playerSpawner" / player entering "enemySpawner": that spawner's TakeHit
//     and this dinosaur is destroyed;
//   - player entering "Gate" (a gateScript): the gate sound, its own collider off, gateValue
//     copies of `self` at its position, copy i sliding over 0.5 s to x - ((i/2)+1) x 0.5 for
//     even i and x + ((i/2)+1) x 0.5 for odd i with its collider off for 1 s; then this
//     dinosaur is destroyed. A dinosaur crosses each gate at most once (copies remember the
//     gate they came from).
// - temporaryColliderOff: sphereC off for 1 s. MovementX(x): slides to x over 0.5 s.
// - No allocation and no scene search in the per-step work.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace dino_defense {

class PlayerMoverDefense : public eng::MonoBehaviour {
 public:
  bool enemy = false;
  eng::Ref<eng::Rigidbody> rb;
  float speed = 1.0f;
  bool lookActive = false;
  eng::Ref<eng::Transform> lookObject;
  int32_t health = 1;
  eng::Ref<eng::SphereCollider> sphereC;
  eng::Ref<eng::GameObject> destroyParticle;
  int32_t levelNo = 0;

  eng::Template self;          // what a gate copies
  float laneEnd = 30.0f;       // the enemy spawner's z
  eng::Ref<eng::GameObject> fromGate;  // the gate this copy came out of

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void temporaryColliderOff();
  void MovementX(float x);

  // Copy i's x offset from the crossing dinosaur's x.
  static float CopyOffset(int i);

 private:
  void Die(bool quietly);
  void MultiplyAt(eng::GameObject* gate, int value);
  bool dying_ = false;
};

}  // namespace dino_defense
