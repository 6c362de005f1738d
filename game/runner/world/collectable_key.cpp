/*
 * Lets the player pick up a key by trigger or by solid contact, both of which end in Touch. Touch
 * counts the key on the bar, plays its sound and hides it, and isCollide keeps later contacts from
 * counting again.
 */
#include "game/runner/world/collectable_key.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/ui/key_manager_ui.h"

namespace Gorgostomp {

void CollectableKey::Start() {
  _audioSource = GetComponent<eng::AudioSource>();
  if (!collectKeySFx) collectKeySFx = eng::Resources::Load<eng::AudioClip>(kKeyClip);
}

void CollectableKey::OnTriggerEnter(eng::Collider* other) {
  if (other) Touch(other->gameObject());
}

void CollectableKey::OnCollisionEnter(const eng::Collision& collision) {
  Touch(collision.gameObject);
}

void CollectableKey::Touch(eng::GameObject* other) {
  if (!other) return;
  eng::Log::Info("CollectableKey '" + gameObject()->name + "' touched by '" + other->name + "'");
  if (isCollide || !(other->CompareTag("PlayerShark") || other->CompareTag("Player"))) return;
  isCollide = true;
  // Stays 0 without a source or clip; with a 0.4 s clip the object is destroyed 0.4 s after the
  // touch.
  float soundSeconds = 0.0f;
  if (_audioSource && collectKeySFx) {
    _audioSource->PlayOneShot(collectKeySFx);
    soundSeconds = collectKeySFx->length;
  }
  if (KeyManagerUI* bar = KeyManagerUI::Instance.get()) {
    bar->CollectKey();
  } else {
    eng::Log::Warn("CollectableKey: no key bar in the scene; the key is not counted");
  }
  if (auto* own = GetComponent<eng::Collider>()) own->SetEnabled(false);
  // Hides the children, not the object itself, whose AudioSource may still be playing.
  for (int i = 0; i < transform()->childCount(); ++i)
    transform()->GetChild(i)->gameObject()->SetActive(false);
  eng::Object::Destroy(gameObject(), soundSeconds);
}

}  // namespace Gorgostomp
