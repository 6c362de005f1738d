// game/runner/transform: Gorgostomp::DTController, the sideways steering of the transform player,
// and DTPlayerController, its free drag-steering twin.
//
// Contract
// - DTController is Controller (game/runner/controller.h) with two differences: Start also
//   subscribes Disable (the controller switches itself off) to DTGameManager::OnLevelFailEvent
//   (removed when it goes), and it is never forced to keyboard input. The keyboard path still
//   skips a missing _playerChild (the other one would dereference nothing).
// - DTPlayerController is PlayerController (game/runner/player_controller.h), same defaults.
#pragma once

#include "game/runner/controller.h"
#include "game/runner/player_controller.h"

namespace Gorgostomp {

class DTController : public Controller {
 public:
  void Start() override;
  void OnDestroy() override;
  void Disable();

 private:
  bool subscribed_ = false;
};

class DTPlayerController : public PlayerController {};

}  // namespace Gorgostomp
