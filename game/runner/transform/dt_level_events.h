// game/runner/transform: Gorgostomp::DTLevelEvents, the transform level manager's events.
//
// Contract
// - The transform level manager's parameterless events (DTGameManager raises them and also
//   names them). Subscribers: the transform player, steering, forward mover and HUD components.
#pragma once

#include "engine/core/event.h"

namespace Gorgostomp {

struct DTLevelEvents {
  static inline constinit eng::Event OnGameStartEvent;
  static inline constinit eng::Event OnGFightStartEvent;
  static inline constinit eng::Event OnLevelEndEvent;
  static inline constinit eng::Event OnLevelFailEvent;
  static inline constinit eng::Event OnWarningEvent;
};

}  // namespace Gorgostomp
