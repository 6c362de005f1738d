/*
 * Runs the boss from its attack loop to the level end. During the fight Update counts a timer, and
 * each attack starts a breath and a damage routine side by side. The boss is beaten either by
 * Death, which starts slow motion and the knock-away slide, or in carry scenes by the tenth wall,
 * which starts Finishing. Both ways multiply the coins and lead to CamFocusOnPlayer, whose camera
 * move raises the level end when it completes.
 */
#include "game/runner/boss.h"

#include "engine/render/render.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"
#include "game/runner/world/staging.h"
#include "game/runner/world/wall.h"
#include "game/runner/slow_motion.h"
#include "game/services/haptic_controller.h"

namespace Gorgostomp {

namespace {


void ShakeMainCamera(float duration, float strength) {
  if (eng::Camera* main = eng::Camera::main()) {
    eng::DOShakePosition(main->transform(), duration, strength, 10, 90.0f, false, true);
  }
}

GameManager* Manager() {
  return GameManager::Instance.get();
}

// How close a shot's camera may come to the player's or the boss's figure.
constexpr float kCameraMargin = 0.6f;

// The figures every end shot keeps its camera out of: the player's model and the boss.
std::vector<eng::Bounds> Figures(const Boss* boss) {
  std::vector<eng::Bounds> boxes;
  eng::Bounds b;
  if (Collsion* body = eng::FindObjectOfType<Collsion>()) {
    if (RendererBounds(body->CurrentModel(), b)) boxes.push_back(b);
  }
  if (boss && RendererBounds(boss->gameObject(), b)) boxes.push_back(b);
  return boxes;
}

// `local` (a position under `camera`'s parent), moved back along `forward` until it is clear of
// the figures.
eng::Vector3 ClearOfFigures(const eng::Transform* camera, eng::Vector3 local,
                            eng::Vector3 forward, const Boss* boss) {
  // KeepCameraOutside is given a world position, so the local one is converted through the parent
  // and back; without a parent the two are the same.
  const eng::Transform* parent = camera->parent();
  const eng::Vector3 world = parent ? parent->TransformPoint(local) : local;
  const eng::Vector3 clear = KeepCameraOutside(world, forward, Figures(boss), kCameraMargin);
  return parent ? parent->InverseTransformPoint(clear) : clear;
}

}  // namespace

void Boss::Start() {
  if (!Anim) Anim = GetComponent<eng::Animator>();
  CanAttack = true;
}

void Boss::Update() {
  GameManager* gm = Manager();
  // Returning early leaves timer as it is, so an interrupted wait resumes where it stopped instead
  // of starting over.
  if (!gm || !gm->IsFightScene || gm->GameOver || !CanAttack) return;
  timer += eng::Time::deltaTime;
  if (timer >= AttackDelay) {
    timer = 0.0f;
    Attack();
  }
}

void Boss::Attack() {
  if (Anim) Anim->Play("Fire");
  // Both routines start together with their own waits: the damage lands at 0.5 s and the laser
  // shows from 1 s to 3 s. With AttackDelay under 2 s, an earlier breath would switch the laser
  // off while the next one still needs it.
  StartCoroutine(FireBreath());
  StartCoroutine(DamageRoutine());
}

eng::Routine Boss::FireBreath() {
  if (!Laser) co_return;
  // The local Ref keeps this routine on one object for both on and off, even if Laser is
  // reassigned during the waits.
  eng::Ref<eng::GameObject> laser = Laser;
  co_await eng::Wait(1.0f);
  if (!laser) co_return;
  laser->SetActive(true);
  co_await eng::Wait(2.0f);
  if (laser) laser->SetActive(false);
}

eng::Routine Boss::DamageRoutine() {
  co_await eng::Wait(0.5f);
  ShakeMainCamera(1.0f, 5.0f);
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->EnemyHitPlayer);
  UiManager* hud = UiManager::s_Instance.get();
  HelasthBar* bar =
      (hud && hud->PlayerHealthBar) ? hud->PlayerHealthBar->GetComponent<HelasthBar>() : nullptr;
  if (!bar) {
    eng::Log::Warn("Boss: the HUD has no player health bar; the fire breath does no damage");
    co_return;
  }
  bar->Current -= kPlayerDamage;
}

