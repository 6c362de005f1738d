/*
 * Keeps one shared sound object and plays effect clips through its single effects source, at once
 * or after a delay.
 */
#include "game/swap/sm.h"

namespace dino_swap {

void SM::Awake() {
  if (sharedInstance && sharedInstance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  sharedInstance = this;
}

void SM::PlaySFX(const std::shared_ptr<eng::AudioClip>& clip) {
  if (clip && sfxAuidoSource) sfxAuidoSource->PlayOneShot(clip);
}

void SM::StopSFX() {
  if (sfxAuidoSource) sfxAuidoSource->Stop();
}

void SM::PlaySFXDelayed(const std::shared_ptr<eng::AudioClip>& clip) {
  // Tested again when the delay ends, in case this object is gone.
  eng::Ref<SM> self(this);
  Invoke([self, clip] {
    if (self) self->PlaySFX(clip);
  }, 1.0f);
}

}  // namespace dino_swap
