// game/runner: Gorgostomp::Controller, the sideways steering of the runner's player.
//
// Contract
// - Lives on the player rig. Every frame (by itself; the player body disables it at the finish)
//   it reads the input of _controllerTypes: Mobile = touches, Keyboard = the "Horizontal" axis.
//   Inside the editor the source is forced to Keyboard when it starts (our builds are never
//   the editor).
// - Touch, per current touch: Began sets _isTouching; Moved with dx (pixels since the last
//   frame) does _positionX -= _touchSpeed * dx / Screen::width / deltaTime, clamped to
//   +-_horizontalMovementRange, and puts it in _playerChild's local z (x and y stay). The
//   visual tilts to (0, -range, 0) for dx < -2, (0, +range, 0) for dx > 2, back to zero for
//   dx == 0, each over _horizontalRotationDuration; other small moves leave the tilt. Ended
//   clears _isTouching and turns the visual back to zero. Other phases do nothing.
// - Keyboard (with a _playerChild): delta = -(h * deltaTime * _keyboardSpeed) along the world
//   forward axis in local space, the resulting z clamped to +-range; the tilt follows the raw
//   axis (> 0.1, < -0.1, exactly 0).
// - So a swipe to the right lowers the offset and tilts the visual to +range.
// - Without a _playerChild or _playerVisual the missing part is skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

enum class ControllerTypes { Keyboard = 0, Mobile = 1 };

class Controller : public eng::MonoBehaviour {
 public:
  ControllerTypes _controllerTypes = ControllerTypes::Mobile;
  eng::Ref<eng::Transform> _playerChild;
  eng::Ref<eng::Transform> _playerVisual;
  float _horizontalMovementRange = 2.0f;
  float _horizontalRotationRange = 10.0f;
  float _horizontalRotationDuration = 0.1f;
  float _touchSpeed = 0.06f;
  float _keyboardSpeed = 10.0f;
  float _positionX = 0.0f;
  bool _isTouching = false;

  void Start() override;
  void Update() override;

  void TouchMovement();
  void KeyboardMovement();

 private:
  void Tilt(float angle);
};

}  // namespace Gorgostomp
