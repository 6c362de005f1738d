// game/runner/transform: Gorgostomp::DTCollsion, the player body of the transform runner: it
// changes form at the form gates, and the road decides whether the form survives.
//
// Contract
// - Sits on the root of the transform player model (tag "Player"), with a trigger BoxCollider
//   and a Rigidbody (_rb; no gravity, every axis frozen: the rig moves it, physics only reports
//   what it touches; isKinematic follows the rules below; Start sets the no gravity and the
//   frozen axes itself). The body's +X is the run direction
//   (the rig's pivot turns it), so the turns below ((0, 0, 90) to climb, (0, 0, 5) at the
//   fight) pitch the model. EvolveModels holds one model per form in DTEType order, each with
//   three variant children; exactly one form and one variant are shown.
// - Start: shows EvolveModels[_defaultIndex] and one random variant of it; finds the
//   DTGoForward above, the level manager, its FakeCam, the first Animator below and the
//   DTController above (each when unset); subscribes IdleToRun to OnGameStartEvent and
//   RunToIdle to OnGFightStartEvent (with a level manager) and DeathAnim to OnLevelFailEvent.
// - OnTriggerEnter runs the reaction table in its order, every matching test applies, except
//   that a "Spike" met as a Bird ends the handling of that collider at once: "Trap" (death),
//   "Spike" (death unless Bird), "Boost" (Booost, OnSpeedBoost, animator speed 1.4, small
//   shake), "GateLevelUp" (FinalPortal, grow by _evolveAmmount over 0.2 s in-bounce, +1 more as
//   Obsticle; the camera rises to local height 20 over 1 s), "WallSolo" (Rock breaks it, else
//   fail at once), "Enemy" (eaten), "Gate" (the form gate: PlusGlass, index, EvolveSystem with
//   the gate's model and variant, Collided(), then by GateType: Bird fly + kinematic, Aqua fish
//   + not kinematic and death on a Land road, climber ClimbSound + not kinematic + animator
//   speed 1.2, Obsticle fly, Rock kinematic, Default not kinematic), "Walk" (upright over
//   0.3 s, GoUp off, kinematic), "Copy" (climber: GoUp on, kinematic, turned (0, 0, 90) over
//   0.3 s; else fail at once), "Rock" (Rock: Stone, "Attack", DTRock::EnableRb; else fail at
//   once), "Blast" (GoUp off, kinematic), "Ramp" (a 0.6 s jump in place of the shown
//   variant, the body's collider off meanwhile), "Bad" (the boss grab, below) and "Finish" (below).
//   A gate pair gives one form: a side of a pair already passed is ignored (a body touching
//   both sides in one step gets both callbacks).
// - Water: touching an object tagged "Water" kills every form but Aqua and Bird. The touch is
//   OnCollisionEnter, or OnTriggerEnter with a solid collider tagged "Water" (a kinematic body
//   makes no solid contacts, so the trigger reaching into the water counts as the touch).
// - Death (DeathRoutine(0)): ShowWarning on the level manager after `time` seconds. Fail at
//   once: SpeedZero, then LevelFail. A body dies once: after the first death or fail, later
//   ones are ignored (one warning, one fail screen).
// - Finish: EOL; time scale 0.2 and fixed step 0.2 x 0.02 s; StartTapRoutine on; TapFastPanel
//   shown, ProgressBar hidden; kinematic; the finish collider and the DTController off; the main
//   camera moves to FinalCamPos's local pose (1 s move, 0.5 s turn); when the turn ends:
//   IsFightScene, the boss plays "idle01", the body turns to (0, 0, 5) over 0.5 s,
//   FightStart().
// - Power taps, every frame while StartTapRoutine: a new touch (or Space held), while the HUD's
//   timerInitvalue is below 1, adds _userTapIncrement and plays Tap; then, while above 0, it
//   drains by _tapDecrement x unscaledDeltaTime (real time, so slow motion does not slow it);
//   the HUD's Timer fill follows. CheckTapPower(fill): below 0.5 -> countLimit 7, above 0.5 and
//   below 0.9 -> 10, 0.9 or more -> 17, exactly 0.5 keeps the boss's own value.
// - The boss grab ("Bad"): Attack; time scale 1, fixed step 0.02; OnEolEvent; StartTapRoutine
//   off; CheckTapPower; TapFastPanel hidden; the boss's HitFX plays; the boss root (the object
//   holding the Animator above that collider) goes under the body at kBossGrabPosition turned
//   kBossGrabEuler; "Attack" on the form's animator, "Hit" on the boss's.
// - EvolveSystem(ModelNo, ChildNo): ScaleNormal(0.5), EvolveFx, only EvolveModels[ModelNo]
//   shown with only its child ChildNo. Out of range numbers are logged and ignored.
// - Missing references (HUD, sound manager, animators, forward mover, boss) are skipped.
// - Trace (kind "game"): "form" {from, to, gate} at every form gate (form names of
//   FormName; gate = the gate object's name); "death" {cause} at the first death or fail
//   ("trap", "spike", "water", "wall", "rock", "climb", "land"); "power" {fill, countLimit}
//   in CheckTapPower; "finish" {variant "transform"} at the finish.
// - Feedback only (no rule depends on it): ContactFx bursts at gates, walls, rocks, enemies,
//   traps, spikes and the boss; the small shake at enemies. DeathAnim ("isDied", Death) plays
//   on the form shown, so the death is seen on the model the player has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/templates.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/runner/transform/dt_types.h"

