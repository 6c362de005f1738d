/*
 * Turns sideways input into an offset along the player child's local z and a yaw on its visual.
 * Each frame takes exactly one input path, chosen by _controllerTypes, and both paths request
 * their lean through Tilt. The touch path keeps a running offset in _positionX, while the keyboard
 * path starts from the child's present local position, so the two do not share an offset.
 */
#include "game/runner/controller.h"

#include "engine/input/input.h"
#include "engine/tween/tween.h"

namespace Gorgostomp {

void Controller::Start() {
  if (eng::Application::isEditor) _controllerTypes = ControllerTypes::Keyboard;
}

void Controller::Update() {
  if (_controllerTypes == ControllerTypes::Keyboard) {
    KeyboardMovement();
  } else {
    TouchMovement();
  }
}

void Controller::Tilt(float angle) {
  if (!_playerVisual) return;
  // The angle is a target for the local yaw, not a step, so repeated calls with one value aim at
  // the same pose.
  eng::DOLocalRotateQuaternion(_playerVisual, eng::Quaternion::Euler(0.0f, angle, 0.0f),
                               _horizontalRotationDuration);
}

void Controller::TouchMovement() {
  for (const eng::Touch& touch : eng::Input::touches()) {
    switch (touch.phase) {
      case eng::TouchPhase::Began:
        _isTouching = true;
        break;
      case eng::TouchPhase::Moved: {
        const float dx = touch.deltaPosition.x;
        const float width = static_cast<float>(eng::Screen::width > 0 ? eng::Screen::width : 1);
        const float dt = eng::Time::deltaTime > 0.0f ? eng::Time::deltaTime : 1e-6f;
        // Dragging 108 pixels on a 1080 pixel wide screen in 0.02 s gives 0.1 / 0.02 = 5 widths
        // per second; at a _touchSpeed of 0.06 the offset drops by 0.3.
        _positionX -= _touchSpeed * (dx / width / dt);
        _positionX =
            eng::Mathf::Clamp(_positionX, -_horizontalMovementRange, _horizontalMovementRange);
        if (_playerChild) {
          eng::Vector3 local = _playerChild->localPosition();
          local.z = _positionX;
          _playerChild->SetLocalPosition(local);
        }
        if (dx < -2.0f) {
          Tilt(-_horizontalRotationRange);
        } else if (dx > 2.0f) {
          Tilt(_horizontalRotationRange);
        } else if (dx == 0.0f) {
          Tilt(0.0f);
        }
        break;
      }
      case eng::TouchPhase::Ended:
        _isTouching = false;
        Tilt(0.0f);
        break;
      default:
        break;
    }
  }
}

void Controller::KeyboardMovement() {
  if (!_playerChild) return;
  const float h = eng::Input::GetAxis("Horizontal");
  const float delta = -(h * eng::Time::deltaTime * _keyboardSpeed);
  // With h at 1, a frame of 0.02 s and a speed of 10, z changes by -0.2.
  eng::Vector3 local = _playerChild->localPosition() + eng::Vector3::forward() * delta;
  local.z = eng::Mathf::Clamp(local.z, -_horizontalMovementRange, _horizontalMovementRange);
  _playerChild->SetLocalPosition(local);

  const float raw = eng::Input::GetAxisRaw("Horizontal");
  if (raw > 0.1f) {
    Tilt(_horizontalRotationRange);
  } else if (raw < -0.1f) {
    Tilt(-_horizontalRotationRange);
  } else if (raw == 0.0f) {
    Tilt(0.0f);
  }
}

}  // namespace Gorgostomp
