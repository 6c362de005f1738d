/*
 * Runs the enemy tower: Start derives the release delay and health from the stored level, and
 * Update releases random batches of dinosaurs whenever the timer is due. TakeHit only lowers
 * health and gives feedback; the fall itself happens in the next Update, which ends the game, asks
 * for the win panel and reports the win. Game over or a fallen tower stops both paths.
 */
#include "game/defense/enemy_spawner.h"

#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/difficulty.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/sound_manager_defense.h"
#include "game/defense/ui_manager_defence.h"
#include "game/services/user_stats.h"

namespace dino_defense {

void enemySpawner::Start() {
  if (!center) center = transform();
  levelNo = eng::PlayerPrefs::GetInt(kLevelKey, 0);
  spawnDelay = EnemySpawnDelay(levelNo);
  health = EnemySpawnerHealth(levelNo);
  Timer = eng::Time::time + spawnDelay;
}

void enemySpawner::Update() {
  if (GameManager_def::GameOver() || fallen_) return;
  const int count = eng::Random::Range(0, 3);
  if (eng::Time::time >= Timer) {
    for (int i = 0; i < count; ++i) {
      Release();
      // Rearming inside the loop means a draw of 0 leaves the timer due, so the next frame draws
      // again.
      Timer = eng::Time::time + spawnDelay;
      eng::Log::Debug("Spawned dinos");
    }
  }
  if (health <= 0) {
    // Set first so the fall runs once, even with no manager to hold isGameOver, during the second
    // before the object is destroyed.
    fallen_ = true;
    if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->towerDestroySfx);
    if (GameManager_def* gm = GameManager_def::Current()) gm->isGameOver = true;
    if (destroyParticle) destroyParticle->SetActive(true);
    if (spawnObjectVisual) spawnObjectVisual->SetActive(false);
    if (UiManagerDefence* ui = UiManagerDefence::Current()) ui->ShowWin();
    eng::Object::Destroy(gameObject(), 1.0f);
    SendEvent();
  }
}

void enemySpawner::Release() {
  ++releases;
  const eng::Vector3 at = transform()->position();
  DefenseCrowd* crowd = DefenseCrowd::Current();
  eng::GameObject* dino = crowd ? crowd->Spawn(kEnemyDino, at, minionRotation)
                                : eng::Instantiate(minion, at, minionRotation);
  if (!dino) return;
  // Whole-number lane positions -4 .. 5.
  const int x = eng::Random::Range(-4, 6);
  if (auto* mover = dino->GetComponent<PlayerMoverDefense>()) mover->SlideX(static_cast<float>(x), 2.0f);
}

void enemySpawner::TakeHit() {
  // A fallen tower (health 0, falling at its next frame) takes no more hits.
  if (GameManager_def::GameOver() || fallen_ || health <= 0) return;
  --health;
  if (auto* sm = soundManagerDefense::Shared()) sm->PlayRandomSFX(sm->towerHitSfx);
  if (damageParticle) damageParticle->Play();
  eng::GameEvent("spawner_hit").Str("side", "enemy").Int("hp", health).Emit();
}

void enemySpawner::SendEvent() {
  Morvik::UserStats::GetInstance()->ReportNumberedCompletion(
      kBattleCountKey, Morvik::UserStats::kDefenceBattleCompletePrefix, kReportedWins);
}

}  // namespace dino_defense
