/*
 * Raises an event when the player passes a gun gate, and shows the picture of the gun on offer.
 * Gate does so only for type Gun, while GunGate raises it for every player entry and chooses its
 * picture in Start.
 */
#include "game/runner/world/gate.h"

#include "engine/physics/physics.h"
#include "game/runner/world/gun_gate.h"

namespace Gorgostomp {

void Gate::OnTriggerEnter(eng::Collider* other) {
  if (other && other->CompareTag("Player") && gateType == GateType::Gun) GunCollsion();
}

void Gate::GunCollsion() {
  OnGunGateCollsionEvent.Invoke();
}

int GunGate::SpriteIndexOf(eGunType type) {
  switch (type) {
    case eGunType::Bzooka:
      return 0;
    case eGunType::CrazyGun:
      return 1;
    case eGunType::Jetpack:
      return 2;
    case eGunType::MachineGun:
      return 3;
  }
  // Reached only by a value outside the four cases, which then gets the CrazyGun picture.
  return 1;
}

void GunGate::Start() {
  for (auto& sprite : gunSprites)
    if (sprite) sprite->SetActive(false);
  const int index = SpriteIndexOf(gateType);
  // The index is 0 to 3, so MachineGun needs a fourth sprite; without it no picture shows.
  if (index >= static_cast<int>(gunSprites.size()) || !gunSprites[static_cast<size_t>(index)]) {
    eng::Log::Warn("GunGate '" + gameObject()->name + "': no gun picture " + std::to_string(index));
    return;
  }
  gunSprites[static_cast<size_t>(index)]->SetActive(true);
}

void GunGate::OnTriggerEnter(eng::Collider* other) {
  if (other && other->CompareTag("Player")) GunCollsion();
}

void GunGate::GunCollsion() {
  OnGunGateCollsionEvent.Invoke();
}

}  // namespace Gorgostomp
