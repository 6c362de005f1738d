// game/runner: Gorgostomp::CameraController, the runner camera's component.
//
// Contract
// - player is the spawned player model; the level manager fills it when it spawns one.
// - _mamanger is the scene's FightManager. When it is set at Start, MoveTioFinalCamPos is
//   subscribed to its OnFightEndEvent (and unsubscribed when this camera goes while the manager
//   lives). A camera without a fight manager (the runner scene has none) subscribes to nothing
//   and does nothing more than its calls below.
// - MoveTioFinalCamPos() moves and turns the camera to _camFinalPos's world pose over 0.5 s
//   (shortest way); without a _camFinalPos it does nothing.
// - BlastShake() shakes the camera's position for 1 s, strength (100, 50, 0), vibrato 10,
//   randomness 8, no snapping, fading out.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class FightManager;

class CameraController : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Transform> _camFinalPos;
  eng::Ref<FightManager> _mamanger;
  eng::Ref<eng::GameObject> player;

  void Start() override;
  void OnDestroy() override;

  void MoveTioFinalCamPos();
  void BlastShake();

 private:
  eng::Ref<FightManager> subscribedTo_;
};

}  // namespace Gorgostomp
