#include "game/runner/transform/dt_boss.h"

namespace Gorgostomp {

void DTBoss::Start() {
  if (!Anim) Anim = GetComponent<eng::Animator>();
}

void DTBoss::OnTriggerEnter(eng::Collider* /*other*/) {}
void DTBoss::Death() {}
void DTBoss::CamFocusOnFinalBosss() {}
void DTBoss::CamFocusOnPlayer() {}
eng::Routine DTBoss::ShootBossRoutine1() { co_return; }
eng::Routine DTBoss::FinishRoutine() { co_return; }

}  // namespace Gorgostomp
