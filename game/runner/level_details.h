// game/runner: LevelDetails, the settings component on the root of every runner level template.
//
// Contract
// - GameManager::SetLevelDetails reads it from the spawned template and applies:
//   sky      -> which sky material becomes the scene's skybox (1 night, 2 orange, 3 green,
//               4 sky-green, 5 sky-blue, 6 gradient, anything else normal);
//   fogColor -> fog on/off, colour and density (1 night, 2 yellow day, 3/4 green evening with
//               density 0.16, 5 off, anything else day);
//   cam      -> 1 moves the main camera to the side pose; other values leave it.
// - Fog is kept for the level files but the level manager does not read it.
// - Pure data: no lifecycle work.
#pragma once

#include "engine/core/component.h"

namespace Gorgostomp {

class LevelDetails : public eng::MonoBehaviour {
 public:
  int sky = 0;
  bool Fog = false;
  int fogColor = 0;
  int cam = 0;
};

}  // namespace Gorgostomp
