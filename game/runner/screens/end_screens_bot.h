// game/runner/screens: the bot's way through the level-end screens of the runner and the
// transform runner (EndScreensSkill).
//
// Contract
// - Owns the screen while the level-complete screen (LevelCompleteUi) is up and has not yet
//   led on, or while the failure screen (LevelFailUI) is up; and likewise for the transform
//   runner's screens (TransformEndScreenShown): its complete screen (the DTEndSceneUI screen
//   with its DTSpinMeterLevelComplete shown) or its failure screen (DTLevelFailUi shown). The
//   buttons go by the same names on both.
// - After a look at the screen (longer for a weaker player): on the failure screen it taps
//   "btnRetry". On the level-complete screen it taps "btnNext"; with watchAds it taps
//   "btnWatchAd" instead, at a moment when the meter's needle lies well inside the zone that
//   pays spinZone (2, 3 or 5). A weaker player sometimes taps the watch-ad button a little
//   early or late, and then gets what the needle shows. After a tap it waits a second before
//   tapping again, and it taps nothing while a rewarded request waits for its answer
//   (Morvik::AdViewer::busy(); the ad itself is the ad skill's, game/ads/ads_bot.h).
// - AimedZone(angle, zone) answers whether a needle angle is well inside a zone paying `zone`
//   (pure): 5 within +-15 degrees, 3 at 35..50, 2 at 68..85 (either side).
#pragma once

#include "game/core/bot.h"

namespace Gorgostomp {

// A transform end screen is up (its complete screen or its failure screen).
bool TransformEndScreenShown();

struct EndScreenChoices {
  bool watchAds = false;
  int spinZone = 5;
};

class EndScreensSkill : public gs::bot::Skill {
 public:
  explicit EndScreensSkill(EndScreenChoices choices = {}) : choices_(choices) {}

  const char* name() const override { return "end_screens"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  static bool AimedZone(float needleDegrees, int zone);

 private:
  EndScreenChoices choices_;
  double seenAt_ = -1.0;
  double nextTapAt_ = 0.0;
};

}  // namespace Gorgostomp
