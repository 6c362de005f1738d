// game/defense: dino_defense::soundManagerDefense, the defence scene's sound effects.
//
// Contract
// - The first instance becomes sharedInstance; a later one destroys its own object. At start
//   it takes the AudioSource of its object as sfxAuidoSource (when none is set).
// - PlaySFX(clip) plays a clip once over other sounds; PlayRandomSFX(list) a uniformly drawn
//   clip of the list (an empty list plays nothing); StopSFX stops the source; PlaySFXDelayed
//   plays the clip after 1 second. A null clip or a missing source plays nothing.
// - Shared() is sharedInstance while it lives, else null (callers skip the sound).
// - Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

namespace dino_defense {

using Clip = std::shared_ptr<eng::AudioClip>;

class soundManagerDefense : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<soundManagerDefense> sharedInstance;

  eng::Ref<eng::AudioSource> sfxAuidoSource;
  eng::Ref<eng::AudioSource> backgroundAudioSource;
  std::vector<Clip> deploySfx;
  Clip killSfx;
  std::vector<Clip> towerHitSfx;
  Clip towerDestroySfx;
  Clip gateSfx;

  static soundManagerDefense* Shared() { return sharedInstance.get(); }

  void Awake() override;
  void Start() override;
  void PlaySFX(const Clip& clip);
  void PlayRandomSFX(const std::vector<Clip>& clips);
  void StopSFX();
  void PlaySFXDelayed(const Clip& clip);
};

}  // namespace dino_defense
