// game/swap: dino_swap::KEnemy, an enemy or hazard on the path, and Wall, a breakable wall.
//
// Contract
// - KEnemy, on an object tagged "Enemy" with a trigger collider. Start: CanShoot, timer =
//   DealyShootTime; a Tank or Chopper shows PlayerLevel in LevelText.
// - A Tank with CanShoot counts timer down each frame; at 0 it plays "atk", resets the timer and
//   shoots: the Projectile template at SpwanPoint with the enemy's rotation, pushed with a force
//   of 500 along the spawn point's forward (the shot is destroyed after 4 s).
// - A Tank or Chopper touched by a "Player" whose CollectableCount is below PlayerLevel kills
//   that hero. Lava and Spike hazards are judged by the hero (CollsionDetector).
// - Shots only show the tank's fire: they hurt nobody.
// - Wall: Start collects the bricks' bodies (children of its first child) and, unless Ice,
//   paints the last child and every brick with `color`. EnableRb: a box collider and body on
//   the last child, the first child's look hidden, every brick a dynamic body with gravity and
//   continuous collision, pushed by an explosion of 10 from local (0, 0, -1), radius 10.
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/swap/level_template.h"

namespace dino_swap {

class KEnemy : public eng::MonoBehaviour {
 public:
  int32_t PlayerLevel = 1;
  eng::Ref<eng::Transform> SpwanPoint;
  std::string Projectile;  // template name of a shot
  eEnemyType EnemyType = eEnemyType::Tank;
  eng::Ref<eng::TextMesh> LevelText;
  float DealyShootTime = 5.0f;
  float timer = 0.0f;
  eng::Ref<eng::Animator> Anim;
  bool CanShoot = true;
  eng::Ref<eng::AudioSource> m_Audio;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void Shoot();
};

class Wall : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::Rigidbody>> Rigidbodies;
  eng::Color color{0.9f, 0.5f, 0.3f, 1.0f};
  bool Ice = false;
  bool broken = false;

  void Start() override;
  void EnableRb();
};

}  // namespace dino_swap
