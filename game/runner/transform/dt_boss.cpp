/*
 * Counts the walls the boss is rammed through and, at the limit, runs the timed finish of death
 * pose, coin multiplication and camera shots. Trigger hits feed the count, the count starts a
 * coroutine, and the coroutine ends in CamFocusOnPlayer, whose last tween shows the level-complete
 * panel. KnockAway is a second timed path, with its own multiplier, that joins at the same closing
 * shot.
 */
#include "game/runner/transform/dt_boss.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/render/render.h"
#include "game/core/progress.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_go_forward.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/slow_motion.h"

namespace Gorgostomp {

namespace {


void ShowCompleteUi() {
  if (DTUiManager* hud = DTUiManager::InScene(); hud && hud->CompleteUI) hud->CompleteUI->SetActive(true);
}

// Multiplies the run's coins (saturating) and writes "boss_defeated".
void MultiplyCoins(int factor) {
  DTStorageManager* store = DTStorageManager::Instance();
  int reward = 0;
  if (store) {
    store->RewardValue = gs::progress::SaturatingMultiply(store->RewardValue, factor, "run coins");
    reward = store->RewardValue;
  }
  // Emitted even without a store, with reward 0.
  eng::GameEvent("boss_defeated").Str("variant", "transform").Int("reward", reward).Emit();
}

}  // namespace

void DTBoss::Start() {
  if (!Anim) Anim = GetComponent<eng::Animator>();
  if (!c) c = GetComponent<eng::Collider>();
}

void DTBoss::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Wall")) return;
  const eng::Handle wall = other->handle();
  if (std::find(walls_.begin(), walls_.end(), wall) != walls_.end()) return;
  walls_.push_back(wall);
  count += 1;
  eng::GameEvent("walls_broken").Int("count", count).Emit();
  // With the limit at 12, wall 11 does nothing more and wall 12 starts the routine.
  if (count >= countLimit) {
    ++finishes_;
    StartCoroutine(FinishRoutine());
  }
}

eng::Routine DTBoss::FinishRoutine() {
  // The boss may be destroyed during a wait, so self is tested after each one before any member is
  // touched.
  eng::Ref<DTBoss> self(this);
  co_await eng::Wait(0.5f);
  if (!self) co_return;
  if (Anim) Anim->Play("Death");
  transform()->SetParent(nullptr);
  if (transform()->childCount() > 0) eng::DOLocalMoveY(transform()->GetChild(0), 1.0f, 0.3f);
  if (DTGoForward* rig = eng::FindObjectOfType<DTGoForward>()) rig->SpeedZero();
  MultiplyCoins(kCoinMultiplier);
  co_await eng::Wait(1.0f);
  if (!self) co_return;
  CamFocusOnFinalBosss();
  co_await eng::Wait(2.0f);
  if (!self) co_return;
  CamFocusOnPlayer();
}

void DTBoss::CamFocusOnFinalBosss() {
  eng::Camera* main = eng::Camera::main();
  if (!main) return;
  // Only the y angle changes; x and z are read first and passed back.
  const eng::Vector3 e = main->transform()->localEulerAngles();
  eng::DOLocalRotate(main->transform(), {e.x, 76.0f, e.z}, 0.3f);
}

void DTBoss::CamFocusOnPlayer() {
  DTGameManager* gm = DTGameManager::Instance.get();
  if (gm && gm->FakeCam) gm->FakeCam->gameObject()->SetActive(true);
  if (BossCam) BossCam->gameObject()->SetActive(false);
  if (DTUiManager* hud = DTUiManager::InScene(); hud && hud->FightUi) hud->FightUi->SetActive(false);
  eng::Camera* main = eng::Camera::main();
  // The panel normally appears when the closing tween completes. With no tween to run, it must be
  // shown here or the level would not finish.
  if (!main || !gm || !gm->FianlCamPos) {
    eng::Log::Warn("DTBoss: no main camera or closing pose; the level completes without the shot");
    ShowCompleteUi();
    return;
  }
  const eng::Transform* pose = gm->FianlCamPos->transform();
  eng::DOLocalRotate(main->transform(), pose->localEulerAngles(), 1.0f, eng::RotateMode::Fast);
  // The callback captures nothing and finds the HUD again, so it does not depend on the boss still
  // existing a second later.
  eng::DOLocalMove(main->transform(), pose->localPosition(), 1.0f).OnComplete([] {
    ShowCompleteUi();
  });
}

void DTBoss::Death() {
  if (c) c->SetEnabled(false);
  StartCoroutine(KnockAway());
}

eng::Routine DTBoss::KnockAway() {
  eng::Ref<DTBoss> self(this);
  co_await eng::Wait(0.1f);
  if (!self) co_return;
  SlowMotion();
  co_await eng::Wait(0.25f);
  if (!self) co_return;
  NormalTime();
  if (Anim) Anim->SetTrigger("Hit");
  eng::DOLocalMoveZ(transform(), DistanceZ, 1.8f).SetEase(ease);
  // Matches the slide's 1.8 s, so "Death" plays as the slide ends.
  co_await eng::Wait(1.8f);
  if (!self) co_return;
  if (Anim) Anim->Play("Death");
  MultiplyCoins(10);
  co_await eng::Wait(0.3f);
  if (!self) co_return;
  CamFocusOnPlayer();
}

// Same sequence as Death, but the collider stays on.
eng::Routine DTBoss::ShootBossRoutine1() {
  co_await KnockAway();
}

}  // namespace Gorgostomp
