/*
 * Gives the player one point for touching a gem, with a sound and particles, then hides the gem
 * and destroys it later. The taken_ flag makes this happen once.
 */
#include "game/runner/world/gem.h"

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"
#include "game/runner/world/contact_fx.h"

namespace Gorgostomp {

void Gem::OnTriggerEnter(eng::Collider* other) {
  if (taken_ || !other || !other->CompareTag("Player")) return;
  taken_ = true;
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->DiamondCollect);
  if (auto* fx = GetComponentInChildren<eng::ParticleSystem>()) fx->Play();
  ContactBurst(ContactKind::Gem, transform()->position());
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
  // Hidden at once because the object, with any child particle system, lives on for kDestroyDelay.
  if (auto* mesh = GetComponent<eng::MeshRenderer>()) mesh->SetEnabled(false);
  if (StorageManager* storage = StorageManager::Instance()) storage->IncreasePoints(1);
  eng::Object::Destroy(gameObject(), kDestroyDelay);
}

}  // namespace Gorgostomp
