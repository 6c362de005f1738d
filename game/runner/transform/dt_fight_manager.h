// game/runner/transform: Gorgostomp::DTFightManager, the fight manager of the transform mode's
// tap-fight scene "DTBoss".
//
// Contract
// - The same timeline, state and events as FightManager (game/ui/fight_manager.h); its scene
//   builder binds its hooks to DTUiManager and the scene's sound manager.
#pragma once

#include "game/ui/fight_manager.h"

namespace Gorgostomp {

class DTFightManager : public FightManager {};

}  // namespace Gorgostomp
