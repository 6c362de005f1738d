// game/runner: Gorgostomp::Collsion, the player body on every spawned dinosaur model.
//
// Contract
// - Sits on the root of each skin template, the object tagged "Player", with a trigger collider
//   and a kinematic rigidbody. EvolveModels are the evolution models under the root, smallest
//   first; exactly one is active. Index is the one shown.
// - Start: _eolSpeed = 4; c = the Controller on this object or above it (the rig), m_GameManager =
//   GameManager::Instance, _gunManager = the GunManager below the body (inactive ones too),
//   _popUp = the registered "PopUp" template, each only when not already set.
// - OnTriggerEnter runs the reaction table in its order, and every test that matches applies:
//   "Enemy" (eaten), WallSolo (death), Gate (+3 / -3), GunGate (a gun and a speed), "Trap" (-3),
//   "Boost" (speed 5), "Good" food (+1), "Bad" (-1), "Spike"/"Chorki" (-1 and a fade), "Ramp"
//   (a jump with the body's collider off), "Bad" in a carry-the-boss scene (the boss grab) and
//   "Finish" (the end-of-run sequence of the scene's variant).
// - The boss grab moves the object holding the animator above the "Bad" collider (the boss
//   root, whose origin is the figure's feet) under the body at once, at local (0, 0.5, 3)
//   turned (-10, 180, 0) (bossType 0 keeps its rotation): carried in front at the height of the
//   end walls. docs/levels.md says why this pose.
// - Evolution is tested only when Level lands on a multiple of _collectToUpgrade (the C++
//   remainder, so -2 counts). EvolveSystem adds 0.33 to the HUD bar, DEvolveSystem 0.333; a step
//   in either direction clamps Index to the model array and raises the follower's MaxSpeed by
//   _speedIncreaseAmmount, also when the model does not change. The bar resets to 0 0.3 s after
//   a step.
// - Fight (tap variant): while the level manager's IsFightScene is set, timer runs; every 0.6 s
//   it returns to 0 and canClick is set. A new press with canClick (and the boss not yet
//   defeated) runs one FightHit: enemy bar -20, FinishHim at 20, Boss::Death and GameOver at 0.
// - EnableGun(i): the gun manager shows only gun i; when the shown model has an object named
//   "SkinnedMesh" below it (the rig's skinned mesh), the gun set moves to the mount reached from
//   that object's parent as child 1 -> child 0 -> child 0; then it sits at local (0, 1, 0).
// - Ramps: MaxSpeed and speed +1.5 for the 0.6 s jump of the model's first child (its body
//   root, which rests where the jump lands, local (0, 0.3, 0)); the body's
//   collider is off until the jump lands (so it meets nothing meanwhile), then both get -1.5.
// - Finish: the follower and the steering stop, the main camera goes to FinalCamPos (tap fight)
//   or FinalCamPos1 (carry-the-boss, at time scale 0.2 with canGoForward), moved back along the
//   pose's view while within 0.6 m of the player's model or the boss; when its turn ends
//   IsFightScene is set and GameManager::FightStart runs.
// - The enemy bar is the HelasthBar on the HUD's EnemyHealthBar; without one the body counts
//   the boss's health itself (from 100, logged once).
// - canGoForward moves the top of the body's hierarchy along world +Z at _eolSpeed.
// - Feedback (looks and sounds only; the rules above do not depend on it): every contact plays a
//   ContactFx burst of its kind where the other object's renderers are (gates by type, food,
//   walls, and a hit burst for enemies, traps, spikes and "Bad"); enemies, killer walls and
//   "Bad" also get the small shake, killer walls WallHit and "Bad" ObsticleHit. Popups: a good
//   gate "+3" green, food "+1" orange, MinusPopUp(text) red; each above the shown model's head
//   unless _popUpPos is set; Start makes six popups ahead, inactive, and a popup that has
//   played out is kept, inactive, and shown again for the next one. Every evolution step starts a 0.35 s pulse on the shown model: its
//   scale pops to 1.35x and back, and its renderers take emissive copies of their materials (one
//   copy per material, white up, red down; Start copies those of every evolve model) fading
//   out; then the originals come back
//   (pulsing()). The growth label "LV n" (n = Level, at least 0) floats over the model facing
//   the camera during the run, hidden once the fight or the carry starts. At the finish the
//   finish's arch (kFinishArchName) sinks into the ground.
// - Every missing reference (HUD parts, animators, sound manager, follower, camera, boss) is
//   skipped; nothing here throws.
// - Trace (kind "game"): "level_change" {from, to, cause} at every change of Level, "evolve" /
//   "devolve" {index} at every evolution step, "death" {cause} in DeathCall, "finish" {variant}.
// - The helpers in player_body are shared with the transform runner's body (DTCollsion):
//   SmallShake (the main camera shakes 0.2 s, strength 3), ContactPoint (the middle of the
//   other object's renderers, else half a metre above its position), ScaleBump (the scale grows
//   by `amount` on each axis in 0.1 s, in-bounce, then shrinks back in 0.05 s) and ModelAt (the
//   model at `index`, or null out of range).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace Gorgostomp {

