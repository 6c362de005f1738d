/*
 * Subscribes the camera to the fight manager's end event at Start, so the end of a fight moves it
 * to the final pose; BlastShake is a separate direct call.
 */
#include "game/runner/camera_controller.h"

#include "engine/tween/tween.h"
#include "game/ui/fight_manager.h"

namespace Gorgostomp {

void CameraController::Start() {
  if (!_mamanger) return;
  _mamanger->OnFightEndEvent.Add(this, &CameraController::MoveTioFinalCamPos);
  // Remembers the manager actually subscribed to, so OnDestroy unsubscribes from that one even if
  // _mamanger changes later.
  subscribedTo_ = _mamanger;
}

void CameraController::OnDestroy() {
  if (subscribedTo_)
    subscribedTo_->OnFightEndEvent.Remove(this, &CameraController::MoveTioFinalCamPos);
  subscribedTo_ = nullptr;
}

void CameraController::MoveTioFinalCamPos() {
  if (!_camFinalPos) return;
  eng::DOMove(transform(), _camFinalPos->position(), 0.5f);
  eng::DORotateQuaternion(transform(), _camFinalPos->rotation(), 0.5f);
}

void CameraController::BlastShake() {
  eng::DOShakePosition(transform(), 1.0f, eng::Vector3(100.0f, 50.0f, 0.0f), 10, 8.0f, false, true);
}

}  // namespace Gorgostomp
