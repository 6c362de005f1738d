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

#include <vector>

#include "game/runner/sound_manager.h"

namespace Gorgostomp {

class DTSoundManager : public SfxManagerBody<DTSoundManager> {
 public:
  // From the shared body: sharedInstance, sfxAuidoSource, backgroundAudioSource,
  // SharedManager(), Awake, Start, PlaySFX(audioClip), StopSFX(), PlaySFXDelayed(audioClip).
  Clip Tap, Booost, EOL, Death, Stone, FruitCollect, DiamondCollect, Evolve, Kill, WallHit,
      EnemyHitPlayer, SuperLaser, BatBlade, SizeUp, Webshoot, PlusGlass, MinusGate, Gungate,
      GunShot, Attack, ButtonSFX, GateOpenSFX, HitByEnemySFX, ClimbSound, FinalPortal;

  static const std::vector<ClipSlot>& ClipSlots();
};

}  // namespace Gorgostomp
