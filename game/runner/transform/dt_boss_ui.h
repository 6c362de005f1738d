// game/runner/transform: Gorgostomp::DTBossUi (the panel buttons of "DTBoss") and DTBigBoss (the
// transform mode's stored boss rotation).
//
// Contract
// - DTBossUi::LoadMainScene() (continue) loads "DinoTransform"; DTBossUi::Reset() (retry) loads
//   "DTBoss".
// - DTBigBoss rotates as BigBoss (game/ui/boss_ui.h) on "current_scene_no_text" and "BossNo1",
//   which goes back to 0 when it reaches 3.
#pragma once

#include "game/ui/boss_ui.h"

namespace Gorgostomp {

class DTBossUi : public BossUi {
 public:
  void LoadMainScene() override;
  void Reset() override;
};

class DTBigBoss : public BigBoss {
 public:
  const char* CounterKey() const override { return "current_scene_no_text"; }
  const char* BossKey() const override { return "BossNo1"; }
  int BossCount() const override { return 3; }
};

}  // namespace Gorgostomp
