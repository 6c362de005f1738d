// app/autoplay: the built-in bot of --autoplay. It plays through the input layer only, the way
// a person does: taps, presses, slides and lifts of a finger, delivered with eng::ScriptedInput's
// "Now" calls.
//
// Contract
// - AutoplayBot is an eng::InputBackend: Attach() (with the Engine alive) makes it the backend
//   of the engine's InputSystem. At every Poll it asks its skills, in the order of Skills(),
//   whether their mode owns the screen, and lets the first that does play one frame
//   (gs::bot::Skill, game/core/bot.h). The skills live beside their modes; Skills() is the one
//   list of them (a new mode adds its skill there). The ad skill (game/ads/ads_bot.h) comes
//   first: an ad on screen covers every mode's screen.
// - It is the skills' hand (gs::bot::Hand): a tap presses now and lifts on the next Poll (no
//   skill is asked in that frame); one held finger is pressed, moved and released.
// - When the owner changes (or nobody owns the screen) the previous owner gets Leave() and the
//   finger is lifted.
// - Settings: "autoplay.skill" (0..1, clamped, default 0.75; a bad value keeps the default),
//   "autoplay.seed" (its own random stream, default 1: runs repeat, the game's eng::Random is
//   left alone), "autoplay.watch_ads" (default false: it taps "next" rather than the watch-ad
//   offers; the ad skill closes any ad that shows either way) and "autoplay.spin_zone" (2, 3
//   or 5, default 5; any other value is logged and read as 5) for the level-complete screen;
//   "defense.autoplay_every" (default 0, never) makes it tap DEFEND on every n-th runner start;
//   "swap.autoplay_every" (default 0, never) likewise DINO SWAP.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "game/core/bot.h"

namespace gs::app {

struct AutoplaySettings {
  float skill = 0.75f;
  uint32_t seed = 1;
  bool watchAds = false;
  int spinZone = 5;
  int defenseEvery = 0;  // defense.autoplay_every: DEFEND on every n-th runner start screen
  int swapEvery = 0;     // swap.autoplay_every: DINO SWAP on every n-th runner start screen
};

AutoplaySettings AutoplaySettingsFromConfig();

// Every mode's skill, in the order the bot asks them: screens over the game first.
std::vector<std::unique_ptr<gs::bot::Skill>> Skills(const AutoplaySettings& settings);

class AutoplayBot : public eng::InputBackend, private gs::bot::Hand {
 public:
  explicit AutoplayBot(AutoplaySettings settings = {});

  // Makes a new bot the backend of the engine's input system; false (logged) without one.
  static bool Attach(const AutoplaySettings& settings);

  void Collect(double time, std::vector<eng::InputEvent>& out) override;

  int taps() const { return taps_; }

 private:
  // gs::bot::Hand
  void Tap(eng::Vector2 position) override;
  void Press(eng::Vector2 position) override;
  void Move(eng::Vector2 position) override;
  void Release() override;
  bool down() const override { return down_; }
  eng::Vector2 finger() const override { return finger_; }

  AutoplaySettings settings_;
  std::vector<std::unique_ptr<gs::bot::Skill>> skills_;
  gs::bot::Skill* owner_ = nullptr;  // one of skills_
  eng::ScriptedInput input_;
  gs::bot::Rng rng_;
  double lastTime_ = -1.0;
  bool releasePending_ = false;
  eng::Vector2 tapPosition_;
  bool down_ = false;
  eng::Vector2 finger_;
  int taps_ = 0;
};

}  // namespace gs::app
