// game/runner: Gorgostomp::PlayerController, a free drag-steering component (no other code uses
// it; a scene may put it on an object to walk it around by dragging).
//
// Contract
// - Every frame while the primary pointer (mouse button 0 / finger 0) is held: the press sets
//   mouseStartPos and canMove; a drag longer than turnTreshold pixels turns moveDirection toward
//   the drag (screen x -> world x, screen y -> world z, smoothed by movementSmoothing), pulling
//   the start along once the drag exceeds sensitivity; the object turns toward moveDirection
//   (slerp by rotationSmoothing) and walks along its forward axis at speed x 20 per second.
// - Nothing moves before the first press.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace Gorgostomp {

class PlayerController : public eng::MonoBehaviour {
 public:
  float speed = 0.7f;
  float movementSmoothing = 0.5f;
  float rotationSmoothing = 0.25f;
  float maxDragDistance = 150.0f;
  float turnTreshold = 20.0f;
  float sensitivity = 1000.0f;
  eng::Vector3 mouseCurrentPos;
  eng::Vector3 mouseStartPos;
  eng::Vector3 moveDirection;
  eng::Vector3 currentDirection;
  bool canMove = false;

  void Update() override;
};

}  // namespace Gorgostomp
