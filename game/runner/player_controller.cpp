/*
 * Turns a held pointer drag into walking: the drag's direction is blended into moveDirection, the
 * object slerps toward that heading, then steps along its own forward axis, so it curves into a
 * turn instead of sliding sideways.
 */
#include "game/runner/player_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace Gorgostomp {

void PlayerController::Update() {
  if (!eng::Input::GetMouseButton(0)) return;
  mouseCurrentPos = eng::Input::mousePosition();
  if (eng::Input::GetMouseButtonDown(0)) {
    mouseStartPos = mouseCurrentPos;
    canMove = true;
  }

  eng::Vector3 drag = mouseCurrentPos - mouseStartPos;
  if (drag.magnitude() > turnTreshold) {
    if (drag.magnitude() > sensitivity)
      mouseStartPos = mouseCurrentPos - moveDirection * sensitivity;
    const eng::Vector3 d = (mouseCurrentPos - mouseStartPos).normalized();
    currentDirection = d;
    // Each frame closes a share of the remaining gap: at 0.5, a drag held to the right takes x
    // from 0 to 0.5, then 0.75.
    moveDirection = {eng::Mathf::Lerp(moveDirection.x, d.x, movementSmoothing), 0.0f,
                     eng::Mathf::Lerp(moveDirection.z, d.y, movementSmoothing)};
  }

  eng::Transform* t = transform();
  // A zero vector gives LookRotation no heading, so the rotation stays until a drag passes
  // turnTreshold.
  if (moveDirection != eng::Vector3::zero() && canMove) {
    const eng::Quaternion look = eng::Quaternion::LookRotation(moveDirection);
    if (t->rotation() != look) {
      const eng::Quaternion turn =
          look * eng::Quaternion::AngleAxis(360.0f * eng::Time::deltaTime, eng::Vector3::up());
      t->SetRotation(eng::Quaternion::Slerp(t->rotation(), turn, rotationSmoothing));
    }
  }
  if (canMove)
    t->SetPosition(t->position() + t->forward() * (speed * 20.0f * eng::Time::deltaTime));
}

}  // namespace Gorgostomp
