// game/runner/world: Gem, the collectable diamond.
//
// Contract
// - A collider tagged "Player" entering: plays DiamondCollect, plays the ParticleSystem in its
//   children if any and the shared gem burst (ContactFx), disables its collider and its mesh, adds 1 point to the run
//   (StorageManager::IncreasePoints(1)) and destroys the gem 1 s later. Once only.
#pragma once

#include "engine/core/component.h"

namespace Gorgostomp {

class Gem : public eng::MonoBehaviour {
 public:
  static constexpr float kDestroyDelay = 1.0f;

  void OnTriggerEnter(eng::Collider* other) override;

 private:
  bool taken_ = false;
};

}  // namespace Gorgostomp
