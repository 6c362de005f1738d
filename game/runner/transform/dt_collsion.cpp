/*
 * Turns what the player's body touches into form changes, deaths, jumps and the closing fight.
 * Each contact is sorted by the tag of the object touched, and for many tags the outcome depends
 * on the current form in _etype. A form gate sets three things that must agree: _etype for the
 * rules, index for the shown model and variant_ for its shown child. Every death or fail goes
 * through one latch, dead_, so the first cause wins. The finish starts a second phase: Finish
 * turns StartTapRoutine on, Update then feeds the tap bar each frame, and BossGrab turns it off
 * and converts the bar into the boss's countLimit.
 */
#include "game/runner/transform/dt_collsion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/runner/collsion.h"
#include "game/runner/transform/dt_boss.h"
#include "game/runner/transform/dt_controller.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_gates.h"
#include "game/runner/transform/dt_go_forward.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/transform/dt_world.h"
#include "game/runner/world/contact_fx.h"
#include "game/runner/world/popup.h"
#include "game/runner/world/staging.h"
#include "game/runner/slow_motion.h"

namespace Gorgostomp {

namespace {

constexpr eng::Color kGainGreen{0.25f, 1.0f, 0.35f, 1.0f};
constexpr eng::Color kLossRed{1.0f, 0.2f, 0.15f, 1.0f};

void Show(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}

// Takes a pointer to member, so a caller can name a clip without holding the manager. The clip is
// read only once a manager is found, and without one the call does nothing.
void Play(DTSoundManager::Clip DTSoundManager::*slot) {
  if (DTSoundManager* sm = DTSoundManager::SharedManager()) sm->PlaySFX(sm->*slot);
}

void SetKinematic(const eng::Ref<eng::Rigidbody>& rb, bool value) {
  if (rb) rb->isKinematic = value;
}

using player_body::ContactPoint;
using player_body::SmallShake;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up.

void DTCollsion::Start() {
  // References set in the scene win; only the unset ones are looked up here and below.
  if (!_rb) _rb = GetComponent<eng::Rigidbody>();
  if (_rb) {
    // The rig moves the body; physics only reports what it touches.
    _rb->useGravity = false;
    _rb->constraints = eng::RigidbodyConstraints::FreezeAll;
  }
  // Set before the range check because CurrentModel and CurrentAnimator go by index from here on.
  index = _defaultIndex;
  const int variant = eng::Random::Range(0, kDTVariantCount);
  // The size is cast to int so that a negative _defaultIndex compares correctly. A body with no
  // models at all passes both branches silently; only a bad number in a filled list is logged.
  if (_defaultIndex >= 0 && _defaultIndex < static_cast<int>(EvolveModels.size())) {
    for (size_t i = 0; i < EvolveModels.size(); ++i)
      if (EvolveModels[i]) EvolveModels[i]->SetActive(static_cast<int>(i) == _defaultIndex);
    ShowVariant(_defaultIndex, variant);
  } else if (!EvolveModels.empty()) {
    eng::Log::Warn("DTCollsion: no starting model " + std::to_string(_defaultIndex));
  }
  if (!_goforwardScript) _goforwardScript = GetComponentInParent<DTGoForward>();
  if (!m_DTGameManager) m_DTGameManager = DTGameManager::Instance;
  if (!controller) controller = GetComponentInParent<DTController>();
  if (!_popUp) _popUp = eng::Templates::Find(kPopUpTemplate);
  if (m_DTGameManager) {
    // These two hooks need a level manager, while the fail hook below is made in any case, so a
    // body without one still plays its death.
    DTGameManager::OnGameStartEvent.Add(this, &DTCollsion::IdleToRun);
    DTGameManager::OnGFightStartEvent.Add(this, &DTCollsion::RunToIdle);
  }
  DTGameManager::OnLevelFailEvent.Add(this, &DTCollsion::DeathAnim);
}

// The events are static members and outlive this body, so a handler left in them would be called
// on a destroyed object. RemoveAll also covers the hooks Start may have skipped.
void DTCollsion::OnDestroy() {
  DTGameManager::OnGameStartEvent.RemoveAll(this);
  DTGameManager::OnGFightStartEvent.RemoveAll(this);
  DTGameManager::OnLevelFailEvent.RemoveAll(this);
}

eng::GameObject* DTCollsion::CurrentModel() const {
  return player_body::ModelAt(EvolveModels, index);
}

// Looked up on every call and not cached, because a gate swaps the model and its animator with it.
// Callers must test for null.
eng::Animator* DTCollsion::CurrentAnimator() const {
  eng::GameObject* model = CurrentModel();
  return model ? model->GetComponentInChildren<eng::Animator>(true) : nullptr;
}

// The fallback to Instance covers a manager that came up only after Start had looked for one.
DTGameManager* DTCollsion::Manager() const {
  return m_DTGameManager ? m_DTGameManager.get() : DTGameManager::Instance.get();
}

// The caller must have checked that model is within EvolveModels, as the index is used unchecked.
// A child number beyond the last child hides every variant, is logged and is still stored in
// variant_, which is why RampJump clamps it.
void DTCollsion::ShowVariant(int model, int child) {
  eng::GameObject* go = EvolveModels[static_cast<size_t>(model)].get();
  if (!go) return;
  eng::Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(i == child);
  if (child >= t->childCount())
    eng::Log::Warn("DTCollsion: model " + std::to_string(model) + " has no variant " +
                   std::to_string(child));
  variant_ = child;
}

// ---------------------------------------------------------------------------------------------
// The reaction table.

void DTCollsion::OnTriggerEnter(eng::Collider* other) {
  if (!other) return;
  eng::GameObject* go = other->gameObject();
  // A reference, not a copy: a handler below must not destroy this object or change its tag while
  // later tests still read it.
  const std::string& tag = go->tag;

  if (tag == "Trap") {
    // Switching the trigger off keeps this trap from reporting again, and the bot's look-ahead
    // leaves out hazards whose trigger is off.
    other->SetEnabled(false);
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    Death("trap");
  }
  if (tag == "Spike") {
    if (_etype == DTEType::Bird) return;
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    Death("spike");
  }
  if (tag == "Boost") {
    Play(&DTSoundManager::Booost);
    other->SetEnabled(false);
    OnSpeedBoost.Invoke();
    // Only the animator of the form shown now speeds up; a model that a later gate brings in keeps
    // its own animator's speed.
    if (eng::Animator* anim = CurrentAnimator()) anim->speed = 1.4f;
    CamShake();
  }
  if (tag == "GateLevelUp") {
    Play(&DTSoundManager::FinalPortal);
    go->SetActive(false);
    // The growth is added to each axis, not multiplied. With the default 0.3 a body at scale 1
    // goes to 1.3, or to 2.3 as Obsticle. The target is worked out from the scale at the moment of
    // contact.
    const float extra = _evolveAmmount + (_etype == DTEType::Obsticle ? 1.0f : 0.0f);
    eng::DOScale(transform(), transform()->localScale() + eng::Vector3::one() * extra, 0.2f)
        .SetEase(eng::Ease::InBounce);
    DTGameManager* gm = Manager();
    DTCameraController* cam = gm ? gm->cam.get() : nullptr;
    // Without a camera controller on the manager, the one on the main camera is used.
    if (!cam) {
      if (eng::Camera* main = eng::Camera::main()) cam = main->GetComponent<DTCameraController>();
    }
    if (cam) cam->MoveCamY();
  }
  if (tag == "WallSolo") {
    other->SetEnabled(false);
    // Only the renderer is hidden, not the whole object: a child of an inactive object cannot
    // show, and the Rock case below still switches on the wall's first child.
    if (auto* mesh = go->GetComponent<eng::MeshRenderer>()) mesh->SetEnabled(false);
    ContactBurst(ContactKind::Wall, ContactPoint(other));
    if (_etype == DTEType::Rock) {
      Play(&DTSoundManager::WallHit);
      if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
      if (go->transform()->childCount() > 0) go->transform()->GetChild(0)->gameObject()->SetActive(true);
    } else {
      FailAtOnce("wall");
    }
  }
  if (tag == "Enemy") {
    other->SetEnabled(false);
    if (DTEnemy* enemy = go->GetComponentInChildren<DTEnemy>(true)) enemy->Death();
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    SmallShake();
    Eat();
  }
  if (tag == "Gate") GateHit(other);
  if (tag == "Walk") {
    // Undoes what "Copy" set up: the model turns back from 90 degrees and the upward movement
    // stops.
    if (eng::GameObject* model = CurrentModel())
      eng::DOLocalRotate(model->transform(), eng::Vector3::zero(), 0.3f);
    if (_goforwardScript) _goforwardScript->GoUp = false;
    SetKinematic(_rb, true);
  }
  if (tag == "Copy") {
    if (_etype == DTEType::climber) {
      if (_goforwardScript) _goforwardScript->GoUp = true;
      SetKinematic(_rb, true);
      if (eng::GameObject* model = CurrentModel())
        eng::DOLocalRotate(model->transform(), {0.0f, 0.0f, 90.0f}, 0.3f);
    } else {
      FailAtOnce("climb");
    }
  }
  if (tag == "Rock") {
    other->SetEnabled(false);
    if (_etype == DTEType::Rock) {
      Play(&DTSoundManager::Stone);
      if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
      // The tag may sit on a part below the DTRock or on an object above it, so parents are
      // searched first, then children, inactive ones included.
      DTRock* rock = go->GetComponentInParent<DTRock>();
      if (!rock) rock = go->GetComponentInChildren<DTRock>(true);
      if (rock) {
        rock->EnableRb();
      } else {
        eng::Log::Warn("DTCollsion: a \"Rock\" without a DTRock: '" + go->name + "'");
      }
    } else {
      ContactBurst(ContactKind::Hit, ContactPoint(other));
      FailAtOnce("rock");
    }
  }
  if (tag == "Blast") {
    if (_goforwardScript) _goforwardScript->GoUp = false;
    SetKinematic(_rb, true);
  }
  if (tag == "Ramp") RampJump(other);
  if (tag == "Bad") BossGrab(other);
  if (tag == "Finish") Finish(other);
  if (tag == "Water" && !other->isTrigger) WaterTouch();
}

void DTCollsion::OnCollisionEnter(const eng::Collision& collision) {
  // The tag is read from the collider that was touched; the collision's own object only stands in
  // when there is no collider.
  eng::GameObject* go = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (go && go->CompareTag("Water")) WaterTouch();
}

void DTCollsion::WaterTouch() {
  if (_etype == DTEType::Aqua || _etype == DTEType::Bird) return;
  Death("water");
}

namespace {

// True when this side or either side of its pair was already used. A gate with no DTMainGate above
// it stands alone, so only its own flag counts.
bool PairPassed(const DTGates& gate) {
  if (gate.isCollided) return true;
  const DTMainGate* pair = gate.GetComponentInParent<DTMainGate>();
  if (!pair) return false;
  return (pair->Gate1 && pair->Gate1->isCollided) || (pair->Gate2 && pair->Gate2->isCollided);
}

}  // namespace

void DTCollsion::GateHit(eng::Collider* other) {
  DTGates* gate = other->GetComponentInParent<DTGates>();
  if (!gate) {
    eng::Log::Warn("DTCollsion: a \"Gate\" without a DTGates above it: '" + other->gameObject()->name + "'");
    return;
  }
  // A pair gives one form. A body that touches both sides in one step gets both callbacks (they
  // are buffered for the step); the second finds the pair already passed.
  if (PairPassed(*gate)) return;
  Play(&DTSoundManager::PlusGlass);
  ContactBurst(ContactKind::GoodGate, ContactPoint(other));
  // Kept for the trace, since the switch below overwrites _etype.
  const DTEType from = _etype;
  // EvolveSystem shows the model but leaves index alone, so it is set here. CurrentAnimator in the
  // climber case below then reaches the new form's animator and not the old one's.
  index = gate->SelectedModelNo;
  EvolveSystem(gate->SelectedModelNo, gate->SelectedChildNo);
  gate->Collided();
  // GateType is a plain int, hence the casts and the default branch. An unknown number leaves
  // _etype as it was.
  switch (gate->GateType) {
    case static_cast<int>(DTEType::Bird):
      OnFlyGateCollsion.Invoke();
      SetKinematic(_rb, true);
      _etype = DTEType::Bird;
      break;
    case static_cast<int>(DTEType::Aqua):
      OnFishGateCollsion.Invoke();
      SetKinematic(_rb, false);
      _etype = DTEType::Aqua;
      break;
    case static_cast<int>(DTEType::climber):
      Play(&DTSoundManager::ClimbSound);
      SetKinematic(_rb, false);
      _etype = DTEType::climber;
      if (eng::Animator* anim = CurrentAnimator()) anim->speed = 1.2f;
      break;
    // The one known form that does not touch isKinematic; the body keeps the setting from before
    // the gate.
    case static_cast<int>(DTEType::Obsticle):
      _etype = DTEType::Obsticle;
      OnFlyGateCollsion.Invoke();
      break;
    case static_cast<int>(DTEType::Rock):
      SetKinematic(_rb, true);
      _etype = DTEType::Rock;
      break;
    case static_cast<int>(DTEType::Default):
      SetKinematic(_rb, false);
      _etype = DTEType::Default;
      break;
    default:
      eng::Log::Warn("DTCollsion: gate '" + gate->gameObject()->name + "' has an unknown type " +
                     std::to_string(gate->GateType));
      break;
  }
  eng::GameEvent("form")
      .Str("from", FormName(from))
      .Str("to", FormName(_etype))
      .Str("gate", gate->gameObject()->name)
      .Emit();
  // Tested after the form event, so a trace shows the change to Aqua first and the "land" death
  // after it.
  if (gate->GateType == static_cast<int>(DTEType::Aqua) &&
      gate->RoadType == static_cast<int>(DTERoadType::Land)) {
    Death("land");
  }
}

// While its own collider is off, the body takes no contacts, so whatever lies under the 0.6 s jump
// is passed over. Both branches at the end must run land, or the body would stay without contacts
// for the rest of the run. The collider is held as a Ref because the body may be gone when the
// jump ends.
void DTCollsion::RampJump(eng::Collider* ramp) {
  ramp->SetEnabled(false);
  eng::Ref<eng::Collider> own(GetComponent<eng::Collider>());
  if (own) own->SetEnabled(false);
  auto land = [own] {
    if (own) own->SetEnabled(true);
  };
  // The shown variant jumps and lands where it stood (a flyer keeps its height, a swimmer its
  // depth); the form's first child would be a hidden variant for two of the three.
  eng::GameObject* model = CurrentModel();
  eng::Transform* jumper = nullptr;
  if (model && model->transform()->childCount() > 0) {
    // Guards against a stored variant the model lacks: variant_ 2 on a model with two children
    // gives child 1.
    const int shown = std::clamp(variant_, 0, model->transform()->childCount() - 1);
    jumper = model->transform()->GetChild(shown);
  }
  if (jumper) {
    eng::DOLocalJump(jumper, jumper->localPosition(), 5.5f, 1, 0.6f).OnComplete(std::move(land));
  } else {
    // With no child to move there is no tween to hang the landing on, so a plain delay of the same
    // length brings the collider back.
    eng::DOVirtual::DelayedCall(0.6f, std::move(land), false).SetTarget(this);
  }
}

// ---------------------------------------------------------------------------------------------
// Death and failure.

void DTCollsion::Death(std::string_view cause) {
  // The latch is set before anything else happens, so a second hazard in the same step adds no
  // event and no second warning. Nothing in this class clears it again.
  if (dead_) return;
  dead_ = true;
  eng::GameEvent("death").Str("cause", cause).Emit();
  StartCoroutine(DeathRoutine(0.0f));
}

// Shares the latch with Death but skips the warning: the mover stops and the level fails within
// this call.
void DTCollsion::FailAtOnce(std::string_view cause) {
  if (dead_) return;
  dead_ = true;
  eng::GameEvent("death").Str("cause", cause).Emit();
  if (_goforwardScript) _goforwardScript->SpeedZero();
  if (DTGameManager* gm = Manager()) gm->LevelFail();
}

eng::Routine DTCollsion::DeathRoutine(float time) {
  // The body may be destroyed during the wait, so the Ref is taken before it and tested after it.
  // Past the co_await, members may be reached only through self.
  eng::Ref<DTCollsion> self(this);
  co_await eng::Wait(time);
  if (!self) co_return;
  if (DTGameManager* gm = self->Manager()) gm->ShowWarning();
}

// Death and FailAtOnce do not call this. It runs from OnLevelFailEvent, so it plays when the level
// fails and not at the contact itself.
void DTCollsion::DeathAnim() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("isDied");
  Play(&DTSoundManager::Death);
}

// ---------------------------------------------------------------------------------------------
// Form change.

void DTCollsion::EvolveSystem(int ModelNo, int ChildNo) {
  // Every check comes before the first change, so a rejected call leaves the shown model, its
  // variant and the scale untouched.
  if (ModelNo < 0 || ModelNo >= static_cast<int>(EvolveModels.size()) ||
      !EvolveModels[static_cast<size_t>(ModelNo)] || ChildNo < 0 || ChildNo >= kDTVariantCount) {
    eng::Log::Warn("DTCollsion: no model " + std::to_string(ModelNo) + " variant " +
                   std::to_string(ChildNo) + "; the form model stays");
    return;
  }
  ScaleNormal(0.5f);
  if (EvolveFx) EvolveFx->Play();
  // Hiding all models first means the result does not depend on which one was shown before.
  for (const auto& model : EvolveModels)
    if (model) model->SetActive(false);
  EvolveModels[static_cast<size_t>(ModelNo)]->SetActive(true);
  ShowVariant(ModelNo, ChildNo);
}

// ---------------------------------------------------------------------------------------------
// The finish, the power taps and the boss grab.

void DTCollsion::Finish(eng::Collider* finish) {
  DTGameManager* gm = Manager();
  Play(&DTSoundManager::EOL);
  SlowMotion();
  // From the next Update on, taps fill the bar, even while the camera is still travelling.
  StartTapRoutine = true;
  DTUiManager* hud = DTUiManager::InScene();
  if (hud) {
    Show(hud->TapFastPanel, true);
    Show(hud->ProgressBar, false);
  }
  SetKinematic(_rb, true);
  finish->SetEnabled(false);
  if (controller) controller->SetEnabled(false);
  eng::GameEvent("finish").Str("variant", "transform").Emit();

  eng::Ref<DTCollsion> self(this);
  // Runs later, when the camera turn ends, so it holds the body as a Ref and asks for the manager
  // afresh instead of keeping the pointer found above.
  auto turned = [self] {
    if (!self) return;
    DTGameManager* g = self->Manager();
    if (!g) return;
    g->IsFightScene = true;
    if (g->Boss) {
      DTBoss* boss = g->Boss->GetComponent<DTBoss>();
      eng::Animator* anim = (boss && boss->Anim) ? boss->Anim.get()
                                                 : g->Boss->GetComponentInChildren<eng::Animator>();
      if (anim) anim->Play("idle01");
    }
    eng::DOLocalRotate(self->transform(), {0.0f, 0.0f, 5.0f}, 0.5f);
    g->FightStart();
  };
  eng::Camera* cam = eng::Camera::main();
  eng::Transform* target = gm ? gm->FinalCamPos.get() : nullptr;
  if (!cam || !target) {
    eng::Log::Warn("DTCollsion: no main camera or final camera pose; the fight starts at once");
    // Without a camera move there is no tween to wait for, so the step is run directly; otherwise
    // the fight would never start.
    turned();
    return;
  }
  eng::DOLocalMove(cam->transform(), target->localPosition(), 1.0f);
  // The fight hangs on the 0.5 s turn, not on the 1 s move, so it begins while the camera is still
  // moving into place.
  eng::DOLocalRotate(cam->transform(), target->localEulerAngles(), 0.5f, eng::RotateMode::Fast)
      .OnComplete(std::move(turned));
}

void DTCollsion::Update() {
  if (StartTapRoutine) PowerTaps();
}

// The bar's value lives in the HUD, not here. With the defaults each tap adds 0.1 and a second
// drains 0.5, so five taps a second hold it level. At 2.5 a second the gain of 0.25 loses to the
// drain and the bar stays near empty; at 13 a second it climbs to the top.
void DTCollsion::PowerTaps() {
  DTUiManager* hud = DTUiManager::InScene();
  if (!hud) return;
  bool tapped = eng::Input::GetKey(eng::KeyCode::Space);
  // Several touches beginning in one frame count as a single tap.
  for (const eng::Touch& touch : eng::Input::touches())
    if (touch.phase == eng::TouchPhase::Began) tapped = true;
  // The limit is tested before adding, so the value can pass 1 for a moment: 0.95 becomes 1.05,
  // and further taps are refused until the drain brings it below 1.
  if (tapped && hud->timerInitvalue < 1.0f) {
    hud->timerInitvalue += _userTapIncrement;
    Play(&DTSoundManager::Tap);
    if (hud->Timer) hud->Timer->SetFillAmount(hud->timerInitvalue);
  }
  if (hud->timerInitvalue > 0.0f) {
    hud->timerInitvalue -= _tapDecrement * eng::Time::unscaledDeltaTime;
    if (hud->Timer) hud->Timer->SetFillAmount(hud->timerInitvalue);
  }
}

int DTCollsion::CountLimitFor(float fill, int current) {
  if (fill < 0.5f) return 7;
  if (fill > 0.5f && fill < 0.9f) return 10;
  if (fill >= 0.9f) return 17;
  return current;  // exactly 0.5
}

// Reads the fill the player sees, and the raw value only when the HUD has no Timer. With no HUD
// the fill is 0, which gives a limit of 7. The boss comes from the manager, or else from a search
// of the scene.
void DTCollsion::CheckTapPower() {
  DTGameManager* gm = Manager();
  DTBoss* boss = (gm && gm->Boss) ? gm->Boss->GetComponent<DTBoss>() : nullptr;
  if (!boss) boss = eng::FindObjectOfType<DTBoss>();
  DTUiManager* hud = DTUiManager::InScene();
  float fill = 0.0f;
  if (hud) fill = hud->Timer ? hud->Timer->fillAmount() : hud->timerInitvalue;
  if (!boss) {
    eng::Log::Warn("DTCollsion: no boss for the tap power");
    return;
  }
  boss->countLimit = CountLimitFor(fill, boss->countLimit);
  eng::GameEvent("power").Num("fill", fill).Int("countLimit", boss->countLimit).Emit();
}

void DTCollsion::BossGrab(eng::Collider* other) {
  Play(&DTSoundManager::Attack);
  // Ends the slow motion that Finish began.
  NormalTime();
  OnEolEvent.Invoke();
  // Taps are closed and the bar is scored before the animator check below, so the power counts
  // even when the boss cannot be carried.
  StartTapRoutine = false;
  CheckTapPower();
  if (DTUiManager* hud = DTUiManager::InScene()) Show(hud->TapFastPanel, false);
  DTBoss* boss = other->GetComponentInParent<DTBoss>();
  if (boss && boss->HitFX) boss->HitFX->Play();
  ContactBurst(ContactKind::Hit, ContactPoint(other));
  eng::Animator* bossAnim = other->GetComponentInParent<eng::Animator>();
  if (!bossAnim) {
    eng::Log::Warn("DTCollsion: the grabbed boss has no animator");
    return;
  }
  eng::Transform* carried = bossAnim->transform();
  // The parent must change first, since the position and angles set below are local to the body.
  carried->SetParent(transform());
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
  bossAnim->SetTrigger("Hit");
  carried->SetLocalPosition(kBossGrabPosition);
  carried->SetLocalEulerAngles(kBossGrabEuler);
}

// ---------------------------------------------------------------------------------------------
// Effects.

void DTCollsion::Eat() {
  if (_hitFx) _hitFx->Play();
  if (Index >= 0 && Index < static_cast<int>(EvolveModels.size()) &&
      EvolveModels[static_cast<size_t>(Index)]) {
    if (auto* anim = EvolveModels[static_cast<size_t>(Index)]->GetComponentInChildren<eng::Animator>())
      anim->SetTrigger("Attack");
  }
  Play(&DTSoundManager::Kill);
}

// The text is created under the body and so travels with it. It starts at _popUpPos when that is
// set, otherwise 3 units above the body's origin.
void DTCollsion::ShowPopUp(const std::string& text, eng::Color color) {
  if (!_popUp) return;
  eng::GameObject* popup = eng::Instantiate(_popUp, transform());
  if (!popup) return;
  if (_popUpPos) {
    popup->transform()->SetPosition(_popUpPos->position());
  } else {
    popup->transform()->SetLocalPosition({0.0f, 3.0f, 0.0f});
  }
  if (auto* floating = popup->GetComponent<FloatingText>()) floating->SetText(text, color);
}

void DTCollsion::PlusPopUp() { ShowPopUp("+3", kGainGreen); }

void DTCollsion::MinusPopUp(const std::string& text) { ShowPopUp(text, kLossRed); }

void DTCollsion::ScaleNormal(float ammount) { player_body::ScaleBump(transform(), ammount); }

void DTCollsion::CamShake() { SmallShake(); }

void DTCollsion::DisableAnimator() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetEnabled(false);
}

void DTCollsion::IdleToRun() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Walk");
}

void DTCollsion::RunToIdle() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Idle");
}

}  // namespace Gorgostomp
