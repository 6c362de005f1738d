// game/runner/transform: Gorgostomp::DTSoundManager, the transform scenes' sound effects.
//
// Contract
// - As SoundManager (game/runner/sound_manager.h) with its own single instance and clip list,
//   in this order: Tap, Booost, EOL, Death, Stone, FruitCollect, DiamondCollect, Evolve, Kill,
//   WallHit, EnemyHitPlayer, SuperLaser, BatBlade, SizeUp, Webshoot, PlusGlass, MinusGate,
//   Gungate, GunShot, Attack, ButtonSFX, GateOpenSFX, HitByEnemySFX, ClimbSound, FinalPortal,
//   each loaded from assets/sounds/<name>.wav. The shared part (loading, one-shots, the delayed
//   play) is one body with SoundManager's, not a copy.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class DTSoundManager : public eng::MonoBehaviour {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static inline eng::Ref<DTSoundManager> sharedInstance;

  eng::Ref<eng::AudioSource> sfxAuidoSource;
  eng::Ref<eng::AudioSource> backgroundAudioSource;

  Clip Tap, Booost, EOL, Death, Stone, FruitCollect, DiamondCollect, Evolve, Kill, WallHit,
      EnemyHitPlayer, SuperLaser, BatBlade, SizeUp, Webshoot, PlusGlass, MinusGate, Gungate,
      GunShot, Attack, ButtonSFX, GateOpenSFX, HitByEnemySFX, ClimbSound, FinalPortal;

  static DTSoundManager* SharedManager() { return sharedInstance.get(); }

  void Awake() override;
  void Start() override;
  void PlaySFX(const Clip& audioClip);
  void StopSFX();
  void PlaySFXDelayed(const Clip& audioClip);
};

}  // namespace Gorgostomp
