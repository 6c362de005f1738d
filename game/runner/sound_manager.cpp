#include "game/runner/sound_manager.h"

#include <string>

namespace Gorgostomp {

const std::vector<SoundManager::ClipSlot>& SoundManager::ClipSlots() {
  static const std::vector<ClipSlot> slots = {
      {"FruitCollect", &SoundManager::FruitCollect},
      {"DiamondCollect", &SoundManager::DiamondCollect},
      {"Evolve", &SoundManager::Evolve},
      {"Kill", &SoundManager::Kill},
      {"WallHit", &SoundManager::WallHit},
      {"EnemyHitPlayer", &SoundManager::EnemyHitPlayer},
      {"SuperLaser", &SoundManager::SuperLaser},
      {"BatBlade", &SoundManager::BatBlade},
      {"SizeUp", &SoundManager::SizeUp},
      {"Webshoot", &SoundManager::Webshoot},
      {"PlusGlass", &SoundManager::PlusGlass},
      {"MinusGate", &SoundManager::MinusGate},
      {"Gungate", &SoundManager::Gungate},
      {"GunShot", &SoundManager::GunShot},
      {"Attack", &SoundManager::Attack},
      {"ButtonSFX", &SoundManager::ButtonSFX},
      {"GateOpenSFX", &SoundManager::GateOpenSFX},
      {"HitByEnemySFX", &SoundManager::HitByEnemySFX},
      {"Jump", &SoundManager::Jump},
      {"ObsticleHit", &SoundManager::ObsticleHit},
      {"pgBoardBtnSFX", &SoundManager::pgBoardBtnSFX},
      {"shopBtnSFX", &SoundManager::shopBtnSFX},
  };
  return slots;
}

void SoundManager::Awake() {
  if (sharedInstance && sharedInstance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  sharedInstance = this;
  LoadClips();
}

void SoundManager::LoadClips() {
  for (const ClipSlot& slot : ClipSlots()) {
    this->*slot.member = eng::Resources::Load<eng::AudioClip>(std::string("sounds/") + slot.name);
  }
}

void SoundManager::Start() { sfxAuidoSource = GetComponent<eng::AudioSource>(); }

eng::AudioSource* SoundManager::Source() {
  if (!sfxAuidoSource) sfxAuidoSource = GetComponent<eng::AudioSource>();
  return sfxAuidoSource.get();
}

void SoundManager::PlaySFX(const Clip& audioClip) {
  if (!audioClip) return;
  if (eng::AudioSource* source = Source()) source->PlayOneShot(audioClip);
}

void SoundManager::StopSFX() {
  if (eng::AudioSource* source = Source()) source->Stop();
}

void SoundManager::PlaySFXDelayed(const Clip& audioClip) {
  Invoke([this, audioClip] { PlaySFX(audioClip); }, 1.0f);
}

}  // namespace Gorgostomp
