// game/runner: Gorgostomp::SoundManager, the runner's one-shot sound effects.
//
// Contract
// - One per scene. The first copy created becomes sharedInstance and loads its clips from
//   assets/sounds/<ClipName>.wav; a copy created while sharedInstance is alive destroys its own
//   object (end of frame). A missing clip logs once (the resource loader's warning) and plays
//   nothing.
// - sfxAuidoSource is the AudioSource on the manager's own object, taken at Start (or at the
//   first play before that). PlaySFX plays a one-shot on it (plays overlap); PlaySFXDelayed
//   does the same 1 s of game time later; StopSFX stops the source. A null clip plays nothing.
// - backgroundAudioSource is a scene setting; no code drives it.
// - Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/resources.h"

namespace Gorgostomp {

class SoundManager : public eng::MonoBehaviour {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static inline eng::Ref<SoundManager> sharedInstance;

  eng::Ref<eng::AudioSource> sfxAuidoSource;
  eng::Ref<eng::AudioSource> backgroundAudioSource;

  Clip FruitCollect, DiamondCollect, Evolve, Kill, WallHit, EnemyHitPlayer, SuperLaser, BatBlade,
      SizeUp, Webshoot, PlusGlass, MinusGate, Gungate, GunShot, Attack, ButtonSFX, GateOpenSFX,
      HitByEnemySFX, Jump, ObsticleHit, pgBoardBtnSFX, shopBtnSFX;

  static SoundManager* SharedManager() { return sharedInstance.get(); }

  void Awake() override;
  void Start() override;

  void PlaySFX(const Clip& audioClip);
  void StopSFX();
  void PlaySFXDelayed(const Clip& audioClip);

  // The clip slots in their order, with the file name each loads from under "sounds/".
  struct ClipSlot {
    const char* name;
    Clip SoundManager::*member;
  };
  static const std::vector<ClipSlot>& ClipSlots();
  void LoadClips();

 private:
  eng::AudioSource* Source();
};

}  // namespace Gorgostomp
