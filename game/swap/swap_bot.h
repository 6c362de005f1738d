// game/swap: dino_swap::SwapSkill, the built-in bot's way of playing the dino-swap runner, and
// SwapButtonSkill, its way in from the runner's start screen.
//
// Contract
// - SwapSkill owns the screen while the swap scene's UI and run manager are up.
// - Start panel: after a look it steps through the pairs with the arrows now and then (only
//   when more than one pair is unlocked: the arrows show), then taps the start button.
// - Running: one finger drags sideways, the drag every player makes; it moves both heroes at
//   once, each by its own gain (the two may be mirrored), which the bot learns from what it
//   sees the heroes do after each drag. It reads
//   the scene's tagged objects ("Bird", "Dino", "Gem", "Enemy" with their KEnemy) within a
//   look-ahead, in the pair's frame, and picks the walker's offset whose predicted positions of
//   both heroes score best (ChooseShift): own kind and gems are good, lava is bad for the
//   walker, spikes for both, a tank above the walker's level or a chopper above the flyer's
//   is bad (the flyer passes over tanks, the walker under choppers).
//   Skill sets the look-ahead, how often it looks again, how many hazards it notices and the
//   aim noise; at skill 0 it misses most hazards and dies.
// - Finale (the tap-fast panel): taps the screen's middle, 1 + 9 x skill taps a second.
// - Score screen: after a look, on every second one of the launch MARKET (the market's way
//   back returns here); otherwise, with autoplay.watch_ads, MULTIPLY half the time, else NEXT.
// - SwapButtonSkill(every): on every `every`-th runner start screen it meets (each runner
//   scene counted once) it taps DINO SWAP instead of playing (swap.autoplay_every; 0: never).
// - No raw pointers kept across frames.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "game/core/bot.h"
#include "game/runner/start_button_skill.h"

namespace dino_swap {

class GM;
class UI;

class SwapSkill : public gs::bot::Skill {
 public:
  explicit SwapSkill(bool watchAds = false) : watchAds_(watchAds) {}
  const char* name() const override { return "swap"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  // Something on the road as one hero sees it: metres ahead of the pair, sideways offset in the
  // pair's frame, half its width, and what touching it is worth to that hero (negative: avoid).
  struct Thing {
    float ahead = 0.0f;
    float side = 0.0f;
    float halfWidth = 0.5f;
    float value = 0.0f;
  };
  // The drag d (walker units, steps of 0.25, up to two road widths either way) whose outcome
  // scores best for both heroes: the walker goes to clamp(walker + d, +-range), the flyer to
  // clamp(flyer + ratio x d, +-range) (a hero at the edge stays there while the other comes on,
  // so a long drag brings them together). It also weighs pressing both against the left edge
  // first (then they move as one) and placing the pair anywhere after. Near things weigh more;
  // ties go to the shortest drag.
  struct Drag {
    float first = 0.0f;  // walker units
    float then = 0.0f;   // a second drag once the first is done (0: none)
  };
  static Drag ChooseShift(const std::vector<Thing>& walkerThings,
                           const std::vector<Thing>& flyerThings, float walker, float flyer,
                           float ratio, float range, float lookAhead);

 private:
  void StartPanel(gs::bot::Turn& turn, UI& ui);
  void Steer(gs::bot::Turn& turn, GM& gm);
  void TapFast(gs::bot::Turn& turn);
  void ScoreScreen(gs::bot::Turn& turn, UI& ui);

  bool watchAds_ = false;
  eng::Ref<UI> ui_;
  double seenAt_ = -1.0;
  double lastTapAt_ = -1.0;
  int arrowTaps_ = -1;  // arrow taps still to make on the start panel (-1: not chosen yet)
  bool started_ = false;
  bool scoreDone_ = false;
  double scoreSeenAt_ = -1.0;
  int scoreScreens_ = 0;  // score screens left in this launch
  // Steering: the plan and the gains learned (sideways units per pixel/second of drag).
  double planAt_ = -1.0;
  float dragLeft_ = 0.0f;  // walker units still to drag
  float dragNext_ = 0.0f;
  bool closed_ = false;        // steering to targetWalker_ by what is seen
  float targetWalker_ = 0.0f;
  float aimNoise_ = 0.0f;
  float gainWalker_ = 0.0f;
  float gainFlyer_ = 0.0f;
  double sww_ = 0.0, sff_ = 0.0, svv_ = 0.0;
  float lastWalker_ = 0.0f, lastFlyer_ = 0.0f, sentVelocity_ = 0.0f;
  bool haveLast_ = false;
  bool pressPending_ = false;
};

class SwapButtonSkill : public Gorgostomp::StartScreenButtonSkill {
 public:
  explicit SwapButtonSkill(int every)
      : StartScreenButtonSkill("swap_button", every, &Gorgostomp::UiManager::btnSwap) {}
};

}  // namespace dino_swap
