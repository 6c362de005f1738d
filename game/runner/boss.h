// game/runner: Gorgostomp::Boss, the boss at the end of the runner track.
//
// Contract (this issue: the scene slot only; the end-of-run issue gives it its attacks, its
// death, the wall count and the closing shot)
// - Sits on the scene object tagged "Boss". Anim is its own Animator, taken at Start when not set
//   by the scene; CanAttack becomes true at Start.
// - Death() (the player's last fight hit): CanAttack = false, isDead = true, and the animator
//   plays "Death". The end-of-run issue gives it the rest of the sequence.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace eng {
class Camera;
}

namespace Gorgostomp {

class Boss : public eng::MonoBehaviour {
 public:
  int bossType = 0;
  eng::Ref<eng::Animator> Anim;
  eng::Ref<eng::ParticleSystem> HitFX;
  float AttackDelay = 4.0f;
  float timer = 0.0f;
  eng::Ref<eng::Collider> c;
  float DistanceZ = 0.0f;
  eng::Ref<eng::Camera> BossCam;
  eng::Ref<eng::GameObject> Laser;
  int count = 0;
  bool CanAttack = false;
  bool isDead = false;

  void Start() override;
  void Death();
};

}  // namespace Gorgostomp
