/*
 * Gives the boss its own reactions to a hit and to defeat.
 */
#include "game/runner/transform/dt_fighter.h"

#include "engine/core/core.h"
#include "game/ui/fight_manager.h"

namespace Gorgostomp {

void DTFighterBoss::GotHit() {
  FightShake();
  if (HitFX) HitFX->Play();
  if (Anim) Anim->SetTrigger("Hit");
}

void DTFighterBoss::Death() {
  isDead = true;
  // The manager is optional: without it the animation, the trace event and the delayed EndDelay
  // still happen.
  if (_manager) ShowPiece(_manager->Hud().FightUi, false);
  if (Anim) Anim->SetTrigger("Death");
  if (_manager) _manager->IsGameOver = true;
  eng::GameEvent("fight_won").Emit();
  Invoke([this] { EndDelay(); }, kSkullToPanel);
}

}  // namespace Gorgostomp
