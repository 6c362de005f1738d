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
// - All of the above is SfxManagerBody<Self>, the body every one-shot sound manager shares
//   (DTSoundManager too); each manager adds its clip members and ClipSlots(), its clips in order.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/resources.h"

namespace Gorgostomp {

// The body every one-shot sound manager shares (the runner's and the transform scenes'): the
// single instance, the clips loaded from Self::ClipSlots(), the one-shots on the object's source.
template <class Self>
class SfxManagerBody : public eng::MonoBehaviour {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static inline eng::Ref<Self> sharedInstance;

  eng::Ref<eng::AudioSource> sfxAuidoSource;
  eng::Ref<eng::AudioSource> backgroundAudioSource;

  static Self* SharedManager() { return sharedInstance.get(); }

  // A clip slot, with the file name it loads from under "sounds/".
  struct ClipSlot {
    const char* name;
    Clip Self::*member;
  };

  void Awake() override {
    if (sharedInstance && sharedInstance.get() != self()) {
      eng::Object::Destroy(gameObject());
      return;
    }
    sharedInstance = self();
    LoadClips();
  }
  void Start() override { sfxAuidoSource = GetComponent<eng::AudioSource>(); }

  void PlaySFX(const Clip& audioClip) {
    if (!audioClip) return;
    if (eng::AudioSource* source = Source()) source->PlayOneShot(audioClip);
  }
  void StopSFX() {
    if (eng::AudioSource* source = Source()) source->Stop();
  }
  void PlaySFXDelayed(const Clip& audioClip) {
    Invoke([this, audioClip] { PlaySFX(audioClip); }, 1.0f);
  }
  void LoadClips() {
    for (const ClipSlot& slot : Self::ClipSlots())
      self()->*slot.member = eng::Resources::Load<eng::AudioClip>(std::string("sounds/") + slot.name);
  }

 private:
  Self* self() { return static_cast<Self*>(this); }
  eng::AudioSource* Source() {
    if (!sfxAuidoSource) sfxAuidoSource = GetComponent<eng::AudioSource>();
    return sfxAuidoSource.get();
  }
};

class SoundManager : public SfxManagerBody<SoundManager> {
 public:
  Clip FruitCollect, DiamondCollect, Evolve, Kill, WallHit, EnemyHitPlayer, SuperLaser, BatBlade,
      SizeUp, Webshoot, PlusGlass, MinusGate, Gungate, GunShot, Attack, ButtonSFX, GateOpenSFX,
      HitByEnemySFX, Jump, ObsticleHit, pgBoardBtnSFX, shopBtnSFX;

  // The clip slots in their order.
  static const std::vector<ClipSlot>& ClipSlots();
};

}  // namespace Gorgostomp
