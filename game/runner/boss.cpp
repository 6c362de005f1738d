#include "game/runner/boss.h"

namespace Gorgostomp {

void Boss::Start() {
  if (!Anim) Anim = GetComponent<eng::Animator>();
  CanAttack = true;
}

}  // namespace Gorgostomp
