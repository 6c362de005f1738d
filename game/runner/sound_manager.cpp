/*
 * Supplies the table that pairs each sound's file name with the member that holds its clip.
 * LoadClips walks it once a manager has become the shared instance, so a clip member without a row
 * here is not loaded and PlaySFX on it stays silent.
 */
#include "game/runner/sound_manager.h"

#include <string>

namespace Gorgostomp {

const std::vector<SoundManager::ClipSlot>& SoundManager::ClipSlots() {
  // Built on the first call, then shared. The strings go into the path unchanged, "Jump" giving
  // "sounds/Jump", so odd spellings must match the files.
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

}  // namespace Gorgostomp
