/*
 * Lists the transform mode's clips as pairs of a name and the member that holds the clip, for the
 * shared sound body to work from. A clip field without an entry here is not part of that list.
 */
#include "game/runner/transform/dt_sound_manager.h"

namespace Gorgostomp {

const std::vector<DTSoundManager::ClipSlot>& DTSoundManager::ClipSlots() {
  // Built once, on the first call. The entries are pointers to members, so the table depends on no
  // instance, and each name must match its sound file, Booost included.
  static const std::vector<ClipSlot> slots = {
      {"Tap", &DTSoundManager::Tap},
      {"Booost", &DTSoundManager::Booost},
      {"EOL", &DTSoundManager::EOL},
      {"Death", &DTSoundManager::Death},
      {"Stone", &DTSoundManager::Stone},
      {"FruitCollect", &DTSoundManager::FruitCollect},
      {"DiamondCollect", &DTSoundManager::DiamondCollect},
      {"Evolve", &DTSoundManager::Evolve},
      {"Kill", &DTSoundManager::Kill},
      {"WallHit", &DTSoundManager::WallHit},
      {"EnemyHitPlayer", &DTSoundManager::EnemyHitPlayer},
      {"SuperLaser", &DTSoundManager::SuperLaser},
      {"BatBlade", &DTSoundManager::BatBlade},
      {"SizeUp", &DTSoundManager::SizeUp},
      {"Webshoot", &DTSoundManager::Webshoot},
      {"PlusGlass", &DTSoundManager::PlusGlass},
      {"MinusGate", &DTSoundManager::MinusGate},
      {"Gungate", &DTSoundManager::Gungate},
      {"GunShot", &DTSoundManager::GunShot},
      {"Attack", &DTSoundManager::Attack},
      {"ButtonSFX", &DTSoundManager::ButtonSFX},
      {"GateOpenSFX", &DTSoundManager::GateOpenSFX},
      {"HitByEnemySFX", &DTSoundManager::HitByEnemySFX},
      {"ClimbSound", &DTSoundManager::ClimbSound},
      {"FinalPortal", &DTSoundManager::FinalPortal},
  };
  return slots;
}

}  // namespace Gorgostomp
