// game/runner/transform: Gorgostomp::DTFighter and DTFighterBoss, the two sides of the transform
// mode's tap fight.
//
// Contract
// - DTFighter plays exactly as Fighter (game/ui/fighter.h): the 0.6 s window, 10 damage per
//   attack, FinishHim, the recoil when struck.
// - DTFighterBoss strikes exactly as FighterBoss (every 4 s, 20 damage 0.5 s later, the defeat
//   at exactly 0) and shows _bosses["BossNo1"] (0..2). It differs in two things:
//   - GotHit only shakes the camera, plays HitFX and triggers "Hit" (no recoil, no red flash);
//   - Death hides FightUi, triggers "Death", sets IsGameOver, writes "fight_won" and calls
//     EndDelay (the victory panel, OnFightEndEvent) 1.5 s later: no spin, poof or skull
//     (PoofFX and SkullFX stay unset).
#pragma once

#include "game/ui/fighter.h"

namespace Gorgostomp {

class DTFighter : public Fighter {};

class DTFighterBoss : public FighterBoss {
 public:
  void GotHit() override;
  void Death() override;

  const char* BossKey() const override { return "BossNo1"; }
  int BossCount() const override { return 3; }
};

}  // namespace Gorgostomp
