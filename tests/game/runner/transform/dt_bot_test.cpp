// The transform bot's side choice at a form gate pair: which side's form lives through the road
// behind the pair, and how often a weaker player takes the other one.
#include "game/runner/transform/dt_bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gorgostomp {
namespace {

using H = DTHazard;

// Side 0 is left at -1.5 and side 1 is right at +1.5. Both share one road type, so only the forms
// differ.
DTGatePairAhead Pair(DTEType left, DTEType right, DTERoadType road = DTERoadType::Land) {
  DTGatePairAhead p;
  p.ahead = 10.0f;
  p.sides[0] = {.form = left, .road = road, .offset = -1.5f};
  p.sides[1] = {.form = right, .road = road, .offset = 1.5f};
  return p;
}

// The first hazard is 4 m behind the pair from Pair(), and each further one is 10 m on: {Spike,
// Water} gives 14 and 24. Only water has a length; the rest are points.
std::vector<DTHazardAhead> Road(std::initializer_list<H> hazards) {
  std::vector<DTHazardAhead> out;
  float at = 14.0f;
  for (H h : hazards) {
    out.push_back({.hazard = h, .ahead = at, .length = h == H::Water ? 8.0f : 0.0f});
    at += 10.0f;
  }
  return out;
}

TEST(TransformBotSide, TakesTheSideWhoseFormLivesThroughTheRoadBehind) {
  struct Case {
    const char* what;
    DTGatePairAhead pair;
    std::vector<DTHazardAhead> road;
    DTEType expected;
  };
  const Case cases[] = {
      {"water ahead: the swimmer", Pair(DTEType::Default, DTEType::Aqua, DTERoadType::Water),
       Road({H::Water}), DTEType::Aqua},
      {"water ahead, swimmer on the left", Pair(DTEType::Aqua, DTEType::Default, DTERoadType::Water),
       Road({H::Water}), DTEType::Aqua},
      {"spikes: the flyer", Pair(DTEType::Default, DTEType::Bird), Road({H::Spike}), DTEType::Bird},
      {"a rock wall: the rock smasher", Pair(DTEType::Rock, DTEType::Bird), Road({H::RockWall}),
       DTEType::Rock},
      {"boulders: the rock smasher", Pair(DTEType::climber, DTEType::Rock), Road({H::Rock}),
       DTEType::Rock},
      {"a cliff: the climber", Pair(DTEType::Rock, DTEType::climber), Road({H::Climb}),
       DTEType::climber},
      {"a swimmer on land dies at once", Pair(DTEType::Aqua, DTEType::Obsticle), {},
       DTEType::Obsticle},
      {"spikes then water: only the flyer lives through both",
       Pair(DTEType::Aqua, DTEType::Bird, DTERoadType::Water), Road({H::Spike, H::Water}),
       DTEType::Bird},
      {"a trap is dodged, not survived: the water still decides",
       Pair(DTEType::Default, DTEType::Aqua, DTERoadType::Water), Road({H::Trap, H::Water}),
       DTEType::Aqua},
  };
  for (const Case& c : cases) {
    // The player stands at 0, equally far from both sides, so nearness cannot settle any of these
    // cases.
    const int side = TransformSkill::ChooseSide(c.pair, c.road, 0.0f);
    // Names are compared instead of enum values, so a failure shows readable forms.
    EXPECT_EQ(FormName(c.pair.sides[side].form), FormName(c.expected)) << c.what;
  }
}

TEST(TransformBotSide, WhenBothOrNeitherLiveItKeepsToTheNearerSide) {
  const DTGatePairAhead both = Pair(DTEType::Default, DTEType::Rock);
  // At -1 the left side is 0.5 away and the right one 2.5, so side 0 is expected; at 1 it is the
  // other way round.
  EXPECT_EQ(TransformSkill::ChooseSide(both, {}, -1.0f), 0);
  EXPECT_EQ(TransformSkill::ChooseSide(both, {}, 1.0f), 1);
  const DTGatePairAhead neither = Pair(DTEType::Default, DTEType::Rock);
  // Neither form lives through water, so distance decides again: from 2.0 the right side is 0.5
  // away and the left one 3.5.
  EXPECT_EQ(TransformSkill::ChooseSide(neither, Road({H::Water}), 2.0f), 1);
}

TEST(TransformBotSide, OnlyTheRoadUpToTheNextPairCounts) {
  // Two pairs: water behind the first, spikes behind the second; the first is decided by the
  // water alone.
  TransformWorldAhead world;
  // The pairs stand at 10 and 40. The water covers 10 to 30 and belongs to the first pair; the
  // spike at 50 lies between the second pair and the finish at 70.
  world.pairs = {Pair(DTEType::Bird, DTEType::Aqua, DTERoadType::Water),
                 Pair(DTEType::Bird, DTEType::Default)};
  world.pairs[1].ahead = 40.0f;
  world.hazards = {{.hazard = H::Water, .ahead = 10.0f, .length = 20.0f},
                   {.hazard = H::Spike, .ahead = 50.0f}};
  world.finish = 70.0f;
  const std::vector<DTHazardAhead> first = TransformSkill::HazardsBehind(world, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].hazard, H::Water);
  const std::vector<DTHazardAhead> second = TransformSkill::HazardsBehind(world, 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].hazard, H::Spike);
  // The player already stands in line with the Default side at 1.5, yet the Bird on the far side
  // is chosen: survival comes before nearness.
  EXPECT_EQ(world.pairs[1].sides[TransformSkill::ChooseSide(world.pairs[1], second, 1.5f)].form,
            DTEType::Bird);
  // An index past the last pair gives an empty list.
  EXPECT_TRUE(TransformSkill::HazardsBehind(world, 2).empty());
}

TEST(TransformBotSide, AWeakPlayerSometimesTakesTheWrongSideTheBestNever) {
  const DTGatePairAhead pair = Pair(DTEType::Default, DTEType::Bird);
  const std::vector<DTHazardAhead> road = Road({H::Spike});
  // Here "right" means the correct choice, as opposed to the right-hand side.
  const int right = TransformSkill::ChooseSide(pair, road, 0.0f);
  for (float skill : {0.0f, 0.3f, 1.0f}) {
    // Reseeded for each skill, so every level starts from the same random sequence and the counts
    // repeat from run to run.
    gs::bot::Rng rng(7);
    int wrong = 0;
    for (int i = 0; i < 400; ++i) {
      if (TransformSkill::PickSide(pair, road, 0.0f, skill, rng) != right) ++wrong;
    }
    if (skill >= 1.0f) {
      EXPECT_EQ(wrong, 0) << "skill " << skill;
    } else {
      // Below full skill the count must lie strictly between 0 and 400, so the mistakes are
      // occasional; the exact rate is not fixed here.
      EXPECT_GT(wrong, 0) << "skill " << skill;
      EXPECT_LT(wrong, 400) << "skill " << skill << " always picks wrong";
    }
  }
  EXPECT_GT(TransformSkill::MistakeChance(0.0f), TransformSkill::MistakeChance(0.3f));
}

}  // namespace
}  // namespace Gorgostomp
