// game/ads: the bot's way with ads on screen (AdScreenSkill).
//
// Contract
// - Owns the screen while the ad network's overlay (plat::ads::AdNetwork::Screen().showing)
//   or the full-screen cross-promotion ad (AdLoader::showing()) is up. It is first in the
//   bot's list: an ad covers every screen.
// - Rewarded network ad: a player who means to watch waits out the countdown and taps the
//   close button after a look (longer for a weaker player); at low skill the bot sometimes
//   closes early (chance 0.6 x (0.4 - skill) / 0.4 per ad for skill < 0.4, decided once per
//   ad), and then gets no reward. Interstitial: it closes as soon as it can, after a look.
//   Cross-promotion: it waits for the close button and taps it. It never taps "install".
// - An ad is told from the one before by what is on screen (network or cross-promotion, unit,
//   creative) and by its clock starting again; the choice is made once per ad. After a tap it
//   waits a second before tapping again.
// - EarlyCloseChance(skill) is the per-ad chance above (pure).
// - Main thread only; keeps no pointer across frames.
#pragma once

#include <string>

#include "game/core/bot.h"

namespace Morvik {

class AdScreenSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "ads"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  static float EarlyCloseChance(float skill);

 private:
  std::string adId_;      // what is on screen (to decide once per ad)
  double adElapsed_ = 0;  // the network ad's clock at the last frame (a new ad starts again)
  bool closeEarly_ = false;
  double closeAt_ = -1.0;  // when the thumb goes to the close button (-1: not decided yet)
  double seenAt_ = -1.0;
  double nextTapAt_ = 0.0;
};

}  // namespace Morvik
