// game/ui: the bot's way through the tap fight (BossSkill).
//
// Contract
// - Owns the screen while a FightManager is in the scene.
// - While the fight is on (begun, not over) it taps the middle of the screen, one tap every
//   TapInterval(skill) seconds, each a little early or late (x 0.85 .. 1.15 from its own random
//   stream). The best bot (skill 1) taps about seven times per attack window and wins in about
//   6 s; the weakest (skill 0) taps about every 2.4 s, too slow to land ten attacks before the
//   boss's fifth strike, so it loses.
// - When the victory panel shows it taps its continue button, when the defeat panel shows its
//   retry button, each after a look (gs::bot::Looked, about a second), then waits a second
//   before trying again. Otherwise its finger stays off the glass.
#pragma once

#include "game/core/bot.h"

namespace Gorgostomp {

class BossSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "boss"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  // Seconds between taps at a skill (0..1).
  static float TapInterval(float skill);

 private:
  void PressPanel(gs::bot::Turn& turn, const char* button);

  double nextTap_ = -1.0;
  double seenAt_ = -1.0;
};

}  // namespace Gorgostomp
