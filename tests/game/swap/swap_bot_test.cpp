// The swap bot's lane choice on its own: one drag moves both heroes, each clamped at the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/swap/swap_bot.h"

namespace {

using dino_swap::SwapSkill;
using Thing = SwapSkill::Thing;

constexpr float kRange = 6.0f;
constexpr float kLook = 20.0f;

// Where the heroes end up after the chosen drag(s).
struct Outcome {
  float walker = 0.0f;
  float flyer = 0.0f;
};
Outcome After(const SwapSkill::Drag& d, float walker, float flyer) {
  auto move = [](float x, float by) { return std::clamp(x + by, -kRange, kRange); };
  Outcome o{move(walker, d.first), move(flyer, d.first)};
  o = {move(o.walker, d.then), move(o.flyer, d.then)};
  return o;
}

bool Clear(float x, const Thing& t) { return std::fabs(x - t.side) > t.halfWidth + 0.7f; }

TEST(SwapBotChoice, NothingAheadMeansNoDrag) {
  const SwapSkill::Drag d = SwapSkill::ChooseShift({}, {}, 1.5f, -1.5f, 1.0f, kRange, kLook);
  EXPECT_EQ(d.first, 0.0f);
  EXPECT_EQ(d.then, 0.0f);
}

// Each case: what each hero sees ahead, where they stand, and what must hold afterwards.
struct Case {
  const char* name;
  std::vector<Thing> walkerSees, flyerSees;
  float walker, flyer;
};

TEST(SwapBotChoice, BothHeroesKeepClearOfWhatHurtsThem) {
  const Thing spikeLeft{.ahead = 8.0f, .side = -4.28f, .halfWidth = 2.22f, .value = -10.0f};
  const Thing spikeRight{.ahead = 8.0f, .side = 4.28f, .halfWidth = 2.22f, .value = -10.0f};
  const Thing lavaRight{.ahead = 6.0f, .side = 2.0f, .halfWidth = 1.5f, .value = -10.0f};
  const Thing tankMiddle{.ahead = 5.0f, .side = 0.0f, .halfWidth = 1.0f, .value = -10.0f};
  const Case cases[] = {
      // The walker steps off the lava; lava means nothing to the flyer.
      {"lava on the walker's lane", {lavaRight}, {}, 1.5f, -1.5f},
      // A gap of 4.1 between spikes, the heroes 3 apart with a body of 0.7 each: they only fit
      // through together, pressed against the edge first.
      {"spike gap narrower than the pair", {spikeLeft, spikeRight}, {spikeLeft, spikeRight},
       1.5f, -1.5f},
      // Already together: a plain drag to the middle.
      {"spike gap, pair together", {spikeLeft, spikeRight}, {spikeLeft, spikeRight}, 3.0f, 3.0f},
      {"an over-levelled tank in the middle", {tankMiddle}, {tankMiddle}, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwapSkill::Drag d =
        SwapSkill::ChooseShift(c.walkerSees, c.flyerSees, c.walker, c.flyer, 1.0f, kRange, kLook);
    const Outcome o = After(d, c.walker, c.flyer);
    for (const Thing& t : c.walkerSees) EXPECT_TRUE(Clear(o.walker, t)) << "walker at " << o.walker;
    for (const Thing& t : c.flyerSees) EXPECT_TRUE(Clear(o.flyer, t)) << "flyer at " << o.flyer;
  }
}

TEST(SwapBotChoice, EachHeroGoesForItsOwnKind) {
  // A dino on the walker's right and a bird far on the flyer's left: the walker's item wins
  // when only it is worth something to that hero.
  const Thing dino{.ahead = 6.0f, .side = 3.5f, .halfWidth = 0.5f, .value = 1.0f};
  const SwapSkill::Drag d = SwapSkill::ChooseShift({dino}, {}, 1.5f, -1.5f, 1.0f, kRange, kLook);
  const Outcome o = After(d, 1.5f, -1.5f);
  EXPECT_LT(std::fabs(o.walker - dino.side), dino.halfWidth + 0.8f);

  // The same item in the flyer's list only: now the flyer is sent to it.
  const SwapSkill::Drag f = SwapSkill::ChooseShift({}, {dino}, 1.5f, -1.5f, 1.0f, kRange, kLook);
  const Outcome of = After(f, 1.5f, -1.5f);
  EXPECT_LT(std::fabs(of.flyer - dino.side), dino.halfWidth + 0.8f);
}

TEST(SwapBotChoice, ThingsBeyondTheLookAheadAreIgnored) {
  const Thing far{.ahead = 30.0f, .side = 1.5f, .halfWidth = 2.0f, .value = -10.0f};
  const SwapSkill::Drag d = SwapSkill::ChooseShift({far}, {far}, 1.5f, -1.5f, 1.0f, kRange, kLook);
  EXPECT_EQ(d.first, 0.0f);
}

}  // namespace
