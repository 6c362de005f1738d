/*
 * Plays the scene's effects through one shared instance; the random and delayed variants both end
 * in PlaySFX, which holds the null checks.
 */
#include "game/defense/sound_manager_defense.h"

namespace dino_defense {

void soundManagerDefense::Awake() {
  if (sharedInstance && sharedInstance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  sharedInstance = this;
}

void soundManagerDefense::Start() {
  if (!sfxAuidoSource) sfxAuidoSource = GetComponent<eng::AudioSource>();
}

void soundManagerDefense::PlaySFX(const Clip& clip) {
  if (clip && sfxAuidoSource) sfxAuidoSource->PlayOneShot(clip);
}

void soundManagerDefense::PlayRandomSFX(const std::vector<Clip>& clips) {
  // An empty list has no valid index to draw.
  if (clips.empty()) return;
  PlaySFX(clips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clips.size())))]);
}

void soundManagerDefense::StopSFX() {
  if (sfxAuidoSource) sfxAuidoSource->Stop();
}

void soundManagerDefense::PlaySFXDelayed(const Clip& clip) {
  // The callback holds a Ref and tests it, since the manager may be gone after the second.
  eng::Ref<soundManagerDefense> self(this);
  Invoke([self, clip] {
    if (self) self->PlaySFX(clip);
  }, 1.0f);
}

}  // namespace dino_defense
