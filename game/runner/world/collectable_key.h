// game/runner/world: Gorgostomp::CollectableKey, a key lying on the runner track.
//
// Contract
// - Start takes the object's AudioSource as _audioSource and, when collectKeySFx is unset,
//   loads kKeyClip for it.
// - A trigger entry (OnTriggerEnter) or a physical contact (OnCollisionEnter) first logs the
//   touching object's name. When that object is tagged "PlayerShark" or "Player" and the key is
//   not taken yet: isCollide = true, collectKeySFx plays once on _audioSource, the scene's bar
//   collects (KeyManagerUI::Instance->CollectKey, which adds nothing while collection is off),
//   and the key is removed. Any later contact, in the same frame or not, does nothing.
// - Removal: the key's collider and its visible children are switched off at once and the
//   object is destroyed when its sound has played (at the end of the frame without a sound),
//   so the sound is not cut off with it.
// - No bar in the scene: one log line; the key is still taken and removed.
#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace Gorgostomp {

inline constexpr const char* kKeyClip = "sounds/Colleactable1";

class CollectableKey : public eng::MonoBehaviour {
 public:
  bool isCollide = false;
  eng::Ref<eng::AudioSource> _audioSource;
  std::shared_ptr<eng::AudioClip> collectKeySFx;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void Touch(eng::GameObject* other);
};

}  // namespace Gorgostomp
