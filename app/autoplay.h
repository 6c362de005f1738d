// app/autoplay: the built-in bot of --autoplay. It plays the runner through the input layer
// only, the way a person does: taps and swipes, delivered with eng::ScriptedInput's "Now" calls.
//
// Contract
// - AutoplayBot is an eng::InputBackend: Attach() (with the Engine alive) makes it the backend
//   of the engine's InputSystem. At every Poll it looks at the scene and decides what to press.
// - Start: while the runner's play button ("btnPlay") is shown, it taps its centre once a
//   short pause has passed, as a player would.
// - Steering: while the run is on, it reads what lies ahead on the level's track (the objects
//   under the level template, known by tag or name: food, enemies, gates and their "+n"/"-n"
//   labels, gun gates, gems, keys, boosts, bad food, traps, spikes, killer walls), turns each
//   into a distance along the track, a sideways offset in the player's steering frame and a
//   value, picks the offset that scores best over the look-ahead, and slides a finger sideways
//   until the player's offset gets there (the steering takes a swipe to the right as a lower
//   offset). It lifts and puts the finger down again near the screen's edges.
// - Fight: while the level manager's fight is on, it taps the middle of the screen a few times
//   per second.
// - Skill (0..1, setting "autoplay.skill", default 0.75) sets how far ahead it looks, how
//   quickly it reacts, how precisely it aims and how often it picks a worse lane on purpose.
//   Its own random stream ("autoplay.seed", default 1) keeps runs repeatable and leaves the
//   game's eng::Random alone.
// - End screens: while the level-complete screen is shown it presses "btnNext" after a short
//   look. With "autoplay.watch_ads" (default false) it taps "btnWatchAd" instead, once the
//   meter's needle lies well inside a zone paying "autoplay.spin_zone" (2, 3 or 5, default 5; any
//   other value is logged and read as 5). While the failure screen is shown it presses
//   "btnRetry".
// - ChooseOffset is the lane choice on its own (pure, for tests). AimedZone answers whether a
//   needle angle is well inside a zone paying `zone` (pure, for tests).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/input/input.h"

namespace eng {
class Button;
}

namespace gs::app {

struct AutoplaySettings {
  float skill = 0.75f;
  uint32_t seed = 1;
  bool watchAds = false;
  int spinZone = 5;
};

// From the settings "autoplay.skill" (clamped to 0..1) and "autoplay.seed".
AutoplaySettings AutoplaySettingsFromConfig();

// Something on the track ahead, in the player's steering frame.
struct AutoplayThing {
  float ahead = 0.0f;      // metres along the track in front of the player
  float offset = 0.0f;     // sideways offset (the steering child's local z)
  float halfWidth = 0.5f;  // half its width across the track
  float value = 0.0f;      // what touching it is worth (negative: to avoid)
};

class AutoplayBot : public eng::InputBackend {
 public:
  explicit AutoplayBot(AutoplaySettings settings = {});

  // Makes a new bot the backend of the engine's input system; false (logged) without one.
  static bool Attach(const AutoplaySettings& settings);

  void Collect(double time, std::vector<eng::InputEvent>& out) override;

  // The best offset within +-range for the things ahead, from `current`, looking `lookAhead`
  // metres ahead. Ties go to the offset nearest `current`.
  static float ChooseOffset(const std::vector<AutoplayThing>& things, float current, float range,
                            float lookAhead);

  static bool AimedZone(float needleDegrees, int zone);

  int taps() const { return taps_; }

 private:
  enum class Finger { Up, Down };

  void Tap(eng::Vector2 position);
  void PressStart(double time);
  void Fight(double time);
  void Steer(double time, float dt);
  void Lift();
  // Handles a shown level-end screen; false when none is up.
  bool EndScreens(double time);
  void TapButton(eng::Button* button);

  AutoplaySettings settings_;
  eng::ScriptedInput input_;
  std::minstd_rand rng_;
  double lastTime_ = -1.0;
  double startSeenAt_ = -1.0;
  double placeholderSeenAt_ = -1.0;  // when a not-yet-built scene's Continue showed
  double endSeenAt_ = -1.0;
  double nextTapAt_ = 0.0;
  double nextPlanAt_ = 0.0;
  bool releasePending_ = false;
  eng::Vector2 tapPosition_;
  Finger finger_ = Finger::Up;
  eng::Vector2 fingerPos_;
  float target_ = 0.0f;
  int taps_ = 0;
};

}  // namespace gs::app
