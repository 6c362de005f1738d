// game/ui: Gorgostomp::Fighter (the player's side of the tap fight) and FighterBoss (the boss's
// side), working on their FightManager and its HUD (FightManager::Hud()).
//
// Contract, Fighter
// - Start (SelectRandom): shows one of _players at random (uniform, eng::Random), hides the
//   others, and takes _anim and HitFX from the first of its children (itself included) that
//   has them, unless they were set. No candidates: one log line, nothing shown.
// - Every frame (AttackRoutine): timer += frame time; at 0.6 s timer = 0 and canClick = true
//   (from the scene start on, taps or not). A press of the screen this frame with canClick, the
//   fight begun (startGame) and not over: canClick = false and LaserRoutine. So one attack per
//   0.6 s window counts; extra taps are ignored.
// - LaserRoutine: trigger "Attack"; the GunShot sound; the HUD's praise text; enemy bar -10;
//   the bar's blink; the boss's GotHit; the game event "boss_hit" {health}. At exactly 10 left
//   FinishHim shows; at 0 or less FinishHim and TapFastPanel hide and the boss's Death runs.
//   Without an enemy bar the attack still animates and the boss still reacts (one log line).
// - GotHit (routine, started by the boss's strike): 0.15 s later HitFX plays and the shown
//   model recoils: local z to -0.48 and local rotation to (-10, 0, 0) in 0.2 s (sine-in), both
//   back to 0 in 0.05 s. DeathAnim triggers "Die".
//
// Contract, FighterBoss
// - Start: reads the boss index from BossKey() ("BossNo", 0..BossCount()-1, default 0; a stored
//   value out of range logs and shows boss 0), shows _bosses[index], hides the others, and
//   takes Anim and HitFX from under it unless set.
// - Every frame while the fight is begun and not over: timer += frame time; at AttackDelay (4 s)
//   HitByEnemySFX plays, timer = 0, "Attack" triggers, the player's GotHit and
//   HealthDecreaseRoutine start.
// - HealthDecreaseRoutine: 0.5 s later (even when the fight ended meanwhile) the camera shakes
//   (0.2 s, strength 0.5, vibrato 10, randomness 90, fading) and the player bar loses 20
//   (game event "player_hit" {health}). At exactly 0, while the boss still stands: the
//   player's DeathAnim, IsGameOver, FightUi hides, EndUi (the defeat panel) shows, game event
//   "fight_lost". A late strike after the boss's defeat lowers the bar but the fight stays won.
// - GotHit: the camera shake, HitFX, trigger "Hit", the same recoil as the player's, and
//   RedFadeOnMat (the boss's meshes draw red for 0.1 s, then in their own materials again).
// - Death: BossDisapearRoutine, FightUi hides, trigger "Death", IsGameOver, game event
//   "fight_won". BossDisapearRoutine: the shown model's SimpleRotator spins, PoofFX plays,
//   0.3 s later SkullFX plays and the model hides; 1.5 s later EndDelay: CompleteUI (the
//   victory panel) shows and the manager's GameEnd raises OnFightEndEvent.
// - GotHit, Death and BossKey/BossCount are virtual for the transform twins.
// - Main thread only.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"

namespace Gorgostomp {

class FightManager;
class FighterBoss;

// The fight's recoil of a model: back and tilted in 0.2 s (sine-in), home again in 0.05 s.
void FightRecoil(eng::Transform* model);
// The fight's camera shake: 0.2 s, strength 0.5, vibrato 10, randomness 90, fading out.
void FightShake();

class Fighter : public eng::MonoBehaviour {
 public:
  static constexpr float kWindow = 0.6f;
  static constexpr float kDamage = 10.0f;

  std::vector<eng::Ref<eng::GameObject>> _players;
  eng::Ref<FightManager> _manager;
  float timer = 0.0f;
  bool canClick = false;
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::ParticleSystem> HitFX;
  eng::Ref<eng::GameObject> shown;  // the candidate SelectRandom showed

  void Start() override;
  void Update() override;

  void SelectRandom();
  void AttackRoutine();
  eng::Routine LaserRoutine();
  void DeathAnim();
  eng::Routine GotHit();

 private:
  FighterBoss* Opponent() const;
};

class FighterBoss : public eng::MonoBehaviour {
 public:
  static constexpr float kStrikeDelay = 0.5f;
  static constexpr float kDamage = 20.0f;
  static constexpr float kPoofToSkull = 0.3f;
  static constexpr float kSkullToPanel = 1.5f;

  std::vector<eng::Ref<eng::GameObject>> _bosses;
  eng::Ref<FightManager> _manager;
  eng::Ref<eng::Animator> Anim;
  float AttackDelay = 4.0f;
  float timer = 0.0f;
  eng::Ref<eng::ParticleSystem> HitFX;
  eng::Ref<eng::ParticleSystem> PoofFX;
  eng::Ref<eng::ParticleSystem> SkullFX;
  eng::Ref<eng::GameObject> shown;  // the boss model Start showed
  bool isDead = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  virtual void GotHit();
  eng::Routine RedFadeOnMat();
  eng::Routine HealthDecreaseRoutine();
  virtual void Death();
  eng::Routine BossDisapearRoutine();
  void EndDelay();

  virtual const char* BossKey() const { return "BossNo"; }
  virtual int BossCount() const { return 5; }

 protected:
  void Strike();
  Fighter* Opponent() const;

 private:
  void EndFlash();
  std::vector<std::pair<eng::Ref<eng::MeshRenderer>, std::shared_ptr<eng::Material>>> flashed_;
  // One red copy per original material, made at the first hit.
  std::map<std::shared_ptr<eng::Material>, std::shared_ptr<eng::Material>> redCopies_;
};

}  // namespace Gorgostomp
