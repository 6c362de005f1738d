/*
 * Breaks walls and releases physics bodies in answer to contacts. WallSolo reacts by itself when a
 * bullet enters and swaps its intact look for a broken child. Wall picks its visible child in
 * Start and stays passive until EnableRb is called, which throws its children apart and removes
 * them. Detector frees a kinematic body when the player enters.
 */
#include "game/runner/world/wall.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/runner/game_manager.h"
#include "game/runner/sound_manager.h"
#include "game/runner/world/contact_fx.h"
#include "game/runner/world/gun.h"

namespace Gorgostomp {

namespace {

// An index past the last child is ignored, so walls with fewer children are accepted. Negative
// indices are not checked.
void SetChildActive(eng::Transform* t, int index, bool value) {
  if (index < t->childCount()) t->GetChild(index)->gameObject()->SetActive(value);
}

}  // namespace

void WallSolo::OnTriggerEnter(eng::Collider* other) {
  if (!other) return;
  Bullet* bullet = other->GetComponent<Bullet>();
  if (!bullet) return;
  bullet->gameObject()->SetActive(false);
  ContactBurst(ContactKind::Wall, transform()->position());
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->WallHit);
  if (transform()->childCount() > 0) {
    transform()->GetChild(0)->gameObject()->SetActive(true);
  } else {
    eng::Log::Warn("WallSolo '" + gameObject()->name + "': no broken form child");
  }
  // Only the mesh and collider are switched off. Deactivating the whole object would also hide the
  // broken form, which is its child.
  if (auto* mesh = GetComponent<eng::MeshRenderer>()) mesh->SetEnabled(false);
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
}

bool Wall::IsKeyWall() const {
  // Matches the digit anywhere in the name, so "Wall9" and "Wall19" both count. Renaming a wall
  // object can therefore change how it behaves.
  return gameObject()->name.find('9') != std::string::npos;
}

void Wall::Start() {
  if (!IsKeyWall()) return;
  const bool firstLevel = GameManager::GetCurrentLevel() <= 0;
  SetChildActive(transform(), 0, !firstLevel);
  SetChildActive(transform(), 1, firstLevel);
}

void Wall::EnableRb() {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->WallHit);
  ContactBurst(ContactKind::Wall, transform()->position() + eng::Vector3::up() * 1.5f);
  if (IsKeyWall()) {
    // Uses the same level test as Start, so the event is raised just for the walls that showed
    // child 0.
    if (GameManager::GetCurrentLevel() > 0) OnKeyCollected.Invoke();
    SetChildActive(transform(), 0, false);
    SetChildActive(transform(), 1, false);
  }
  SetChildActive(transform(), 0, false);
  const eng::Vector3 centre{0.0f, 0.0f, -1.0f};
  for (int i = 0; i < transform()->childCount(); ++i) {
    eng::GameObject* piece = transform()->GetChild(i)->gameObject();
    piece->AddComponent<eng::BoxCollider>();
    eng::Rigidbody* body = piece->GetComponent<eng::Rigidbody>();
    if (!body) body = piece->AddComponent<eng::Rigidbody>();
    body->AddExplosionForce(Force, centre, Radius);
    // The delay keeps the piece attached while the loop runs, so the indices and childCount stay
    // valid.
    eng::Object::Destroy(piece, 1.0f);
  }
}

void Detector::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Player")) return;
  eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
  if (!body) {
    eng::Log::Warn("Detector '" + gameObject()->name + "': no physics body");
    return;
  }
  // A kinematic body ignores forces, so this must come before AddForce.
  body->isKinematic = false;
  body->AddForce(eng::Vector3::back() * kPush);
}

}  // namespace Gorgostomp
