// game/runner/transform: Gorgostomp::DTLevelEvents, the transform level manager's events.
//
// Contract
// - Holds the transform level manager's parameterless events until that manager is built (its
//   issue raises them; nothing here raises them). Subscribers: the transform HUD components.
#pragma once

#include "engine/core/event.h"

namespace Gorgostomp {

struct DTLevelEvents {
  static inline constinit eng::Event OnGameStartEvent;
  static inline constinit eng::Event OnGFightStartEvent;
  static inline constinit eng::Event OnLevelEndEvent;
  static inline constinit eng::Event OnLevelFailEvent;
};

}  // namespace Gorgostomp