void Boss::Death() {
  CanAttack = false;
  isDead = true;
  if (c) c->SetEnabled(false);
  StartCoroutine(SlowMotion());
  StartCoroutine(KnockAway());
}

eng::Routine Boss::SlowMotion() {
  co_await eng::Wait(0.1f);
  Gorgostomp::SlowMotion();  // the namespace function; the bare name is this routine
  // Counted in game time, so at a time scale of 0.2 these 0.25 s last 1.25 s of real time.
  co_await eng::Wait(0.25f);
  NormalTime();
}

eng::Routine Boss::KnockAway() {
  eng::Camera* main = eng::Camera::main();
  if (BossCam && main != BossCam.get()) {
    if (main) main->gameObject()->SetActive(false);
    BossCam->gameObject()->SetActive(true);
  }
  // Looked up again because the swap above may have changed which camera is the main one.
  if (eng::Camera* shot = eng::Camera::main()) {
    const eng::Vector3 pose =
        bossType != 0 ? eng::Vector3{-8.49f, 1.62f, 5.43f} : eng::Vector3{-15.0f, 4.91f, 17.85f};
    // Seen from the pose, the boss is ahead: keep the camera clear of both figures.
    const eng::Transform* parent = shot->transform()->parent();
    const eng::Vector3 from = parent ? parent->TransformPoint(pose) : pose;
    // Points from the pose to 2 units above the boss's origin. If the two nearly coincide there is
    // no usable direction to back off along, so the pose is taken unchanged.
    const eng::Vector3 look = transform()->position() + eng::Vector3::up() * 2.0f - from;
    const eng::Vector3 target =
        look.sqrMagnitude() > 1e-6f ? ClearOfFigures(shot->transform(), pose, look, this) : pose;
    shotMove_ = eng::DOLocalMove(shot->transform(), target, 0.3f);
    eng::DOFieldOfView(shot, 75.0f, 0.3f);
  } else {
    eng::Log::Warn("Boss: no camera for the knock-away shot");
  }
  co_await eng::NextFrame();
  if (Anim) Anim->SetTrigger("Hit");
  eng::Log::Info("perfect");
  DistanceZ = kKnockAwayZ;
  // The slide may outlive the boss, so its callback holds a Ref and does nothing once the boss is
  // gone.
  eng::Ref<Boss> self(this);
  eng::DOLocalMoveZ(transform(), DistanceZ, kKnockAwayTime).SetEase(ease).OnComplete([self] {
    if (!self) return;
    if (self->Anim) self->Anim->Play("Death");
    self->MultiplyCoins("fight");
  });
  // The slide takes 1.8 s and this wait 2.1 s, so the coins are multiplied about 0.3 s before the
  // closing shot begins.
  co_await eng::Wait(kClosingShotDelay);
  CamFocusOnPlayer();
}

void Boss::MultiplyCoins(const char* variant) {
  int reward = 0;
  if (StorageManager* store = StorageManager::s_Instance.get()) {
    // Multiplies in place: 30 coins become 300, and the event reports 300. A second call would
    // give 3000, so a run must reach this only once.
    store->RewardValue *= kCoinMultiplier;
    reward = store->RewardValue;
  } else {
    eng::Log::Warn("Boss: no storage manager; the run's coins are not multiplied");
  }
  eng::GameEvent("boss_defeated").Str("variant", variant).Int("reward", reward).Emit();
  Morvik::HapticController::PlayHaptic(Morvik::HapticController::Type::Success);
}

