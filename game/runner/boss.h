// game/runner: Gorgostomp::Boss, the boss at the end of the runner track.
//
// Contract
// - Sits on the scene object tagged "Boss". Anim is its own Animator, taken at Start when not set
//   by the scene; CanAttack becomes true at Start.
// - Update (fire breath): only while the level manager's IsFightScene is true, GameOver is false
//   and CanAttack is true, timer runs; when it reaches AttackDelay (4 s) it restarts, "Fire"
//   plays, and two routines start: the breath (without Laser nothing; else 1 s later Laser shows
//   for 2 s) and the damage (0.5 s later the main camera shakes for 1 s, EnemyHitPlayer plays
//   and the HelasthBar on the HUD's PlayerHealthBar loses 20; nothing happens at 0).
// - Death() (the player's last fight hit): CanAttack = false, isDead = true, the collider c is
//   disabled; slow motion (0.1 s later time scale 0.2 and fixed step 0.2 x 0.02 s, then after
//   0.25 s of game time back to 1 and 0.02 s); the knock-away shot in parallel: the main camera
//   hands over to BossCam, which moves to its pose for bossType (moved back along its view of
//   the boss when that pose is within 0.6 m of the player's model or the boss) and widens to 75
//   degrees in 0.3 s; on the next frame "Hit" is triggered and the boss slides to local z
//   DistanceZ (115.3799) in kKnockAwayTime with `ease`, then plays "Death" and multiplies the
//   run's coins (StorageManager::RewardValue) by 10; kClosingShotDelay after the shot began,
//   the closing shot.
// - OnTriggerEnter (any of the boss's triggers: its body `c` and, in the runner scene, a wall
//   sensor that stays on when it dies): colliders tagged "Wall" (each once) shake the main
//   camera (0.5 s; not while the knock-away camera is still moving to its pose, which a shake
//   would undo), break (Wall::EnableRb) and play HitFX; in carry-the-boss scenes only
//   (IsnewEndScene) they are counted, and the
//   tenth one finishes the boss: on the next frame "Death", the boss leaves its parent, its
//   first child rises to local height 1 in 0.3 s, the player body stops going forward and the
//   coins are multiplied by 10; 1 s later the closing shot.
// - CamFocusOnPlayer (the closing shot): FakeCam on, BossCam off, the HUD's FightUi hidden, the
//   main camera (FakeCam when no other is left) turns and moves to GameManager::FianlCamPos's
//   local pose in 1 s (its position backed off along the pose's view while it is within 0.6 m
//   of the player's model or the boss, by their renderer bounds), then
//   GameManager::GameEndUi() raises the level end. Without a camera or a pose it ends at once.
// - Trace: game event "boss_defeated" (variant "fight" or "carry", reward after the x10) and
//   "walls_broken" (count) for every counted wall.
#pragma once

#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"

namespace eng {
class Camera;
}

namespace Gorgostomp {

class Boss : public eng::MonoBehaviour {
 public:
  static constexpr float kKnockAwayZ = 115.3799f;
  static constexpr int kWallsToFinish = 10;
  static constexpr int kCoinMultiplier = 10;
  static constexpr float kPlayerDamage = 20.0f;
  // The knock-away slide, and when the closing shot follows it (from the start of the shot).
  static constexpr float kKnockAwayTime = 1.8f;
  static constexpr float kClosingShotDelay = 2.1f;

  int bossType = 0;
  eng::Ref<eng::Animator> Anim;
  eng::Ref<eng::ParticleSystem> HitFX;
  float AttackDelay = 4.0f;
  float timer = 0.0f;
  eng::Ref<eng::Collider> c;
  float DistanceZ = 0.0f;
  eng::Ref<eng::Camera> BossCam;
  eng::Ease ease = eng::Ease::OutQuad;
  eng::Ref<eng::GameObject> Laser;
  int count = 0;
  bool CanAttack = false;
  bool isDead = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void Death();
  void CamFocusOnPlayer();

 private:
  void Attack();
  void MultiplyCoins(const char* variant);
  eng::Routine FireBreath();
  eng::Routine DamageRoutine();
  eng::Routine SlowMotion();
  eng::Routine KnockAway();
  eng::Routine Finishing();

  eng::Tween shotMove_;  // the knock-away camera's move out to its pose
  // Walls already counted: a wall touching two of the boss's colliders counts once.
  std::vector<eng::Ref<eng::Collider>> hitWalls_;
};

}  // namespace Gorgostomp
