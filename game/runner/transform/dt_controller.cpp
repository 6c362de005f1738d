#include "game/runner/transform/dt_controller.h"

#include "game/runner/transform/dt_game_manager.h"

namespace Gorgostomp {

// Controller::Start would force keyboard input in the editor; this one never does.
void DTController::Start() {
  if (subscribed_) return;
  DTGameManager::OnLevelFailEvent.Add(this, &DTController::Disable);
  subscribed_ = true;
}

void DTController::OnDestroy() {
  if (!subscribed_) return;
  DTGameManager::OnLevelFailEvent.Remove(this, &DTController::Disable);
  subscribed_ = false;
}

void DTController::Disable() { SetEnabled(false); }

}  // namespace Gorgostomp
