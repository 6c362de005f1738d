// game/defense: dino_defense::enemySpawner, the enemy's spawner (tower).
//
// Contract
// - Start: levelNo = "current_Level_defense"; spawnDelay = EnemySpawnDelay(levelNo) and
//   health = EnemySpawnerHealth(levelNo) (difficulty.h); Timer = now + spawnDelay.
// - Every frame while the game is not over: a count is drawn from 0, 1, 2; when Time::time >=
//   Timer that many `minion`s are released (Timer = now + spawnDelay after each, the debug line
//   "Spawned dinos" each time); a count of 0 leaves the timer expired for the next frame. A
//   release spawns at the spawner with the template's rotation and slides to a whole x in
//   -4..5 over 2 s. Releases come from the level's DefenseCrowd pool (instantiated from
//   `minion` when there is no crowd).
// - health <= 0: the destroy sound, isGameOver, the destroy particle, the visible body hidden,
//   the win panel asked for (after 1 s), the spawner destroyed after 1 s, and the win report:
//   UserStats::ReportNumberedCompletion("DefenceBattleCompleteCount",
//   "daze_defence_battle_complete_", 5) (the counter always rises; reports only for n <= 5).
// - TakeHit(): a player's dinosaur got through: health - 1, a random tower-hit sound, the damage
//   particle, a "game" trace line spawner_hit {side:"enemy", hp}. Ignored once over or at 0.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace dino_defense {

class enemySpawner : public eng::MonoBehaviour {
 public:
  float Timer = 0.0f;
  float spawnDelay = 0.75f;
  eng::Ref<eng::Transform> center;
  int32_t health = 10;
  eng::Template minion;
  eng::Quaternion minionRotation = eng::Quaternion::identity();  // the template's rotation
  eng::Ref<eng::GameObject> destroyParticle;
  eng::Ref<eng::ParticleSystem> damageParticle;
  eng::Ref<eng::GameObject> spawnObjectVisual;
  int32_t levelNo = 0;

  int releases = 0;

  void Start() override;
  void Update() override;
  void TakeHit();
  void SendEvent();

 private:
  void Release();
  bool fallen_ = false;
};

}  // namespace dino_defense
