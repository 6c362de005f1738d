// game/runner/world: GunGate, the gate that hands the player a gun.
//
// Contract
// - gateType is the gun given (the player body maps it: Bzooka 0, MachineGun 1, CrazyGun 2,
//   Jetpack 3, and Jetpack also sets the boost speed).
// - Start deactivates every gunSprites entry and activates SpriteIndexOf(gateType): Bzooka 0,
//   CrazyGun 1, Jetpack 2, MachineGun 3 (any other value 1). Null entries are skipped; an index
//   past the list logs a warning.
// - A collider tagged "Player" entering raises OnGunGateCollsionEvent (as GunCollsion does).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

enum class eGunType : int { Bzooka = 0, MachineGun = 1, CrazyGun = 2, Jetpack = 3 };

class GunGate : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> gunSprites;  // the gun pictures
  eng::Ref<eng::GameObject> DisablePart;
  eGunType gateType = eGunType::Bzooka;
  eng::Event OnGunGateCollsionEvent;

  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void GunCollsion();

  static int SpriteIndexOf(eGunType type);
};

}  // namespace Gorgostomp
