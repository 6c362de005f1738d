// game/defense: dino_defense::PlayerMoverDefense, a walking dinosaur of either side.
//
// Contract
// - The object's tag is "playerDino" or "enemyDino"; `body` is its visible body and
//   destroyParticle its (hidden) burst. It is a root object.
// - It carries the dinosaur's state; the level's DefenseCrowd (defense_crowd.h) walks it, finds
//   its contacts and recycles it. Enabled it joins the crowd, disabled it leaves.
// - Start / Reset(): levelNo = the crowd's level ("current_Level_defense" without a crowd);
//   speed = baseSpeed, raised by EnemySpeed for an enemy; health = baseHealth on Reset.
// - Die(quietly): dying, speed 0, contacts off, recycled 0.5 s later; unless quietly, the body
//   hidden and the burst shown. Once only.
// - temporaryColliderOff: contacts off for 1 s. MovementX(x): slides to x over 0.5 s; SlideX(x,
//   seconds) likewise over `seconds` (easing out, quadratic; the crowd moves it each step).
// - No allocation and no scene search in the per-step work.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/core.h"

namespace dino_defense {

class PlayerMoverDefense : public eng::MonoBehaviour {
 public:
  bool enemy = false;
  int kind = 0;              // which DefenseCrowd pool it belongs to (DinoKind)
  float speed = 1.0f;
  float baseSpeed = 1.0f;    // the template's speed, before the level's raise
  int32_t baseHealth = 1;
  float radius = 0.35f;      // the contact circle
  bool lookActive = false;
  eng::Ref<eng::Transform> lookObject;
  int32_t health = 1;
  eng::Ref<eng::GameObject> body;
  eng::Ref<eng::GameObject> destroyParticle;
  int32_t levelNo = 0;

  float laneEnd = 30.0f;               // the enemy spawner's z
  eng::Ref<eng::GameObject> fromGate;  // the gate this copy came out of

  // Kept by the crowd.
  bool dying = false;
  bool contactsOff = false;
  float contactsOnAt = 0.0f;  // when contactsOff ends
  float goneAt = 0.0f;        // when a dying dinosaur is recycled
  int crowdSlot = -1;
  bool parked = false;        // made for a pool, waiting for its first start
  bool sliding = false;
  float slideFrom = 0.0f, slideTo = 0.0f, slideStart = 0.0f, slideTime = 0.5f;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void Reset();
  void Level();
  void Die(bool quietly);
  void temporaryColliderOff();
  void MovementX(float x);
  void SlideX(float x, float seconds);

  // Copy i's x offset from the crossing dinosaur's x.
  static float CopyOffset(int i);
};

}  // namespace dino_defense
