// game/swap: dino_swap::Controller1, the sideways steering of the walking hero.
//
// Contract
// - Lives on the walker's holder (a child of the pair). Start: speed = 0.65, positionX /
//   positionY = the local x / y.
// - Every frame while GM::StartGame: touches (first contact remembered; a move sets
//   positionX = clamp(positionX - dir * speed * (rememberedX - x) / screenWidth / deltaTime,
//   -6, 6) with dir = -1 and puts the holder at (positionX, positionY, 0); the end forgets it),
//   then the keyboard's "Horizontal" axis moves local x by axis * deltaTime * 15, clamped.
// - mirrored (the flyer's): every sideways move goes the other way, so one drag brings the two
//   heroes together or apart (the walker runs right of the middle, the flyer left of it).
// - speeds (distance moved since the last frame) and direction are kept and drive nothing.
// - Main thread only.
#pragma once

#include "engine/core/core.h"

namespace dino_swap {

enum class SteerDirection { None, Left, Right };

class Controller1 : public eng::MonoBehaviour {
 public:
  float speed = 0.5f;
  float dir = -1.0f;
  float positionX = 0.0f;
  float positionY = 0.0f;
  float speeds = 0.0f;
  SteerDirection direction = SteerDirection::None;
  bool touching = false;
  bool mirrored = false;

  static constexpr float kRange = 6.0f;

  void Start() override;
  void Update() override;

 private:
  bool tracked_ = false;
  int fingerId_ = -1;
  float rememberedX_ = 0.0f;
  float lastX_ = 0.0f;
};

}  // namespace dino_swap
