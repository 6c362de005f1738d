/*
 * Runs the enemies on the road and the walls that break at the finale. A tank fires on a timer,
 * and a tank or chopper kills a hero who touches it with too low a count. A wall gathers its brick
 * bodies in Start, and EnableRb later sets those same bodies loose, so Start has to come first.
 */
#include "game/swap/k_enemy.h"

#include <string>

#include "engine/runtime/runtime.h"
#include "game/swap/collsion_detector.h"

namespace dino_swap {

void KEnemy::Start() {
  CanShoot = true;
  timer = DealyShootTime;
  const bool levelled = EnemyType == eEnemyType::Tank || EnemyType == eEnemyType::Chopper;
  if (LevelText) {
    LevelText->text = levelled ? std::to_string(PlayerLevel) : "";
    LevelText->gameObject()->SetActive(levelled);
  }
}

void KEnemy::Update() {
  if (EnemyType != eEnemyType::Tank || !CanShoot) return;
  timer -= eng::Time::deltaTime;
  if (timer > 0.0f) return;
  if (Anim) Anim->Play("atk");
  // The timer is reset before Shoot, which may return early; the tank therefore waits a full
  // interval even when no shot could be made.
  timer = DealyShootTime;
  Shoot();
}

void KEnemy::Shoot() {
  if (m_Audio) m_Audio->Play();
  if (Projectile.empty() || !SpwanPoint) return;
  eng::GameObject* shot = eng::Instantiate(eng::Templates::Find(Projectile), SpwanPoint->position(),
                                           transform()->rotation());
  if (!shot) return;
  if (auto* rb = shot->GetComponent<eng::Rigidbody>()) {
    rb->AddForce(SpwanPoint->forward() * 500.0f);
  }
  eng::Object::Destroy(shot, 4.0f);
}

void KEnemy::OnTriggerEnter(eng::Collider* other) {
  if (EnemyType != eEnemyType::Tank && EnemyType != eEnemyType::Chopper) return;
  eng::GameObject* go = other->gameObject();
  if (go->tag != "Player") return;
  CollsionDetector* hero = go->GetComponent<CollsionDetector>();
  if (!hero || !hero->enabled() || hero->dead) return;
  // An equal count survives: against level 5, a hero with 4 dies and one with 5 passes.
  if (hero->CollectableCount < PlayerLevel) {
    hero->Kill(EnemyType == eEnemyType::Tank ? "tank" : "chopper");
  }
}

void Wall::Start() {
  Rigidbodies.clear();
  eng::Transform* t = transform();
  if (t->childCount() == 0) return;
  eng::Transform* bricks = t->GetChild(0);
  for (int i = 0; i < bricks->childCount(); ++i) {
    eng::GameObject* brick = bricks->GetChild(i)->gameObject();
    eng::Rigidbody* rb = brick->GetComponent<eng::Rigidbody>();
    // Only a body added here is made kinematic, which holds the brick in place until EnableRb; a
    // body the brick already had keeps its settings.
    if (!rb) {
      rb = brick->AddComponent<eng::Rigidbody>();
      rb->isKinematic = true;
      rb->useGravity = false;
    }
    Rigidbodies.emplace_back(rb);
  }
  if (Ice) return;
  auto paint = [this](eng::GameObject* go) {
    for (eng::MeshRenderer* r : go->GetComponentsInChildren<eng::MeshRenderer>(true)) {
      r->SetSharedMaterial(eng::Material::Create("SwapWallBrick", color));
    }
  };
  paint(t->GetChild(t->childCount() - 1)->gameObject());
  for (eng::Ref<eng::Rigidbody>& rb : Rigidbodies) {
    if (rb) paint(rb->gameObject());
  }
}

void Wall::EnableRb() {
  // A wall breaks once; a repeat call would push the loose bricks again.
  if (broken) return;
  broken = true;
  eng::Transform* t = transform();
  if (t->childCount() == 0) return;
  eng::GameObject* last = t->GetChild(t->childCount() - 1)->gameObject();
  if (!last->GetComponent<eng::BoxCollider>()) last->AddComponent<eng::BoxCollider>();
  if (!last->GetComponent<eng::Rigidbody>()) last->AddComponent<eng::Rigidbody>();
  // The first child keeps its bricks; only its own look goes.
  if (auto* r = t->GetChild(0)->gameObject()->GetComponent<eng::MeshRenderer>()) r->SetEnabled(false);
  // Taken through the wall's transform, so the blast comes from the same side however the wall is
  // turned.
  const eng::Vector3 blast = t->TransformPoint({0.0f, 0.0f, -1.0f});
  for (eng::Ref<eng::Rigidbody>& rb : Rigidbodies) {
    if (!rb) continue;
    if (!rb->gameObject()->GetComponent<eng::Collider>()) rb->gameObject()->AddComponent<eng::BoxCollider>();
    // Must come before the explosion, because a kinematic body does not react to forces.
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->collisionDetectionMode = eng::CollisionDetectionMode::Continuous;
    rb->AddExplosionForce(10.0f, blast, 10.0f);
  }
}

}  // namespace dino_swap