void Boss::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "Wall") return;
  for (const eng::Ref<eng::Collider>& seen : hitWalls_) {
    if (seen.get() == other) return;
  }
  hitWalls_.emplace_back(other);
  // A shake returns the camera to where it began, so none starts while the knock-away shot is
  // still moving its camera out (the walls next to the boss are met at once).
  if (!shotMove_.IsActive()) ShakeMainCamera(0.5f, 0.5f);
  if (Wall* wall = other->GetComponentInParent<Wall>()) {
    wall->EnableRb();
  } else {
    eng::Log::Warn("Boss: a \"Wall\" collider without a Wall component");
  }
  if (HitFX) HitFX->Play();
  Morvik::HapticController::PlayHaptic(Morvik::HapticController::Type::Heavy);
  GameManager* gm = Manager();
  if (!gm || !gm->IsnewEndScene) return;
  ++count;
  eng::Log::Info("Boss: wall " + std::to_string(count));
  eng::GameEvent("walls_broken").Int("count", count).Emit();
  // Equality starts the ending once: an eleventh wall still breaks and is counted, but starts
  // nothing.
  if (count == kWallsToFinish) StartCoroutine(Finishing());
}

eng::Routine Boss::Finishing() {
  co_await eng::NextFrame();
  isDead = true;
  CanAttack = false;
  if (Anim) Anim->Play("Death");
  transform()->SetParent(nullptr);
  if (transform()->childCount() > 0) eng::DOLocalMoveY(transform()->GetChild(0), 1.0f, 0.3f);
  if (Collsion* body = eng::FindObjectOfType<Collsion>()) {
    body->StopGoingForward();
  } else {
    eng::Log::Warn("Boss: no player body to stop");
  }
  MultiplyCoins("carry");
  co_await eng::Wait(1.0f);
  CamFocusOnPlayer();
}

void Boss::CamFocusOnPlayer() {
  GameManager* gm = Manager();
  if (!gm) {
    eng::Log::Warn("Boss: no level manager for the closing shot");
    return;
  }
  if (gm->FakeCam) gm->FakeCam->gameObject()->SetActive(true);
  if (BossCam) BossCam->gameObject()->SetActive(false);
  if (UiManager* hud = UiManager::s_Instance.get(); hud && hud->FightUi) {
    hud->FightUi->SetActive(false);
  }
  eng::Camera* main = eng::Camera::main();
  // Covers the case where FakeCam is on but is not what Camera::main() returns.
  if (!main && gm->FakeCam && gm->FakeCam->isActiveAndEnabled()) main = gm->FakeCam.get();
  if (!main || !gm->FianlCamPos) {
    eng::Log::Warn("Boss: no main camera or closing pose; the level ends without the shot");
    gm->GameEndUi();
    return;
  }
  eng::Transform* camera = main->transform();
  const eng::Transform* pose = gm->FianlCamPos->transform();
  eng::DOLocalRotate(camera, pose->localEulerAngles(), 1.0f, eng::RotateMode::Fast);
  eng::Ref<GameManager> manager(gm);
  // The pose's view direction, in the world: backed off along it when a figure is in the way.
  const eng::Vector3 forward = pose->forward();
  // The pose's local position is read in the space of the camera's parent, so it matches the pose
  // only when both have the same parent space.
  eng::Vector3 target = ClearOfFigures(camera, pose->localPosition(), forward, this);
  // Far enough back for the whole player's model to be in the picture.
  eng::Bounds player;
  Collsion* body = eng::FindObjectOfType<Collsion>();
  if (body && RendererBounds(body->CurrentModel(), player) && camera->parent()) {
    // Framing starts from the position already cleared of the figures, and works in world space
    // like the bounds.
    const eng::Vector3 world = camera->parent()->TransformPoint(target);
    target = camera->parent()->InverseTransformPoint(
        FrameFigure(world, forward, player, main->fieldOfView, main->aspect()));
  }
  eng::DOLocalMove(camera, target, 1.0f).OnComplete([manager] {
    if (manager) manager->GameEndUi();
  });
}

}  // namespace Gorgostomp
