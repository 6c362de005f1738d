// game/defense: dino_defense::gateScript, a gate that multiplies the player's dinosaurs.
//
// Contract
// - Start: gateValue = GateValue(the base value, "current_Level_defense") (difficulty.h); the
//   base value is baseValue, or the number in textValue's text when baseValue is 0. The label
//   then shows "x<gateValue>".
// - The gate's object is a trigger tagged "Gate"; PlayerMoverDefense does the multiplying.
// - crossings counts the dinosaurs it multiplied.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace dino_defense {

class gateScript : public eng::MonoBehaviour {
 public:
  int32_t gateValue = 2;
  int32_t baseValue = 0;
  eng::Ref<eng::TextMesh> textValue;
  int crossings = 0;

  void Start() override;
};

}  // namespace dino_defense
