/*
 * Runs the player's tower: Update turns a touch into sideways movement and timed releases, then
 * checks whether the tower has fallen. Release spends one step of the charge bar and chooses a big
 * or small dinosaur, and Spawn takes it from the crowd or the template. TakeHit only lowers
 * health, so the fall itself happens in the next Update.
 */
#include "game/defense/player_controller_spawner.h"

#include <algorithm>
#include <string>

#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/sound_manager_defense.h"
#include "game/defense/ui_manager_defence.h"

namespace dino_defense {

void playerControllerSpawner::Start() {
  if (!center) center = transform();
  if (fillImg) fillImg->SetFillAmount(0.0f);
}

void playerControllerSpawner::Update() {
  if (GameManager_def::GameOver() || fallen_) return;

  // 1. Input.
  const float fingerX = eng::Input::mousePosition().x;
  if (eng::Input::GetMouseButtonDown(0)) {
    if (!started) {
      started = true;
      if (UiManagerDefence* ui = UiManagerDefence::Current()) ui->handOff();
    }
    // The starting point is stored without computing a delta, so a new touch cannot jump from
    // where the last one ended.
    lastMousePoint = fingerX;
    spawnActive = true;
  } else if (eng::Input::GetMouseButtonUp(0)) {
    lastMousePoint.reset();
    deltaMousePositionX = 0.0f;
    spawnActive = false;
  } else if (lastMousePoint) {
    deltaMousePositionX = fingerX - *lastMousePoint;
    lastMousePoint = fingerX;
  }

  // 2. Movement.
  targetRotation = std::clamp(targetRotation + rotationSpeed * eng::Time::deltaTime * deltaMousePositionX,
                              minRotationAngle, maxRotationAngle);
  eng::Transform* t = transform();
  const eng::Vector3 local = t->localPosition();
  const float goalX = (center ? center->localPosition().z : 0.0f) + targetRotation;
  // With the default 0.8 the blend is 0.08, so a gap of 1 shrinks to 0.92 in one frame. The step
  // is per frame, not per second.
  const float blend = std::clamp(pathRotationSmoothing / 10.0f, 0.0f, 1.0f);
  t->SetLocalPosition({local.x + (goalX - local.x) * blend, local.y, local.z});

  // 3. Release.
  if (spawnActive && eng::Time::time >= Timer) {
    // Timer is not reset by a new touch, so fast tapping cannot beat spawnDelay.
    Release();
    Timer = eng::Time::time + spawnDelay;
  }

  // 4. Fall.
  if (health <= 0) {
    // The object lives one more second, and this latch keeps the block from running again.
    fallen_ = true;
    if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->towerDestroySfx);
    if (destroyParticle) destroyParticle->SetActive(true);
    if (spawnObjectVisual) spawnObjectVisual->SetActive(false);
    if (GameManager_def* gm = GameManager_def::Current()) gm->isGameOver = true;
    if (UiManagerDefence* ui = UiManagerDefence::Current()) ui->ShowFail();
    eng::Object::Destroy(gameObject(), 1.0f);
  }
}

void playerControllerSpawner::Release() {
  soundManagerDefense* sm = soundManagerDefense::Shared();
  // The charge is kept only in fillImg. Without an image each release computes 0.05 and stays
  // small.
  const float fill = (fillImg ? fillImg->fillAmount() : 0.0f) + 0.05f;
  const eng::Vector3 at = transform()->position();
  ++releases;
  // Twenty steps of 0.05 add up to a little under 1 in floats; the last one counts as full.
  if (fill >= 1.0f - 1e-4f) {
    if (fillImg) fillImg->SetFillAmount(0.0f);
    if (sm) sm->PlayRandomSFX(sm->deploySfx);
    if (sm) sm->PlayRandomSFX(sm->deploySfx);
    ++bigReleases;
    if (eng::GameObject* big = Spawn(Bigminion, kBigDino, at)) {
      // From x 1.2 the big one slides to 0.7.
      if (auto* mover = big->GetComponent<PlayerMoverDefense>()) mover->SlideX(at.x - 0.5f, 0.5f);
    }
  } else {
    if (fillImg) fillImg->SetFillAmount(fill);
    if (sm) sm->PlayRandomSFX(sm->deploySfx);
    Spawn(minion, kSmallDino, at);
  }
}

eng::GameObject* playerControllerSpawner::Spawn(const eng::Template& tmpl, int kind,
                                                eng::Vector3 at) {
  if (DefenseCrowd* crowd = DefenseCrowd::Current()) {
    // The crowd picks by kind, so tmpl matters only when there is no crowd.
    return crowd->Spawn(kind, at, eng::Quaternion::identity());
  }
  return eng::Instantiate(tmpl, at, eng::Quaternion::identity());
}

void playerControllerSpawner::TakeHit() {
  // A fallen tower (health 0, falling at its next frame) takes no more hits.
  if (GameManager_def::GameOver() || fallen_ || health <= 0) return;
  --health;
  if (auto* sm = soundManagerDefense::Shared()) sm->PlayRandomSFX(sm->towerHitSfx);
  if (damageParticle) damageParticle->Play();
  // hp is the health after this hit: the first hit on 10 logs 9.
  eng::GameEvent("spawner_hit").Str("side", "player").Int("hp", health).Emit();
}

}  // namespace dino_defense
