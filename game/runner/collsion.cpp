/*
 * Turns the player body's trigger contacts into level changes, effects and sounds, then plays the
 * end of the run. OnTriggerEnter changes the level first and asks for an evolution step second,
 * because the step reads the new level to decide whether to swap models. Index ties the parts
 * together: animators, gun mount, popup height and pulse all look up the shown model through it.
 * Finish stops the follower and steering, sends the camera to its final pose and, once the turn
 * ends, raises IsFightScene. Update advances the pulse and label, and in the tap variant turns
 * presses into FightHit calls until GameOver is set.
 */
#include "game/runner/collsion.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/runner/boss.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/sound_manager.h"
#include "game/runner/world/contact_fx.h"
#include "game/runner/world/enemy.h"
#include "game/runner/world/gate.h"
#include "game/runner/world/gun.h"
#include "game/runner/world/gun_gate.h"
#include "game/services/haptic_controller.h"
#include "game/runner/world/popup.h"
#include "game/runner/world/staging.h"
#include "game/runner/world/wall.h"
#include "game/runner/slow_motion.h"

namespace Gorgostomp {

namespace {

constexpr float kFightTapInterval = 0.6f;
// Added to both MaxSpeed and speed at take-off and subtracted from both on landing, so the two
// places must use the same value.
constexpr float kRampBoost = 1.5f;
constexpr float kBoostSpeed = 5.0f;
// From the fallback health of 100 this gives 80, 60, 40, 20, 0: five hits to win.
constexpr float kFightDamage = 20.0f;
constexpr float kArchSink = 6.0f;  // deeper than the arch is tall
constexpr float kShotMargin = 0.6f;  // how close a shot's camera may come to a figure
// Where the grabbed boss rides under the body: its feet half a metre up and 3 m ahead, so its
// chest meets the player's front and its figure spans the end walls' height; turned to face the
// player, leaning back. (The boss's origin is at its feet; see docs/levels.md.)
constexpr eng::Vector3 kCarryPosition{0.0f, 0.5f, 3.0f};
constexpr eng::Vector3 kCarryEuler{-10.0f, 180.0f, 0.0f};
// Popup and burst colours: green for a gain, red for a loss, orange for food.
constexpr eng::Color kGainGreen{0.25f, 1.0f, 0.35f, 1.0f};
constexpr eng::Color kLossRed{1.0f, 0.2f, 0.15f, 1.0f};
constexpr eng::Color kFoodOrange{1.0f, 0.7f, 0.15f, 1.0f};
// The evolve pulse: a flash of emission (white up, red down) and a scale pop of the new model.
constexpr float kPulseTime = 0.35f;
constexpr float kPulsePeak = 1.35f;
constexpr eng::Color kFlashUp{1.0f, 1.0f, 0.85f, 1.0f};
constexpr eng::Color kFlashDown{1.0f, 0.25f, 0.2f, 1.0f};
// The content names the skinned mesh of a model's rig with this object name.
constexpr const char* kSkinnedMeshName = "SkinnedMesh";

// Lets callers switch HUD parts without testing whether the scene has set them.
void Show(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}

// Depth first, parent before its own children, and the first match wins. The starting transform
// itself is not tested, only what lies below it.
eng::Transform* FindDeep(eng::Transform* t, const std::string& name) {
  if (!t) return nullptr;
  for (int i = 0; i < t->childCount(); ++i) {
    eng::Transform* child = t->GetChild(i);
    if (child->gameObject()->name == name) return child;
    if (eng::Transform* found = FindDeep(child, name)) return found;
  }
  return nullptr;
}

// A null parent gives null back, so calls can be nested to walk a path and checked once at the
// end. The index must not be negative; only the upper end is tested.
eng::Transform* ChildAt(eng::Transform* t, int index) {
  return (t && index < t->childCount()) ? t->GetChild(index) : nullptr;
}

Boss* BossOf(GameManager* gm) {
  return (gm && gm->Boss) ? gm->Boss->GetComponent<Boss>() : nullptr;
}

// The animator set on the Boss component wins; the one on the boss object itself is the fallback.
eng::Animator* BossAnimator(GameManager* gm) {
  Boss* boss = BossOf(gm);
  if (boss && boss->Anim) return boss->Anim.get();
  return (gm && gm->Boss) ? gm->Boss->GetComponent<eng::Animator>() : nullptr;
}

}  // namespace

namespace player_body {

void SmallShake() {
  if (eng::Camera* cam = eng::Camera::main())
    eng::DOCameraShakePosition(cam->transform(), 0.2f, 3.0f, 10, 90.0f, true);
}

eng::Vector3 ContactPoint(eng::Collider* other) {
  eng::Bounds b;
  if (RendererBounds(other->gameObject(), b)) return b.center;
  return other->transform()->position() + eng::Vector3::up() * 0.5f;
}

// Both tweens are relative, the second by the negated amount, so no start scale has to be stored:
// with 0.3, a scale of 1 goes to 1.3 and back to 1.
void ScaleBump(eng::Transform* t, float amount) {
  const eng::Vector3 grow = eng::Vector3::one() * amount;
  eng::DOScale(t, grow, 0.1f).SetRelative().SetEase(eng::Ease::InBounce).OnComplete([t, grow] {
    eng::DOScale(t, grow * -1.0f, 0.05f).SetRelative();
  });
}

// A null result can also mean an empty entry within range, so callers test the pointer and not the
// index.
eng::GameObject* ModelAt(const std::vector<eng::Ref<eng::GameObject>>& models, int index) {
  if (index < 0 || index >= static_cast<int>(models.size())) return nullptr;
  return models[static_cast<size_t>(index)].get();
}

}  // namespace player_body

using player_body::ContactPoint;
using player_body::SmallShake;

void Collsion::Start() {
  // Set without a condition, unlike the references below, so a value from the scene does not
  // survive Start.
  _eolSpeed = 4.0f;
  if (!c) c = GetComponent<Controller>();
  if (!c) c = GetComponentInParent<Controller>();  // the steering sits on the rig above the model
  if (!m_GameManager) m_GameManager = GameManager::Instance;
  if (!_gunManager) _gunManager = GetComponentInChildren<GunManager>(true);
  // Has to come before FillPopUpPool, which does nothing without a template.
  if (!_popUp) _popUp = eng::Templates::Find(kPopUpTemplate);
  FillPopUpPool();
  ContactFx::Prepare();
  MakeGrowthLabel();
  PrepareFlashCopies();
  // The effects' first bursts come in the run; their buffers are made with the scene.
  if (EvolveFx) EvolveFx->Reserve();
  if (_hitFx) _hitFx->Reserve();
}

eng::GameObject* Collsion::CurrentModel() const {
  return player_body::ModelAt(EvolveModels, Index);
}

eng::Animator* Collsion::CurrentAnimator() const {
  eng::GameObject* model = CurrentModel();
  return model ? model->GetComponent<eng::Animator>() : nullptr;
}

void Collsion::PlaySound(const std::shared_ptr<eng::AudioClip>& clip) const {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(clip);
}

namespace {
// The clip of a sound-manager slot, or null without a manager.
std::shared_ptr<eng::AudioClip> Clip(SoundManager::Clip SoundManager::*slot) {
  // The slot is a pointer to member, so callers can name a clip without first checking that a
  // manager exists.
  SoundManager* sm = SoundManager::SharedManager();
  return sm ? sm->*slot : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Reactions.

void Collsion::OnTriggerEnter(eng::Collider* other) {
  // The tests are separate ifs and not a chain, so one object can set off several reactions, and
  // their order matters where two share a tag.
  if (!other) return;
  eng::GameObject* go = other->gameObject();
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  PathFollower* follower = gm ? gm->p.get() : nullptr;

  if (go->tag == "Enemy") {
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    SmallShake();
    // With its collider off, the same enemy cannot be met a second time.
    other->SetEnabled(false);
    if (Enemy* enemy = other->GetComponentInChildren<Enemy>(true)) enemy->Death();
    Eat();
  }
  if (other->GetComponent<WallSolo>()) {
    ContactBurst(ContactKind::Wall, ContactPoint(other));
    SmallShake();
    PlaySound(Clip(&SoundManager::WallHit));
    DeathCall("wall");
  }
  if (Gate* gate = other->GetComponent<Gate>()) {
    const eng::Vector3 at = ContactPoint(other);  // before the panel is hidden
    if (gate->DisablePart) gate->DisablePart->SetActive(false);
    other->SetEnabled(false);
    if (gate->gateType == GateType::Good) {
      ContactBurst(ContactKind::GoodGate, at);
      PlusPopUp();
      PlaySound(Clip(&SoundManager::PlusGlass));
      Morvik::HapticController::PlayHaptic(Morvik::HapticController::Type::Light);
      // The level must change before EvolveSystem tests it. With _collectToUpgrade at 2, a gate
      // taken at level 1 gives 4 and a step; taken at level 0 it gives 3 and no step.
      ChangeLevel(3, "good_gate");
      EvolveSystem();
      // Comes on top of the 0.33 that EvolveSystem has just added. If a step happened, BarReset
      // empties the bar 0.3 s later; otherwise the fill stays.
      FillAmount(1.0f);
    } else if (gate->gateType == GateType::Bad) {
      ContactBurst(ContactKind::BadGate, at);
      SmallShake();
      MinusPopUp("-3");
      PlaySound(Clip(&SoundManager::MinusGate));
      Morvik::HapticController::PlayHaptic(Morvik::HapticController::Type::Warning);
      ChangeLevel(-3, "bad_gate");
      DEvolveSystem();
    }
  }
  if (GunGate* gunGate = other->GetComponent<GunGate>()) {
    ContactBurst(ContactKind::GunGate, ContactPoint(other));
    if (gunGate->DisablePart) gunGate->DisablePart->SetActive(false);
    other->SetEnabled(false);
    hasGun = true;
    PlaySound(Clip(&SoundManager::Gungate));
    float speed = currentSpeed;
    // The gate types are matched by hand to the gun manager's indices, so a change in the order of
    // the guns there needs the same change here.
    switch (gunGate->gateType) {
      case eGunType::MachineGun:
        EnableGun(1);
        break;
      case eGunType::Jetpack:
        EnableGun(3);
        speed = kBoostSpeed;
        break;
      case eGunType::Bzooka:
        EnableGun(0);
        break;
      case eGunType::CrazyGun:
        EnableGun(2);
        break;
    }
    if (follower) follower->speed = speed;
  }
  if (go->tag == "Trap") {
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    SmallShake();
    MinusPopUp("-3");
    other->SetEnabled(false);
    PlaySound(Clip(&SoundManager::MinusGate));
    ChangeLevel(-3, "trap");
    DEvolveSystem();
    PlaySound(Clip(&SoundManager::ObsticleHit));
  }
  if (go->tag == "Boost") {
    // Sets the speed outright instead of adding to it, and leaves MaxSpeed alone.
    if (follower) follower->speed = kBoostSpeed;
    other->SetEnabled(false);
  }
  if (go->tag == "Good") {
    ContactBurst(ContactKind::Food, ContactPoint(other));
    ShowPopUp("+1", kFoodOrange);
    PlaySound(Clip(&SoundManager::FruitCollect));
    // The tag tests further down still read go, so this relies on Destroy leaving the object valid
    // until the handler returns.
    eng::Object::Destroy(go);
    ChangeLevel(1, "food");
    EvolveSystem();
    ScaleNormal(ScaleAmoount);
  }
  // No evolution step is asked for here, so a level that lands on a multiple of _collectToUpgrade
  // this way leaves the model as it is. The collider is not switched off in this block; in a carry
  // scene BossGrab does that.
  if (go->tag == "Bad") {
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    MinusPopUp("-1");
    SmallShake();
    PlaySound(Clip(&SoundManager::ObsticleHit));
    ChangeLevel(-1, "bad");
  }
  if (go->tag == "Spike" || go->tag == "Chorki") {
    ContactBurst(ContactKind::Hit, ContactPoint(other));
    other->SetEnabled(false);
    if (UiManager* hud = UiManager::InScene()) {
      // Started on the HUD, so the fade belongs to the HUD's lifetime and not to the body's.
      hud->StartCoroutine(hud->FadeDelayRoutine());
    }
    MinusPopUp("-1");
    SmallShake();
    if (UiManager* hud = UiManager::InScene(); hud && hud->ProgressbarImg)
      hud->ProgressbarImg->SetFillAmount(hud->ProgressbarImg->fillAmount() - 0.333f);
    ChangeLevel(-1, "spike");
    PlaySound(Clip(&SoundManager::ObsticleHit));
  }
  if (go->tag == "Ramp") RampJump(other);
  // Second reaction to the same tag: the level has already dropped by 1 when the boss is grabbed.
  if (go->tag == "Bad" && gm && gm->IsnewEndScene) BossGrab(other);
  if (go->tag == "Finish") Finish(other);
}

// The contact reactions change the level through here, so the trace sees both the old and the new
// value. Nothing is clamped: the level can go below zero, and GrowthText hides that from the
// player. Without a level manager there is no change and no event.
void Collsion::ChangeLevel(int delta, std::string_view cause) {
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  if (!gm) return;
  const int from = gm->Level;
  gm->Level += delta;
  eng::GameEvent("level_change").Int("from", from).Int("to", gm->Level).Str("cause", cause).Emit();
}

void Collsion::RampJump(eng::Collider* ramp) {
  GameManager* gm = m_GameManager.get();
  PathFollower* follower = gm ? gm->p.get() : nullptr;
  PlaySound(Clip(&SoundManager::Jump));
  ramp->SetEnabled(false);
  eng::Ref<eng::Collider> own(GetComponent<eng::Collider>());
  if (own) own->SetEnabled(false);
  eng::Ref<PathFollower> f(follower);
  if (follower) {
    follower->MaxSpeed += kRampBoost;
    follower->speed += kRampBoost;
    currentSpeed = follower->speed;
  }
  // Runs after the jump, when the collider or the follower may be gone, hence the checked
  // references. It subtracts the boost instead of restoring saved speeds, so a change made
  // meanwhile is kept: MaxSpeed 6 becomes 7.5, a step of 0.4 makes it 7.9, and landing leaves 6.4.
  auto land = [own, f] {
    if (own) own->SetEnabled(true);
    if (f) {
      f->MaxSpeed -= kRampBoost;
      f->speed -= kRampBoost;
    }
  };
  eng::GameObject* model = CurrentModel();
  eng::Transform* jumper = model ? ChildAt(model->transform(), 0) : nullptr;
  // Only the model's first child jumps; the body itself stays on the follower's path.
  if (jumper) {
    eng::DOLocalJump(jumper, {0.0f, 0.3f, 0.0f}, 5.5f, 1, 0.6f).OnComplete(std::move(land));
  } else {
    // Without a figure to jump, the same 0.6 s still has to pass before the collider and speeds
    // come back; otherwise the body would stay untouchable and fast.
    eng::DOVirtual::DelayedCall(0.6f, std::move(land), false).SetTarget(this);
  }
}

void Collsion::BossGrab(eng::Collider* other) {
  PlaySound(Clip(&SoundManager::Attack));
  // Ends the slow motion that Finish started for the carry.
  NormalTime();
  other->SetEnabled(false);
  if (UiManager* hud = UiManager::InScene()) Show(hud->TapFastPanel, false);
  Boss* boss = other->GetComponentInParent<Boss>();
  if (boss && boss->HitFX) boss->HitFX->Play();
  eng::Animator* bossAnim = other->GetComponentInParent<eng::Animator>();
  // The collider is already off and time is back to normal at this point, so leaving early only
  // skips the carrying.
  if (!bossAnim) {
    eng::Log::Warn("Collsion: the grabbed boss has no animator");
    return;
  }
  eng::Transform* carried = bossAnim->transform();
  // Parenting comes first because the position and angles below are relative to the body. From
  // here on the boss travels with it while canGoForward moves the hierarchy.
  carried->SetParent(transform());
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
  bossAnim->SetTrigger("Hit");
  if (boss && boss->bossType != 0) {
    carried->SetLocalPosition(kCarryPosition);
    carried->SetLocalEulerAngles(kCarryEuler);
  } else {
    carried->SetLocalPosition(kCarryPosition);
  }
}

void Collsion::Finish(eng::Collider* finish) {
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  if (!gm) {
    eng::Log::Warn("Collsion: finish reached without a level manager");
    return;
  }
  const bool carry = gm->IsnewEndScene;
  eng::GameEvent("finish").Str("variant", carry ? "carry" : "fight").Emit();
  UiManager* hud = UiManager::InScene();
  // Stays null when the scene has not set the pose; the fight then starts without a camera move.
  eng::Transform* target = nullptr;
  if (carry) {
    if (eng::Animator* anim = CurrentAnimator()) anim->speed = 1.3f;
    if (Boss* boss = BossOf(gm)) boss->CanAttack = false;
    if (gm->p) gm->p->SetEnabled(false);
    canGoForward = true;
    SlowMotion();
    finish->SetEnabled(false);
    if (hud) Show(hud->ProgressBar, false);
    target = gm->FinalCamPos1.get();
  } else {
    if (auto* source = finish->GetComponent<eng::AudioSource>()) source->SetEnabled(true);
    if (hud) Show(hud->ProgressBar, false);
    finish->SetEnabled(false);
    if (gm->p) gm->p->SetEnabled(false);
    target = gm->FinalCamPos.get();
  }
  if (c) c->SetEnabled(false);
  // The arch sinks into the ground, out of every shot of the end (in real time: the carry runs
  // in slow motion).
  if (eng::Transform* arch = finish->transform()->Find(kFinishArchName))
    eng::DOLocalMoveY(arch, -kArchSink, 0.8f).SetEase(eng::Ease::InQuad).SetUpdate(true);

  // The camera tween may outlast the body, so the callback holds a checked reference instead of
  // this.
  eng::Ref<Collsion> self(this);
  auto turned = [self, carry] {
    if (!self) return;
    GameManager* g = self->m_GameManager ? self->m_GameManager.get() : GameManager::Instance.get();
    if (!g) return;
    // This flag starts the tap timer in Update and hides the growth label, which is why it is
    // raised only once the camera has turned.
    g->IsFightScene = true;
    UiManager* ui = UiManager::InScene();
    if (!carry && ui) Show(ui->FightUi, true);
    if (eng::Animator* bossAnim = BossAnimator(g)) bossAnim->Play("idle01");
    if (!carry && ui) Show(ui->TapFastPanel, true);
    eng::DOLocalRotate(self->transform(), {0.0f, 0.0f, 5.0f}, 0.5f);
    g->FightStart();
  };
  eng::Camera* cam = eng::Camera::main();
  // Calling the end step directly keeps a scene without a camera or pose from getting stuck
  // between run and fight.
  if (!cam || !target) {
    eng::Log::Warn("Collsion: no main camera or final camera pose; the fight starts at once");
    turned();
    return;
  }
  // The pose, moved back along its view while it is within reach of the player's model or the
  // boss (a grown dinosaur can fill the pose's spot).
  eng::Vector3 local = target->localPosition();
  // The pose's local position is read as a position under the camera's parent. KeepCameraOutside
  // works on world positions, so the point goes out through that parent and back. A camera without
  // a parent takes the pose unadjusted.
  if (eng::Transform* parent = cam->transform()->parent()) {
    std::vector<eng::Bounds> figures;
    eng::Bounds b;
    if (RendererBounds(CurrentModel(), b)) figures.push_back(b);
    if (gm->Boss && RendererBounds(gm->Boss.get(), b)) figures.push_back(b);
    local = parent->InverseTransformPoint(KeepCameraOutside(
        parent->TransformPoint(local), target->forward(), figures, kShotMargin));
  }
  eng::DOLocalMove(cam->transform(), local, 1.0f);
  // The callback hangs on the turn, which takes half as long as the move, so the fight begins
  // while the camera is still travelling.
  eng::DOLocalRotate(cam->transform(), target->localEulerAngles(), 0.5f, eng::RotateMode::Fast)
      .OnComplete(std::move(turned));
}

// ---------------------------------------------------------------------------------------------
// Growth and evolution.

void Collsion::EvolveSystem() {
  EvolutionStep(true);
}
void Collsion::DEvolveSystem() {
  EvolutionStep(false);
}

void Collsion::EvolutionStep(bool up) {
  if (up) {
    FillAmount(0.33f);
  } else if (UiManager* hud = UiManager::InScene(); hud && hud->ProgressbarImg) {
    hud->ProgressbarImg->SetFillAmount(hud->ProgressbarImg->fillAmount() + 0.333f);
  }
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  // A _collectToUpgrade of 0 turns evolution off and avoids a remainder by zero. Only the level
  // landed on counts: with 2, going from 2 to 5 passes 4 without a step, and going from 3 to 0 is
  // a step because 0 is a multiple.
  if (!gm || _collectToUpgrade == 0 || gm->Level % _collectToUpgrade != 0) return;

  PlaySound(Clip(&SoundManager::Evolve));
  StartCoroutine(BarReset());
  if (EvolveFx) EvolveFx->Play();
  // Never below 0, so with an empty array Index stays at 0 and EnableModel finds nothing to show.
  const int last = std::max(0, static_cast<int>(EvolveModels.size()) - 1);
  Index = up ? std::min(Index + 1, last) : std::max(Index - 1, 0);
  if (gm->p) gm->p->MaxSpeed += _speedIncreaseAmmount;
  // Index is already the new one here, and the lines below depend on that: CurrentAnimator and
  // StartPulse both fetch the model through it.
  EnableModel(Index);
  if (eng::Animator* anim = CurrentAnimator()) {
    anim->SetTrigger("Walk");
    anim->speed = 1.0f;
  }
  StartPulse(up);
  eng::GameEvent(up ? "evolve" : "devolve").Int("index", Index).Emit();
}

eng::Routine Collsion::BarReset() {
  co_await eng::Wait(0.3f);
  // The HUD is looked up after the wait, since the one from before may no longer exist.
  if (UiManager* hud = UiManager::InScene(); hud && hud->ProgressbarImg) hud->ProgressbarImg->SetFillAmount(0.0f);
}

// Adds to the current fill, despite the name.
void Collsion::FillAmount(float value) {
  UiManager* hud = UiManager::InScene();
  if (!hud || !hud->ProgressbarImg) return;
  hud->ProgressbarImg->SetFillAmount(hud->ProgressbarImg->fillAmount() + value);
}

void Collsion::EnableModel(int index) {
  // An index out of range leaves the shown model as it is. Index is not written here, so a caller
  // that picks a model must set it as well, or CurrentModel will point at a hidden one.
  if (index < 0 || index >= static_cast<int>(EvolveModels.size())) return;
  for (const auto& model : EvolveModels) {
    if (model) model->SetActive(false);
  }
  if (EvolveModels[static_cast<size_t>(index)])
    EvolveModels[static_cast<size_t>(index)]->SetActive(true);
}

void Collsion::EnableGun(int index) {
  GunManager* guns = _gunManager.get();
  if (!guns) return;
  guns->ReturnActivatedGun(index);
  if (eng::GameObject* model = CurrentModel()) {
    // The mount has no name to search for, so it is reached by child positions from the skinned
    // mesh's parent. A rig with its children in another order would put the gun in the wrong
    // place.
    eng::Transform* skin = FindDeep(model->transform(), kSkinnedMeshName);
    if (skin && skin->parent()) {
      eng::Transform* mount = ChildAt(ChildAt(ChildAt(skin->parent(), 1), 0), 0);
      if (mount) {
        guns->transform()->SetParent(mount);
      } else {
        eng::Log::Warn("Collsion: the model's rig has no gun mount");
      }
    }
  }
  // Comes after the reparenting because it is relative to the new parent. It also applies when no
  // mount was found and the guns kept their old parent.
  guns->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
}

// ---------------------------------------------------------------------------------------------
// Effects.

void Collsion::PlusPopUp() {
  ShowPopUp("+3", kGainGreen);
}

void Collsion::MinusPopUp(const std::string& text) {
  ShowPopUp(text, kLossRed);
}

float Collsion::ModelTop() const {
  eng::Bounds b;
  if (!RendererBounds(CurrentModel(), b)) return 2.0f;
  // The bounds are in world space, while popup and label are placed in the body's space. With the
  // body at height 1 and scale 2, a top at 7 becomes 3, and a popup goes to 4.5.
  return transform()->InverseTransformPoint(b.max()).y;
}

namespace {
constexpr size_t kPopUpPool = 6;  // popups live 0.9 s; more at once than this is rare
}  // namespace

eng::GameObject* Collsion::MakePopUp() {
  eng::GameObject* popup = eng::Instantiate(_popUp, transform());
  if (!popup) return nullptr;
  // Only popups with this component are kept for reuse; others are made anew for each message.
  if (auto* floating = popup->GetComponent<FloatingText>()) {
    floating->pooled = true;
    floating->Labels();  // listed now, not at the first contact
    popups_.emplace_back(popup);
  }
  return popup;
}

void Collsion::FillPopUpPool() {
  if (!_popUp) return;
  while (popups_.size() < kPopUpPool) {
    eng::GameObject* spare = MakePopUp();
    // Without a FloatingText, MakePopUp does not add to popups_, so the loop would never reach its
    // count. The spare is destroyed and the filling stops.
    if (!spare || !spare->GetComponent<FloatingText>()) {
      if (spare) eng::Object::Destroy(spare);
      return;
    }
    // Inactive is what marks a popup as free for ShowPopUp.
    spare->SetActive(false);
  }
}

void Collsion::ShowPopUp(const std::string& text, eng::Color color) {
  if (!_popUp) return;
  // A popup that has played out waits, inactive, to be shown again.
  eng::GameObject* popup = nullptr;
  for (const eng::Ref<eng::GameObject>& kept : popups_) {
    // A popup that has been moved to another parent is passed over, because the local position set
    // below assumes the body as parent.
    if (kept && !kept->activeSelf() && kept->transform()->parent() == transform()) {
      popup = kept.get();
      break;
    }
  }
  const bool reused = popup != nullptr;
  if (reused) {
    popup->SetActive(true);
  } else {
    // All kept popups are busy, so one more is made. If it has a FloatingText it joins the list,
    // which can therefore grow past its starting size.
    popup = MakePopUp();
    if (!popup) return;
  }
  if (_popUpPos) {
    popup->transform()->SetPosition(_popUpPos->position());
  } else {
    // Above the head of the model shown, clear of the growth label.
    popup->transform()->SetLocalPosition({0.0f, ModelTop() + 1.5f, 0.0f});
  }
  if (auto* floating = popup->GetComponent<FloatingText>()) {
    // Only a popup that has played before needs its animation started over; a new one begins by
    // itself.
    if (reused) floating->Replay();
    floating->SetText(text, color);
  } else if (eng::Transform* face = popup->transform()->Find("PopUpText");
             face && face->GetComponent<eng::TextMesh>()) {
    face->GetComponent<eng::TextMesh>()->text = text;
    face->GetComponent<eng::TextMesh>()->color = color;
  } else if (auto* label = popup->GetComponentInChildren<eng::TextMesh>(true)) {
    label->text = text;
    label->color = color;
  } else if (auto* uiLabel = popup->GetComponentInChildren<eng::Text>(true)) {
    uiLabel->text = text;
    uiLabel->color = color;
  }
}

// ---------------------------------------------------------------------------------------------
// The growth label and the evolve pulse.

void Collsion::MakeGrowthLabel() {
  if (growthLabel_) return;
  eng::GameObject* go = eng::GameObject::Create("GrowthLabel", transform());
  constexpr float kSize = 0.3f;
  constexpr int kFontSize = 16;
  // The dark outline first, so the face (added last) draws over it.
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees in radians, which puts eight copies on a circle of radius 0.04: i = 2
    // gives 90 degrees and the offset (0, 0.04). The z of 0.02 sets them slightly behind the face.
    const float a = static_cast<float>(i) * 0.7853982f;
    eng::GameObject* copy = eng::GameObject::Create("Outline", go->transform());
    copy->transform()->SetLocalPosition({0.04f * std::cos(a), 0.04f * std::sin(a), 0.02f});
    auto* outline = copy->AddComponent<eng::TextMesh>();
    outline->characterSize = kSize;
    outline->fontSize = kFontSize;
    outline->color = {0.08f, 0.08f, 0.12f, 1.0f};
  }
  auto* face = go->AddComponent<eng::TextMesh>();
  face->characterSize = kSize;
  face->fontSize = kFontSize;
  face->color = {1.0f, 0.92f, 0.3f, 1.0f};
  // Must be set before the update below, which returns at once without a label.
  growthLabel_ = face;
  UpdateGrowthLabel();
}

std::string Collsion::GrowthText() const {
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  // The growth count starts at 0; players count their dino's level from 1.
  const int level = std::max(0, gm ? gm->Level : 0);
  // Level 4 reads "LV 5" and level -2 reads "LV 1". The largest int is shown as it is, since
  // adding 1 would overflow.
  return "LV " + std::to_string(level < INT_MAX ? level + 1 : level);
}

void Collsion::UpdateGrowthLabel() {
  if (!growthLabel_) return;
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  eng::GameObject* go = growthLabel_->gameObject();
  const bool show = gm && !gm->IsFightScene && !canGoForward;
  if (go->activeSelf() != show) go->SetActive(show);
  if (!show) return;
  const std::string text = GrowthText();
  // The text meshes are written only when the level shown has changed, though this runs every
  // frame.
  if (growthLabel_->text != text) {
    // The list is gathered once, at the first text. Meshes added to the label later would not be
    // updated.
    if (growthTexts_.empty()) {
      for (eng::TextMesh* t : go->GetComponentsInChildren<eng::TextMesh>(true)) {
        growthTexts_.emplace_back(t);
      }
    }
    for (const eng::Ref<eng::TextMesh>& t : growthTexts_) {
      if (t) t->text = text;
    }
  }
  // Placed anew every frame because the model's top moves with its animation, its pulse and each
  // evolution.
  go->transform()->SetLocalPosition({0.0f, ModelTop() + 0.45f, 0.0f});
  // Faces the camera, so it reads the right way from any shot.
  if (eng::Camera* cam = eng::Camera::main()) go->transform()->SetRotation(cam->transform()->rotation());
}

const std::shared_ptr<eng::Material>& Collsion::FlashCopy(
    const std::shared_ptr<eng::Material>& original) {
  // One flash copy per original material, so the model's parts still share (and batch).
  std::shared_ptr<eng::Material>& copy = flashCopies_[original];
  if (!copy) {
    // A renderer without a material gets a copy of the default one, filed under the null key.
    copy = std::make_shared<eng::Material>(original ? *original : *eng::DefaultMaterial());
    copy->name += " (Flash)";
    // Switched on once here, so a pulse only has to change the emission colour.
    copy->EnableKeyword("_EMISSION");
  }
  return copy;
}

void Collsion::PrepareFlashCopies() {
  size_t most = 0;
  for (const eng::Ref<eng::GameObject>& model : EvolveModels) {
    if (!model) continue;
    // The scratch list is refilled for each model. Its raw pointers are meant for use right after
    // filling, not for keeping.
    model->GetComponentsInChildren(pulseRenderers_, true);
    for (eng::MeshRenderer* r : pulseRenderers_) FlashCopy(r->sharedMaterial());
    most = std::max(most, pulseRenderers_.size());
  }
  pulse_.restore.reserve(most);
}

void Collsion::StartPulse(bool up) {
  // A pulse still running has to be undone first. Otherwise the new one would record a half-popped
  // scale as the base and flash copies as the originals, and the model would never get back to its
  // own look.
  EndPulse();
  eng::GameObject* model = CurrentModel();
  if (!model) return;
  pulse_.model = model;
  pulse_.baseScale = model->transform()->localScale();
  pulse_.flash = up ? kFlashUp : kFlashDown;
  pulse_.elapsed = 0.0f;
  pulse_.active = true;
  model->GetComponentsInChildren(pulseRenderers_);
  for (eng::MeshRenderer* r : pulseRenderers_) {
    const std::shared_ptr<eng::Material>& original = r->sharedMaterial();
    // The original is noted before the renderer is given the copy, as this list is the only record
    // EndPulse has to restore from.
    pulse_.restore.emplace_back(eng::Ref<eng::MeshRenderer>(r), original);
    r->SetSharedMaterial(FlashCopy(original));
  }
  // Sets the colour and scale for time 0 at once, so the copies do not show what the last pulse
  // left in them.
  StepPulse(0.0f);
}

void Collsion::StepPulse(float dt) {
  if (!pulse_.active) return;
  pulse_.elapsed += dt;
  const float t = eng::Mathf::Clamp01(pulse_.elapsed / kPulseTime);
  // A model destroyed during the pulse ends it early, and EndPulse still restores the renderers
  // that remain.
  if (t >= 1.0f || !pulse_.model) {
    EndPulse();
    return;
  }
  // Up to the peak in the first third, then back; the flash fades over the whole pulse.
  const float pop = t < 0.33f ? 1.0f + (kPulsePeak - 1.0f) * (t / 0.33f)
                              : kPulsePeak + (1.0f - kPulsePeak) * ((t - 0.33f) / 0.67f);
  // After 0.07 s t is 0.2, so the scale is 1 + 0.35 * (0.2 / 0.33), about 1.21 times the base. At
  // t = 0.33 both branches give 1.35, so there is no jump between them.
  pulse_.model->transform()->SetLocalScale(pulse_.baseScale * pop);
  const float glow = 1.0f - t;
  // Colours the copies of all models, not just the shown one; they are worn only during a pulse,
  // so the others go unseen.
  for (auto& [original, copy] : flashCopies_) {
    (void)original;
    copy->emissionColor = pulse_.flash * glow;
  }
}

void Collsion::EndPulse() {
  // Makes a second call harmless, which StartPulse and OnDestroy rely on, since they call this
  // without knowing whether a pulse runs.
  if (!pulse_.active) return;
  if (pulse_.model) pulse_.model->transform()->SetLocalScale(pulse_.baseScale);
  for (auto& [renderer, original] : pulse_.restore) {
    if (renderer) renderer->SetSharedMaterial(original);
  }
  // Back to a fresh pulse, keeping the restore list's capacity for the next one.
  auto restore = std::move(pulse_.restore);
  restore.clear();
  pulse_ = {};
  pulse_.restore = std::move(restore);
}

void Collsion::Eat() {
  if (_hitFx) _hitFx->Play();
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
  PlaySound(Clip(&SoundManager::Kill));
}

void Collsion::DeathCall(std::string_view cause) {
  eng::GameEvent("death").Str("cause", cause).Emit();
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  if (gm) {
    // The run ends here as well as in the level manager: with the follower off, the body stops
    // where it died.
    gm->LevelFail();
    if (gm->p) gm->p->SetEnabled(false);
  }
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("isDied");
}

void Collsion::ScaleNormal(float ammount) { player_body::ScaleBump(transform(), ammount); }

void Collsion::CamShake() {
  SmallShake();
}

void Collsion::DisableAnimator() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetEnabled(false);
}

void Collsion::IdleToRun() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Walk");
}

