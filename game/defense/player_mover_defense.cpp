#include "game/defense/player_mover_defense.h"

#include <cmath>

#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/defense/difficulty.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/sound_manager_defense.h"

namespace dino_defense {

namespace {
constexpr const char* kPlayerTag = "playerDino";
constexpr const char* kEnemyTag = "enemyDino";
}  // namespace

float PlayerMoverDefense::CopyOffset(int i) {
  const float step = static_cast<float>(i / 2 + 1) * 0.5f;
  return i % 2 == 1 ? step : -step;
}

void PlayerMoverDefense::Start() {
  levelNo = eng::PlayerPrefs::GetInt(kLevelKey, 0);
  if (enemy) speed = EnemySpeed(speed, levelNo);
}

void PlayerMoverDefense::FixedUpdate() {
  if (dying_) return;
  if (GameManager_def::GameOver()) {
    Die(false);
    return;
  }
  eng::Transform* t = transform();
  t->SetPosition(t->position() + t->forward() * (speed * eng::Time::deltaTime));
  if (lookActive && lookObject) {
    eng::Vector3 to = lookObject->position() - t->position();
    to.y = 0.0f;
    if (to.x * to.x + to.z * to.z > 1e-6f) t->SetRotation(eng::Quaternion::LookRotation(to));
  }
  const float z = t->position().z;
  if (z < -4.0f || z > laneEnd + 4.0f) {
    dying_ = true;
    eng::Object::Destroy(gameObject());
    return;
  }
  if (health <= 0) Die(false);
}

void PlayerMoverDefense::Die(bool quietly) {
  dying_ = true;
  speed = 0.0f;
  if (!quietly) {
    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
    if (destroyParticle) destroyParticle->SetActive(true);
  }
  if (sphereC) sphereC->SetEnabled(false);
  eng::Object::Destroy(gameObject(), 0.5f);
}

void PlayerMoverDefense::OnTriggerEnter(eng::Collider* other) {
  if (dying_ || GameManager_def::GameOver() || !other) return;
  eng::GameObject* go = other->gameObject();
  const std::string& tag = go->tag;
  const char* ownTag = enemy ? kEnemyTag : kPlayerTag;
  if (tag == ownTag) {
    eng::Physics::IgnoreCollision(sphereC.get(), other, true);
    return;
  }
  if (!enemy && tag == kEnemyTag) {
    auto* foe = go->GetComponent<PlayerMoverDefense>();
    if (!foe || foe->dying_) return;
    if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->killSfx);
    --health;
    --foe->health;
    return;
  }
  if ((enemy && tag == "lookLine") || (!enemy && tag == "lookLineEnemy")) {
    eng::Transform* parent = go->transform()->parent();
    if (parent && parent->childCount() > 0) {
      lookActive = true;
      lookObject = parent->GetChild(0);
    }
    return;
  }
  GameManager_def* gm = GameManager_def::Current();
  if (enemy && tag == "playerSpawner") {
    if (gm && gm->playerSpawner) gm->playerSpawner->TakeHit();
    Die(true);
    return;
  }
  if (!enemy && tag == "enemySpawner") {
    if (gm && gm->enemySpawnerRef) gm->enemySpawnerRef->TakeHit();
    Die(true);
    return;
  }
  if (!enemy && tag == "Gate") {
    if (fromGate.get() == go) return;
    auto* gate = go->GetComponent<gateScript>();
    if (!gate) return;
    ++gate->crossings;
    MultiplyAt(go, gate->gateValue);
  }
}

void PlayerMoverDefense::MultiplyAt(eng::GameObject* gate, int value) {
  if (auto* sm = soundManagerDefense::Shared()) sm->PlaySFX(sm->gateSfx);
  if (sphereC) sphereC->SetEnabled(false);
  const eng::Vector3 at = transform()->position();
  for (int i = 0; i < value; ++i) {
    eng::GameObject* copy = eng::Instantiate(self, at, eng::Quaternion::identity());
    if (!copy) break;
    if (auto* mover = copy->GetComponent<PlayerMoverDefense>()) {
      mover->fromGate = gate;
      mover->lookActive = lookActive;
      mover->lookObject = lookObject;
      mover->temporaryColliderOff();
      mover->MovementX(at.x + CopyOffset(i));
    }
  }
  dying_ = true;
  eng::Object::Destroy(gameObject());
}

void PlayerMoverDefense::temporaryColliderOff() {
  if (!sphereC) return;
  sphereC->SetEnabled(false);
  eng::Ref<eng::SphereCollider> collider = sphereC;
  eng::Ref<PlayerMoverDefense> self_(this);
  Invoke([collider, self_] {
    if (collider && self_ && !self_->dying_) collider->SetEnabled(true);
  }, 1.0f);
}

void PlayerMoverDefense::MovementX(float x) { eng::DOMoveX(transform(), x, 0.5f); }

}  // namespace dino_defense
