// game/runner/transform: Gorgostomp::DTEndDetector, the end of a transform run at an "EndIt"
// marker, and DTCameraController, the transform camera's component.
//
// Contract
// - DTEndDetector sits on the player body. A collider tagged "EndIt" entering (each once): as
//   EndDetector (game/runner/end_of_run.h: the shake, the pivot's tip, EndParticle, TapFastPanel
//   hidden), then at once the level manager's IsGameOver; the routine sets GameEnd, waits 0.7 s
//   and shows the HUD's CompleteUI (no level-end event). Without a level manager it is logged
//   and ignored.
// - DTCameraController: player is filled by the level manager. Start subscribes EnableWrapSpeed
//   (which does nothing) to the player's OnSpeedBoost; MoveTioFinalCamPos does nothing.
//   MoveCamY moves the camera to local height 20 over 1 s.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace Gorgostomp {

class DTEndDetector : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::ParticleSystem> EndParticle;
  void OnTriggerEnter(eng::Collider* other) override;

 private:
  eng::Routine EndAfterDelay();
};

class DTCameraController : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Transform> _camFinalPos;
  eng::Ref<eng::MonoBehaviour> _mamanger;
  eng::Ref<eng::GameObject> player;

  void Start() override;
  void OnDestroy() override;
  void EnableWrapSpeed() {}
  void MoveTioFinalCamPos() {}
  void MoveCamY();

 private:
  eng::Ref<eng::MonoBehaviour> subscribedTo_;
};

}  // namespace Gorgostomp
