// game/swap: dino_swap::SM, the swap scene's sound object.
//
// Contract
// - One per scene (sharedInstance; a second one destroys its own object). Clips come from
//   assets/sounds (the "S" column of docs/sounds.md); a missing file logs one line and the clip
//   stays silent.
// - PlaySFX(clip) plays a clip once over other sounds; StopSFX stops the effects source;
//   PlaySFXDelayed(clip) plays it 1 s later. A null clip does nothing.
// - Main thread only.
#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

namespace dino_swap {

class SM : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<SM> sharedInstance;

  eng::Ref<eng::AudioSource> sfxAuidoSource;
  eng::Ref<eng::AudioSource> backgroundAudioSource;
  std::shared_ptr<eng::AudioClip> Colleactable1, Colleactable2, TankHit, End, DragonFire, Evolve,
      Gem, Punch, LavaDead, SpikeDead;

  void Awake() override;
  void PlaySFX(const std::shared_ptr<eng::AudioClip>& clip);
  void StopSFX();
  void PlaySFXDelayed(const std::shared_ptr<eng::AudioClip>& clip);

  // The shared instance's clip, or nothing when there is no SM.
  static SM* Get() { return sharedInstance.get(); }
};

}  // namespace dino_swap
