// game/swap: dino_swap::LastProjectile, a finale shot that flies to "FinalPos" and on to the boss.
//
// Contract
// - OnEnable: moves to the position of the object named "FinalPos" over `time` (in-sine), then
//   grows by 0.1 over 0.1 s and sets Shoot; without a "FinalPos" it sets Shoot at once (logged).
// - While Shoot it flies along its own right axis at Speed per second.
// - OnTriggerEnter with a "Boss" object: spawns Explosion at the boss (when set), starts the
//   scene Collsion's ShootBossRoutine and destroys itself.
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/core.h"

namespace dino_swap {

class LastProjectile : public eng::MonoBehaviour {
 public:
  float Speed = 10.0f;
  float time = 0.5f;
  std::string Explosion;  // template name (eng::Templates); empty: none
  eng::Vector3 LastPos{};  // not used
  bool Shoot = false;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
};

}  // namespace dino_swap
