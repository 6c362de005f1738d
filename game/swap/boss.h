// game/swap: dino_swap::Boss, the finale's boss: counts the walls it breaks on its knock-back.
//
// Contract
// - OnTriggerEnter with a "Wall" object (each wall once): shakes the camera (0.5 s, 0.15),
//   TileCount += 1, multiply = UI::RewardValue x TileCount, plays "Punch", and breaks the wall
//   (Wall::EnableRb of its dino_swap::Wall, when it has one).
// - Find() is the first active Boss in the scene, or null.
// - Main thread only.
#pragma once

#include "engine/core/core.h"

namespace dino_swap {

class Boss : public eng::MonoBehaviour {
 public:
  int TileCount = 0;
  int multiply = 0;

  void OnTriggerEnter(eng::Collider* other) override;
  // The wall-hit rule on its own (what OnTriggerEnter runs for a new wall).
  void HitWall(eng::GameObject* wall);

  static Boss* Find();
};

}  // namespace dino_swap
