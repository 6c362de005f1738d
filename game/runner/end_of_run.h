// game/runner: Gorgostomp::EndDetector, the end of a run at an "EndIt" marker.
//
// Contract
// - Sits on the player body (next to its trigger). When a collider tagged "EndIt" enters: the
//   main camera shakes for 1 s (strength 0.1); child 1 of GameManager::PivotParent leaves its
//   parent; PivotParent turns to local rotation (-40, -20, 20) in 0.3 s; EndParticle plays and
//   the HUD's TapFastPanel hides; 0.7 s later GameManager::GameEndUi() raises the level end.
// - Each marker counts once (its collider is switched off). Without a level manager the marker
//   is logged and ignored; a missing pivot or particle is skipped.
// - PlayEndMarker is that sequence up to the trace line "end_marker" (kind "game"), for both
//   end detectors: the marker's collider off, the shake, the pivot's tip and turn, the particle,
//   the tap panel hidden, the trace line. Null pieces are skipped.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace Gorgostomp {

void PlayEndMarker(eng::Collider* marker, eng::GameObject* pivot, eng::ParticleSystem* particle,
                   eng::GameObject* tapFastPanel);

class EndDetector : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::ParticleSystem> EndParticle;

  void OnTriggerEnter(eng::Collider* other) override;

 private:
  eng::Routine EndAfterDelay();
};

}  // namespace Gorgostomp
