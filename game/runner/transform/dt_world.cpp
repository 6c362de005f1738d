/*
 * Reacts to contacts in the transform runner: the player takes gems, the boss smashes walls, rocks
 * break when told to, and speed lines appear at a boost. The gate trigger and the egg only swap in
 * this runner's sounds and start event, while their base classes run the logic. Gems, rocks and
 * walls each hold a one-way flag that is set before any effect starts, so a repeated contact
 * changes nothing. Sounds pass through one helper that stays silent without a sound manager.
 */
#include "game/runner/transform/dt_world.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/transform/dt_boss.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "game/runner/world/contact_fx.h"

namespace Gorgostomp {

namespace {

// The slot is a member pointer, so the clip is read only once the manager is known to exist:
// Play(&DTSoundManager::WallHit) plays sm->WallHit.
void Play(DTSoundManager::Clip DTSoundManager::*slot) {
  if (DTSoundManager* sm = DTSoundManager::SharedManager()) sm->PlaySFX(sm->*slot);
}

// Breaks an object into its children: each gets a box collider and a physics body, is pushed
// away from the world point (0, 0, -1) and is gone a second later.
void Shatter(eng::Transform* t, float force, float radius) {
  const eng::Vector3 centre{0.0f, 0.0f, -1.0f};
  for (int i = 0; i < t->childCount(); ++i) {
    eng::GameObject* piece = t->GetChild(i)->gameObject();
    if (!piece->GetComponent<eng::Collider>()) piece->AddComponent<eng::BoxCollider>();
    eng::Rigidbody* body = piece->GetComponent<eng::Rigidbody>();
    if (!body) body = piece->AddComponent<eng::Rigidbody>();
    body->AddExplosionForce(force, centre, radius);
    // The delay keeps the piece a child for now, so childCount and the indices hold steady while
    // the loop runs.
    eng::Object::Destroy(piece, 1.0f);
  }
}

void SetChildActive(eng::Transform* t, int index, bool value) {
  // An index past the last child is skipped, so an object with fewer children still breaks.
  if (index < t->childCount()) t->GetChild(index)->gameObject()->SetActive(value);
}

}  // namespace

void DTGateTrigger::PlayButton() { Play(&DTSoundManager::ButtonSFX); }
void DTGateTrigger::PlayGateOpen() { Play(&DTSoundManager::GateOpenSFX); }

eng::Event& DTEgg::StartEvent() { return DTGameManager::OnGameStartEvent; }

void DTGem::OnTriggerEnter(eng::Collider* other) {
  if (taken_ || !other || !other->CompareTag("Player")) return;
  taken_ = true;
  if (_pr) _pr->Play();
  Play(&DTSoundManager::DiamondCollect);
  ContactBurst(ContactKind::Gem, transform()->position());
  // The object outlives the pickup by kDestroyDelay, so its collider and mesh go off now.
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
  if (auto* mesh = GetComponent<eng::MeshRenderer>()) mesh->SetEnabled(false);
  if (DTStorageManager* storage = DTStorageManager::Instance()) storage->IncreasePoints(1);
  eng::Object::Destroy(gameObject(), kDestroyDelay);
}

void DTWrapFX::Start() {
  gameObject()->SetActive(false);
  eng::Transform* parent = transform()->parent();
  DTCollsion* col = parent ? parent->gameObject()->GetComponentInChildren<DTCollsion>(true) : nullptr;
  if (!col) {
    eng::Log::Warn("DTWrapFX: no DTCollsion below its parent; the speed lines never show");
    return;
  }
  col->OnSpeedBoost.Add(this, &DTWrapFX::Show);
}

void DTWrapFX::OnDestroy() {
  eng::Transform* parent = transform()->parent();
  // Looks the DTCollsion up again, as Start keeps no pointer to it; when the parent or the
  // component is gone there is nothing to remove.
  DTCollsion* col = parent ? parent->gameObject()->GetComponentInChildren<DTCollsion>(true) : nullptr;
  if (col) col->OnSpeedBoost.RemoveAll(this);
}

void DTWrapFX::Show() { gameObject()->SetActive(true); }

void DTRock::EnableRb() {
  if (broken_) return;
  broken_ = true;
  eng::Transform* t = transform();
  SetChildActive(t, 0, false);
  SetChildActive(t, 1, false);
  ContactBurst(ContactKind::Wall, t->position() + eng::Vector3::up());
  // Children 0 and 1 are the whole rock; the pieces are the rest.
  const eng::Vector3 centre{0.0f, 0.0f, -1.0f};
  // With five children, indices 2, 3 and 4 get a body and are destroyed.
  for (int i = 2; i < t->childCount(); ++i) {
    eng::GameObject* piece = t->GetChild(i)->gameObject();
    if (!piece->GetComponent<eng::Collider>()) piece->AddComponent<eng::BoxCollider>();
    eng::Rigidbody* body = piece->AddComponent<eng::Rigidbody>();
    body->interpolation = eng::RigidbodyInterpolation::Interpolate;
    body->AddExplosionForce(Force, centre, Radius);
    eng::Object::Destroy(piece, 1.0f);
  }
}

void DTWall::OnTriggerEnter(eng::Collider* other) {
  if (broken_ || !other || !other->CompareTag("Boss")) return;
  // EnableRb sets broken_ itself, so this handler must not set it first: the call would return at
  // its own guard and leave the wall whole.
  EnableRb();
  if (eng::Camera* cam = eng::Camera::main())
    eng::DOCameraShakePosition(cam->transform(), 0.2f, 3.0f, 10, 90.0f, true);
  if (DTBoss* boss = other->GetComponentInParent<DTBoss>(); boss && boss->HitFX) boss->HitFX->Play();
  Play(&DTSoundManager::WallHit);
}

void DTWall::EnableRb() {
  if (broken_) return;
  broken_ = true;
  SetChildActive(transform(), 0, false);
  ContactBurst(ContactKind::Wall, transform()->position() + eng::Vector3::up() * 1.5f);
  Shatter(transform(), Force, Radius);
}

}  // namespace Gorgostomp