namespace Gorgostomp {

class DTController;
class DTGameManager;
class DTGoForward;

class DTCollsion : public eng::MonoBehaviour {
 public:
  // The carried boss's pose under the body (whose +X is the run direction): ahead of the
  // player, facing it, off the ground. Tuned to the boss figure of game/content/dino_models.h.
  static constexpr eng::Vector3 kBossGrabPosition{2.6f, 0.5f, 0.0f};
  static constexpr eng::Vector3 kBossGrabEuler{0.0f, -90.0f, -10.0f};

  eng::Event OnSpeedBoost, OnFlyGateCollsion, OnFishGateCollsion, OnEolEvent;
  eng::Event OnWrongLand, OnRightLand, OnDefaultgateCollsion, OnAttack;  // never raised

  // Scene settings.
  float _evolveAmmount = 0.3f;
  int _defaultIndex = 0;
  eng::Template _popUp;
  eng::Ref<eng::Transform> _popUpPos;
  eng::Ref<eng::ParticleSystem> _hitFx;
  eng::Ref<eng::ParticleSystem> EvolveFx;
  std::vector<eng::Ref<eng::GameObject>> EvolveModels;
  float ScaleAmoount = 0.3f;
  float _userTapIncrement = 0.1f;
  float _tapDecrement = 0.5f;
  ePlayerType _playerType = ePlayerType::Player;

  // State.
  DTEType _etype = DTEType::Default;
  int Index = 0;
  int index = 0;
  eng::Ref<eng::Rigidbody> _rb;
  eng::Ref<DTGoForward> _goforwardScript;
  eng::Ref<DTGameManager> m_DTGameManager;
  eng::Ref<DTController> controller;
  bool StartTapRoutine = false;

  ePlayerType PlayerType() const { return _playerType; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  void EvolveSystem(int ModelNo, int ChildNo);
  void CheckTapPower();
  // The tap-power rule on its own (pure): the wall limit for a bar `fill`, or `current` at 0.5.
  static int CountLimitFor(float fill, int current);
  eng::Routine DeathRoutine(float time);
  void DeathAnim();
  void Eat();
  void PlusPopUp();
  void MinusPopUp(const std::string& text);
  void ScaleNormal(float ammount);
  void IdleToRun();
  void RunToIdle();
  void DisableAnimator();
  void CamShake();

  // The shown form model (EvolveModels[index]) and its Animator, or null.
  eng::GameObject* CurrentModel() const;
  eng::Animator* CurrentAnimator() const;
  // True once the body died or failed this run.
  bool dead() const { return dead_; }
  // The variant shown of the current form (0..2).
  int variant() const { return variant_; }

 private:
  void Death(std::string_view cause);
  void FailAtOnce(std::string_view cause);
  void WaterTouch();
  void Finish(eng::Collider* finish);
  void BossGrab(eng::Collider* other);
  void PowerTaps();
  void GateHit(eng::Collider* other);
  void RampJump(eng::Collider* ramp);
  void ShowVariant(int model, int child);
  void ShowPopUp(const std::string& text, eng::Color color);
  DTGameManager* Manager() const;
  bool dead_ = false;
  int variant_ = 0;
};

}  // namespace Gorgostomp