namespace player_body {
void SmallShake();
eng::Vector3 ContactPoint(eng::Collider* other);
void ScaleBump(eng::Transform* t, float amount);
eng::GameObject* ModelAt(const std::vector<eng::Ref<eng::GameObject>>& models, int index);
}  // namespace player_body

class Controller;
class GameManager;
class GunManager;

class Collsion : public eng::MonoBehaviour {
 public:
  // Scene settings.
  eng::Template _popUp;
  eng::Ref<eng::Transform> _popUpPos;
  eng::Ref<GunManager> _gunManager;
  int _collectToUpgrade = 2;
  float _speedIncreaseAmmount = 0.4f;
  float _eolSpeed = 10.0f;
  eng::Ref<eng::ParticleSystem> _hitFx;
  eng::Ref<eng::ParticleSystem> EvolveFx;
  int Index = 0;
  std::vector<eng::Ref<eng::GameObject>> EvolveModels;
  eng::Ref<Controller> c;
  float ScaleAmoount = 0.3f;
  eng::Ref<GameManager> m_GameManager;
  eng::Ref<eng::GameObject> Laser;

  // Run state.
  float timer = 0.0f;
  bool canClick = false;
  bool hasGun = false;
  float currentSpeed = 0.0f;
  bool canGoForward = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider* other) override;

  void EvolveSystem();
  void DEvolveSystem();
  void FillAmount(float value);
  void PlusPopUp();
  void MinusPopUp(const std::string& text);
  void Eat();
  // `cause` only names the death in the trace.
  void DeathCall(std::string_view cause = "wall");
  void ScaleNormal(float ammount);
  void EnableModel(int index);
  void EnableGun(int index);
  void StopGoingForward() { canGoForward = false; }
  void CamShake();
  void DisableAnimator();
  void IdleToRun();
  void RunToIdle();

  // One fight hit (started by a fight tap).
  eng::Routine FightHit();

  // A popup with `text` in `color` above the model (or at _popUpPos).
  void ShowPopUp(const std::string& text, eng::Color color);
  // A new popup under the body; one with a FloatingText joins the pool.
  eng::GameObject* MakePopUp();
  // Makes the pool's popups ahead of the run, inactive.
  void FillPopUpPool();
  // The growth label over the model ("LV n"), and whether the evolve pulse is running.
  eng::TextMesh* growthLabel() const { return growthLabel_.get(); }
  bool pulsing() const { return pulse_.active; }

  // The shown model's Animator, or null.
  eng::Animator* CurrentAnimator() const;
  eng::GameObject* CurrentModel() const;

 private:
  void ChangeLevel(int delta, std::string_view cause);
  void EvolutionStep(bool up);
  void RampJump(eng::Collider* ramp);
  void BossGrab(eng::Collider* other);
  void Finish(eng::Collider* finish);
  void PlaySound(const std::shared_ptr<eng::AudioClip>& clip) const;
  eng::Routine BarReset();

  float ModelTop() const;  // the top of the shown model, in the body's local height
  void MakeGrowthLabel();
  void UpdateGrowthLabel();
  std::string GrowthText() const;
  // The flash copy of `original`, made on first use; PrepareFlashCopies makes those of every
  // evolve model's renderers up front, so a pulse allocates nothing.
  const std::shared_ptr<eng::Material>& FlashCopy(const std::shared_ptr<eng::Material>& original);
  void PrepareFlashCopies();
  void StartPulse(bool up);
  void StepPulse(float dt);
  void EndPulse();

  struct Pulse {
    bool active = false;
    eng::Ref<eng::GameObject> model;
    eng::Vector3 baseScale = eng::Vector3::one();
    eng::Color flash;
    float elapsed = 0.0f;
    std::vector<std::pair<eng::Ref<eng::MeshRenderer>, std::shared_ptr<eng::Material>>> restore;
  };
  Pulse pulse_;
  std::vector<eng::MeshRenderer*> pulseRenderers_;  // StartPulse's scratch, kept for its capacity
  // Keyed by the original (held, so a key never stands for another material).
  std::map<std::shared_ptr<eng::Material>, std::shared_ptr<eng::Material>> flashCopies_;
  eng::Ref<eng::TextMesh> growthLabel_;
  std::vector<eng::Ref<eng::GameObject>> popups_;  // the popups made so far, reused once played
  std::vector<eng::Ref<eng::TextMesh>> growthTexts_;  // the growth label's face and outline
  float fallbackEnemyHealth_ = 100.0f;  // when the HUD has no enemy health bar
  bool warnedNoBar_ = false;
};

}  // namespace Gorgostomp
