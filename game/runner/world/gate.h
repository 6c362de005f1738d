// game/runner/world: Gate, the plus / minus gate placed across the track.
//
// Contract
// - The growth effect of a gate (+3 / -3) is applied by the player body (Collsion), which reads
//   gateType and hides DisablePart; the gate itself only raises OnGunGateCollsionEvent when a
//   collider tagged "Player" enters and its type is Gun.
// - GunCollsion() raises OnGunGateCollsionEvent; nothing else subscribes to it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

enum class GateType : int { Good = 0, Bad = 1, Gun = 2 };

class Gate : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> DisablePart;  // the panel hidden once passed
  GateType gateType = GateType::Good;
  eng::Event OnGunGateCollsionEvent;

  void OnTriggerEnter(eng::Collider* other) override;
  void GunCollsion();
};

}  // namespace Gorgostomp
