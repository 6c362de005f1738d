// game/ui: Gorgostomp::FightManager, the fight state of the boss-fight scene "Boss".
//
// Contract (so far only the end of the fight; the timeline, the panels, both fighters and
// OnFightStartEvent arrive with the "Boss" scene)
// - OnFightEndEvent is this manager's own parameterless event: GameEnd() raises it, once per
//   call. Its subscribers (the scene's CameraController) hear it while both live; a subscriber
//   destroyed first is skipped and dropped.
// - No scene holds a FightManager yet; the runner scene has none.
// - Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Gorgostomp {

class FightManager : public eng::MonoBehaviour {
 public:
  eng::Event OnFightEndEvent;
  bool IsGameOver = false;

  // The fight is over and the victory panel shows: raises OnFightEndEvent.
  void GameEnd();
};

}  // namespace Gorgostomp