void Collsion::RunToIdle() {
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Idle");
}

// ---------------------------------------------------------------------------------------------
// Every frame and the fight.

void Collsion::OnDestroy() {
  // Hands scale and materials back in case the body goes away in the middle of a pulse.
  EndPulse();
}

void Collsion::Update() {
  // Before the label, whose height is measured from the scale this sets.
  StepPulse(eng::Time::deltaTime);
  UpdateGrowthLabel();
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  // The carry variant is left out, so canClick is not raised here and taps do nothing in it.
  if (gm && gm->IsFightScene && !gm->IsnewEndScene) {
    timer += eng::Time::deltaTime;
    if (timer >= kFightTapInterval) {
      // The timer runs on whether or not a tap is waiting, and a tap does not reset it. If
      // canClick is set at 0.6 s and the tap comes at 1.1 s, the next one counts from 1.2 s.
      // Unused intervals do not add up to extra hits.
      timer = 0.0f;
      canClick = true;
    }
  }
  if (eng::Input::GetMouseButtonDown(0) && canClick && gm && !gm->GameOver) {
    canClick = false;
    StartCoroutine(FightHit());
  }
  if (canGoForward) {
    // The top of the hierarchy is moved so that the rig above the body comes along.
    eng::Transform* top = transform()->root();
    top->SetPosition(top->position() +
                     eng::Vector3::forward() * (_eolSpeed * eng::Time::deltaTime));
  }
}

