// game/runner/transform: Gorgostomp::DTBoss, the boss at the end of a transform level, which the
// player grabs and rams through walls.
//
// Contract
// - Sits on the scene object tagged "Boss" (its root holds the Animator, taken at Start when
//   Anim is unset). countLimit (default 12) is set by the player's tap power when the player
//   grabs it.
// - OnTriggerEnter with a collider tagged "Wall" (each wall once): count += 1; once count is
//   countLimit or more, the finishing routine starts, and starts again for every further wall
//   met at or above the limit:
//   1. 0.5 s later: "Death" plays; the boss leaves its parent; its first child rises to local
//      height 1 over 0.3 s; the scene's DTGoForward stops (SpeedZero); the run's coins
//      (DTStorageManager::RewardValue) are multiplied by kCoinMultiplier (4, saturating).
//   2. 1 s later CamFocusOnFinalBosss: the main camera turns to (its x, 76, its z) over 0.3 s.
//   3. 2 s later CamFocusOnPlayer: the level manager's FakeCam on, BossCam off, the HUD's
//      FightUi hidden; the main camera turns to FianlCamPos's local rotation and moves to its
//      local position over 1 s; then the HUD's CompleteUI shows.
// - ShootBossRoutine1, Death and the knock-away routines exist as in Boss but nothing in this
//   mode starts them; Death (c off, a short slow motion, the slide to local z DistanceZ,
//   "Death", coins x10) ends, like the others, with CamFocusOnPlayer and CompleteUI.
// - Missing references (camera, poses, HUD, forward mover, store) are skipped.
// - Trace (kind "game"): "walls_broken" {count} for every counted wall; "boss_defeated"
//   {variant "transform", reward} when step 1 multiplies the coins.
#pragma once

#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"

namespace eng {
class Camera;
}

namespace Gorgostomp {

class DTBoss : public eng::MonoBehaviour {
 public:
  static constexpr int kCoinMultiplier = 4;
  static constexpr int kDefaultCountLimit = 12;

  int count = 0;
  int countLimit = kDefaultCountLimit;
  int bossType = 0;
  eng::Ref<eng::Animator> Anim;
  eng::Ref<eng::ParticleSystem> HitFX;
  eng::Ref<eng::Collider> c;
  float DistanceZ = 0.0f;
  eng::Ref<eng::Camera> BossCam;
  eng::Ease ease = eng::Ease::OutQuad;
  eng::Ref<eng::GameObject> Laser;
  float AttackDelay = 4.0f;
  float timer = 0.0f;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void Death();
  void CamFocusOnFinalBosss();
  void CamFocusOnPlayer();
  eng::Routine ShootBossRoutine1();

  // How many times the finishing routine has started (tests and the trace read it).
  int finishes() const { return finishes_; }

 private:
  eng::Routine FinishRoutine();
  eng::Routine KnockAway();
  std::vector<eng::Handle> walls_;  // the walls counted, each once
  int finishes_ = 0;
};

}  // namespace Gorgostomp
