#include "game/runner/boss.h"

namespace Gorgostomp {

void Boss::Start() {
  if (!Anim) Anim = GetComponent<eng::Animator>();
  CanAttack = true;
}

void Boss::Death() {
  CanAttack = false;
  isDead = true;
  if (Anim) Anim->Play("Death");
}

}  // namespace Gorgostomp