eng::Routine Collsion::FightHit() {
  GameManager* gm = m_GameManager ? m_GameManager.get() : GameManager::Instance.get();
  PlaySound(Clip(hasGun ? &SoundManager::GunShot : &SoundManager::Attack));
  if (eng::Animator* anim = CurrentAnimator()) anim->SetTrigger("Attack");
  if (eng::Camera* cam = eng::Camera::main())
    eng::DOShakePosition(cam->transform(), 1.0f, 2.0f, 10, 90.0f, false, true);
  UiManager* hud = UiManager::InScene();
  if (hud) {
    hud->StartCoroutine(hud->EnableTextRoutine());
    hud->StartCoroutine(hud->Blink());
  }
  HelasthBar* bar =
      (hud && hud->EnemyHealthBar) ? hud->EnemyHealthBar->GetComponent<HelasthBar>() : nullptr;
  float health = 0.0f;
  if (bar) {
    bar->Current -= kFightDamage;
    health = bar->Current;
  } else {
    if (!warnedNoBar_) eng::Log::Warn("Collsion: the HUD has no enemy health bar; counting here");
    warnedNoBar_ = true;
    // Takes the place of the bar's value, so the boss can be beaten in a scene whose HUD has no
    // bar.
    fallbackEnemyHealth_ -= kFightDamage;
    health = fallbackEnemyHealth_;
  }
  Boss* boss = BossOf(gm);
  if (boss && boss->HitFX) boss->HitFX->Play();
  if (eng::Animator* bossAnim = BossAnimator(gm)) bossAnim->Play("Destroy");
  // One more hit wins at this point. The exact comparison works because whole numbers of this size
  // have no rounding error, but it needs a starting health that is a multiple of 20: from 90 the
  // values run 70, 50, 30, 10, -10 and the prompt is never shown, though the win still comes.
  if (health == kFightDamage) {
    if (hud) Show(hud->FinishHim, true);
  } else if (health <= 0.0f) {
    if (hud) Show(hud->FinishHim, false);
    if (boss) boss->Death();
    // Stops Update from starting further hits.
    if (gm) gm->GameOver = true;
    if (hud) Show(hud->TapFastPanel, false);
  }
  if (Laser) {
    // A local reference, so after the wait the same laser is switched off even if the field has
    // changed, and nothing is done if it was destroyed.
    eng::Ref<eng::GameObject> laser = Laser;
    laser->SetActive(true);
    co_await eng::Wait(0.5f);
    if (laser) laser->SetActive(false);
  }
}

}  // namespace Gorgostomp
