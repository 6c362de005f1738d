// game/runner: what the runner scene shows the bot (RunnerBotView, LookAhead), and the bot's
// way of playing it (RunnerSkill).
//
// Contract
// - RunnerBotView::Now(): the runner's state as a player sees it this frame. present: a runner
//   level manager is in the scene. startShown: its play button ("btnPlay") is live. running:
//   the run is on and the follower moves the player. steering: the swipe steering is live
//   (the finish takes it away). fighting: the end fight is on (tap the boss down). offset: the
//   player's sideways offset (the steering child's local z; a swipe to the right lowers it),
//   range: how far it may go either way, touchSpeed: the steering's offset per screen width of
//   swipe per second. travelled: metres along the track. All false / 0 when absent.
// - LookAhead(lookAhead): every live thing placed along the level's track (the objects under
//   the level template, known by their tags and names: food, enemies, gates and their "+n" /
//   "-n" labels, gun gates, gems, keys, boosts, bad food, traps, spikes, killer walls) from
//   the player's tail (2 m behind) to `lookAhead` metres in front, in the player's steering
//   frame: {at (its distance along the track), ahead, offset, halfWidth, value}. Something
//   already used (its trigger off: an eaten gate, a shot-down wall) is left out. Ramps, props,
//   eggs and the end zone carry no value and are not listed.
// - RunnerSkill owns the screen whenever a runner level manager is in the scene. It taps play
//   after a look at the start screen, steers with one finger by sliding it sideways (lifting it
//   and putting it down again near the edges of the glass), taps the boss a few times a second
//   in the fight, and otherwise keeps its finger off the glass.
// - How it plays depends on the skill: look-ahead (4 .. 14 m), how often it looks again
//   (0.6 .. 0.05 s), how fast the finger slides, misjudged distances and offsets (a fixed
//   error per object: at skill 0 things look up to 55 % further, 1.2 m aside and worth up to
//   80 % more or less than they are), aim noise, and lapses: now and then,
//   for a second or so, it stops watching the track and keeps its finger where it was, or
//   drifts towards some lane. At skill 1 there is no error, noise or lapse.
// - ChooseOffset(things, current, range, lookAhead) is its lane choice on its own (pure): the
//   offset in +-range (steps of 0.1) that scores best over the things within lookAhead: what is
//   worth having counts while the body overlaps it (most at its middle), what is bad counts
//   against while the body comes within a margin of it; near things weigh more. Ties go to
//   the offset nearest `current`.
// - PressPlay(turn, startSeenAt) is the start-screen press both runner bots share: the first
//   turn that sees the screen sets startSeenAt; once it has been looked at (Looked, base 0.6 s)
//   it taps "btnPlay"; after a tap the next try waits a second. True on a tap.
#pragma once

#include <vector>

#include "game/core/bot.h"

namespace Gorgostomp {

struct BotThing {
  float at = 0.0f;         // metres along the track
  float ahead = 0.0f;      // metres in front of the player (negative: beside or behind it)
  float offset = 0.0f;     // sideways, in the steering child's local z
  float halfWidth = 0.5f;  // half its width across the track
  float value = 0.0f;      // what touching it is worth (negative: to avoid)
};

struct RunnerBotView {
  bool present = false;
  bool startShown = false;
  bool running = false;
  bool steering = false;
  bool fighting = false;
  float offset = 0.0f;
  float range = 0.0f;
  float touchSpeed = 0.0f;
  float travelled = 0.0f;

  static RunnerBotView Now();
};

std::vector<BotThing> LookAhead(float lookAhead);

bool PressPlay(gs::bot::Turn& turn, double& startSeenAt);

class RunnerSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "runner"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  static float ChooseOffset(const std::vector<BotThing>& things, float current, float range,
                            float lookAhead);

 private:
  void PressStart(gs::bot::Turn& turn);
  void Steer(gs::bot::Turn& turn, const RunnerBotView& view);
  void Fight(gs::bot::Turn& turn);
  void Plan(gs::bot::Turn& turn, const RunnerBotView& view);
  // The skill's fixed misjudgement of the thing at `at`, in -1..1 (two draws per thing).
  float Misjudged(float at, int which) const;

  double startSeenAt_ = -1.0;
  double nextPlanAt_ = 0.0;
  double nextTapAt_ = 0.0;
  double lapseUntil_ = -1.0;
  bool lapseDrifts_ = false;
  float target_ = 0.0f;
  unsigned salt_ = 0;  // drawn once from the bot's stream: keys the misjudgements
  bool salted_ = false;
};

}  // namespace Gorgostomp
