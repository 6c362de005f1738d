// game/runner/world: Enemy, the creature that charges the player.
//
// Contract
// - A collider tagged "Player" entering: trigger "Attack" on _anim, the enemy's own collider
//   off, _anim's transform turns to look at the player over 0.1 s and moves along world z to the
//   player's z over _moveTime (the charge).
// - Death(): kills the tweens on _anim's transform, moves it along world z to its z + 3 over
//   1.5 s with _ease, and sets the trigger "isDied". Called by the player body and by bullets.
// - Without _anim (bad scene data) both log once and do nothing else.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"

namespace eng {
class Animator;
}

namespace Gorgostomp {

class Enemy : public eng::MonoBehaviour {
 public:
  float _moveTime = 2.0f;
  eng::Ref<eng::Animator> _anim;
  eng::Ease _ease = eng::Ease::OutQuad;

  void OnTriggerEnter(eng::Collider* other) override;
  void Death();

 private:
  bool warned_ = false;
  bool HasAnim();
};

}  // namespace Gorgostomp
