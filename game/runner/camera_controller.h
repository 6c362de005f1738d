// game/runner: Gorgostomp::CameraController, the runner camera's component.
//
// Contract (this issue: what the level manager needs; the boss-fight issue subscribes it to the
// fight manager's end event)
// - player is the spawned player model; the level manager fills it when it spawns one.
// - MoveTioFinalCamPos() moves and turns the camera to _camFinalPos's world pose over 0.5 s
//   (shortest way); without a _camFinalPos it does nothing.
// - BlastShake() shakes the camera's position for 1 s, strength (100, 50, 0), vibrato 10,
//   randomness 8, no snapping, fading out.
#pragma once

#include "engine/core/core.h"

namespace Gorgostomp {

class CameraController : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Transform> _camFinalPos;
  eng::Ref<eng::GameObject> player;

  void MoveTioFinalCamPos();
  void BlastShake();
};

}  // namespace Gorgostomp
