// game/runner/transform: Gorgostomp::DTGates, one side of a paired form gate, and DTMainGate, the
// pair.
//
// Contract
// - A side: EvolveModelSprites are its form icons, one per form in DTEType order, each with
//   three variant children (all hidden at first); _gateProperties its visible part; _collider its
//   trigger object (tag "Gate", below the side). GateType is the form it gives, RoadType the road
//   right behind it.
// - Start: for GateType 0..5, EvolveSystem(GateType) and SelectedModelNo = GateType; other
//   values show nothing. EvolveSystem(no): shows EvolveModelSprites[no] and one random child of
//   it (eng::Random), SelectedChildNo = that child. The player who passes gets the same model
//   and variant.
// - Collided(): this side's _collider and _gateProperties off, isCollided; in the parent
//   DTMainGate both sides' _collider off, and the _gateProperties of each passed side hidden.
//   The side not taken stays visible but can no longer be entered. Without a DTMainGate above,
//   only this side changes.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class DTGates : public eng::MonoBehaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> EvolveModelSprites;
  eng::Ref<eng::GameObject> _gateProperties;
  eng::Ref<eng::GameObject> _collider;
  int GateType = 0;
  int RoadType = 1;
  int SelectedModelNo = 0;
  int SelectedChildNo = 0;
  bool isCollided = false;

  void Start() override;
  void Collided();
  void EvolveSystem(int no);
};

class DTMainGate : public eng::MonoBehaviour {
 public:
  eng::Ref<DTGates> Gate1;
  eng::Ref<DTGates> Gate2;
};

}  // namespace Gorgostomp
