// game/ui: Gorgostomp::UnlockPanelSkill, the built-in bot's way through the item-unlock panels.
//
// Contract
// - Owns the screen while an unlock panel (either mode) is up and has not finished.
// - After a look: taps "btnUnlockCollect" when it shows; else, when the reveal button shows and
//   watchAds is set (and no ad is pending), taps "btnUnlockReveal" once per panel; else taps
//   "btnUnlockNext" when it shows. It waits while an ad is pending.
#pragma once

#include "game/core/bot.h"

namespace Gorgostomp {

class UnlockPanelSkill : public gs::bot::Skill {
 public:
  explicit UnlockPanelSkill(bool watchAds = false) : watchAds_(watchAds) {}

  const char* name() const override { return "unlock_panel"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  bool watchAds_ = false;
  bool revealed_ = false;
  double seenAt_ = -1.0;
  double nextTapAt_ = 0.0;
};

}  // namespace Gorgostomp
