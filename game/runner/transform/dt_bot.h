// game/runner/transform: what the transform runner shows the bot (TransformBotView,
// TransformLookAhead), and the bot's way of playing it (TransformSkill).
//
// Contract
// - TransformBotView::Now(): the transform run as a player sees it this frame. present: a
//   transform level manager is in the scene. startShown: its play button ("btnPlay") is live
//   before the run. running: the run is on (started, not over). steering: the sideways steering
//   is live (the finish and a failure take it away). tapping: the power-tap phase is on. form:
//   the player's form. offset: the steering child's local z (a swipe to the right lowers it),
//   range: how far it may go either way, touchSpeed: the steering's offset per screen width of
//   swipe per second. All false / 0 / Default when absent.
// - TransformLookAhead(): what lies in front of the player, in its steering frame (ahead:
//   metres along the road, +Z; offset: as the steering child's local z): the live gate pairs
//   (both sides' triggers still on), nearest first; the hazards by tag ("Water" road pieces as
//   a span, the "Copy" cliff markers, "WallSolo", "Rock", "Spike", "Trap"; used ones, whose
//   trigger is off, left out); the gems not yet taken; the finish (or a far value); and half
//   the width of the player's trigger across the road (it grows at the level-up portals).
// - SideSurvives(side, hazards): the form of that side lives through every hazard listed
//   (FormSurvives; traps are dodged, not survived, so they do not count; an Aqua side on a Land
//   road dies at once). ChooseSide(pair, hazards, current): the side (0 or 1) that survives the
//   hazards listed (the caller lists those on the road behind the pair, up to the next pair or
//   the finish); when both or neither do, the one nearer `current`. PickSide adds the player's
//   mistakes: with the chance MistakeChance(skill) = 0.5 x (1 - skill)^2 it takes the other
//   side (none at skill 1). All pure.
// - TransformSkill owns the screen whenever a transform level manager is in the scene and no
//   transform end screen is up (the end-screen skill plays those). It taps play after a look at
//   the start screen; while steering it decides each gate pair once, when it comes into sight
//   (6 m at skill 0 .. 30 m at skill 1: a weak player sees it late), and slides one finger
//   sideways towards the chosen side, around traps (widened by what the body grew) and over
//   gems (RunnerSkill::ChooseOffset, the wrong side counted as a hazard); in the power-tap phase it taps the middle of the glass
//   2.5 .. 13 times a second by skill (at the top the bar stays above 0.9; at 2.5 it stays
//   empty);
//   otherwise its finger is off the glass. A weaker player also looks again less often.
#pragma once

#include <vector>

#include "game/core/bot.h"
#include "game/runner/transform/dt_types.h"

namespace Gorgostomp {

struct TransformBotView {
  bool present = false;
  bool startShown = false;
  bool running = false;
  bool steering = false;
  bool tapping = false;
  DTEType form = DTEType::Default;
  float offset = 0.0f;
  float range = 0.0f;
  float touchSpeed = 0.0f;

  static TransformBotView Now();
};

struct DTGateSide {
  DTEType form = DTEType::Default;
  DTERoadType road = DTERoadType::Land;
  float offset = 0.0f;
  float halfWidth = 0.8f;
};

struct DTGatePairAhead {
  float at = 0.0f;  // its world z (the same pair keeps it while the player nears it)
  float ahead = 0.0f;
  DTGateSide sides[2];
};

struct DTHazardAhead {
  DTHazard hazard = DTHazard::Water;
  float ahead = 0.0f;      // where it begins
  float length = 0.0f;     // how far it runs along the road
  float offset = 0.0f;     // traps: where it stands; the others span the road
  float halfWidth = 99.0f;
};

struct DTGemAhead {
  float ahead = 0.0f;
  float offset = 0.0f;
};

struct TransformWorldAhead {
  std::vector<DTGatePairAhead> pairs;  // nearest first
  std::vector<DTHazardAhead> hazards;
  std::vector<DTGemAhead> gems;
  float finish = 1e6f;  // metres to the finish line
  float bodyHalfWidth = 0.65f;  // half the player's trigger width across the road
};

TransformWorldAhead TransformLookAhead();

class TransformSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "transform"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  static bool SideSurvives(const DTGateSide& side, const std::vector<DTHazardAhead>& hazards);
  static int ChooseSide(const DTGatePairAhead& pair, const std::vector<DTHazardAhead>& hazards,
                        float current);
  static float MistakeChance(float skill);
  static int PickSide(const DTGatePairAhead& pair, const std::vector<DTHazardAhead>& hazards,
                      float current, float skill, gs::bot::Rng& rng);
  // The hazards on the road behind pairs[i], up to the next pair or the finish.
  static std::vector<DTHazardAhead> HazardsBehind(const TransformWorldAhead& world, size_t i);

 private:
  void PressStart(gs::bot::Turn& turn);
  void Steer(gs::bot::Turn& turn, const TransformBotView& view);
  void Plan(gs::bot::Turn& turn, const TransformBotView& view);
  void PowerTaps(gs::bot::Turn& turn);

  double startSeenAt_ = -1.0;
  double nextPlanAt_ = 0.0;
  double nextTapAt_ = 0.0;
  float target_ = 0.0f;
  // The pair decided last (its place along the road) and the side chosen there.
  float decidedAt_ = -1e9f;
  int decidedSide_ = 0;
};

}  // namespace Gorgostomp
