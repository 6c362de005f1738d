// Coin and counter arithmetic: sums and products clamp to [0, INT_MAX], a clamped result is
// logged once per call that names it, and the win counters stop at INT_MAX in the real store.
#include "game/core/progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "tests/support/sim.h"

namespace {

namespace progress = gs::progress;

TEST(Progress, SaturatingArithmeticClampsToZeroAndIntMax) {
  struct Case {
    int a, b;
    int sum, product;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0},
      {40, 2, 42, 80},
      {2147483600, 90, INT_MAX, INT_MAX},  // the probe's balance and payout
      {INT_MAX, 1, INT_MAX, INT_MAX},
      {INT_MAX, 0, INT_MAX, 0},
      {INT_MAX - 1, 1, INT_MAX, INT_MAX - 1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {100, -30, 70, 0},
      {-5, 3, 0, 0},
      {-5, -3, 0, 15},
      {INT_MIN, -1, 0, INT_MAX},
      {INT_MIN, INT_MIN, 0, INT_MAX},
      {INT_MIN, INT_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(progress::SaturatingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(progress::SaturatingAdd(c.b, c.a), c.sum);
    EXPECT_EQ(progress::SaturatingMultiply(c.a, c.b), c.product);
    EXPECT_EQ(progress::SaturatingMultiply(c.b, c.a), c.product);
  }
}

TEST(Progress, AClampedResultIsLoggedOnlyWhenNamed) {
  const int before = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_EQ(progress::SaturatingAdd(5, 6, "coins"), 11);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before);
  EXPECT_EQ(progress::SaturatingAdd(INT_MAX, 6), INT_MAX);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before);
  EXPECT_EQ(progress::SaturatingAdd(INT_MAX, 6, "coins"), INT_MAX);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 1);
  EXPECT_EQ(progress::SaturatingMultiply(INT_MAX, 2, "payout"), INT_MAX);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 2);
}

TEST(Progress, WinCountersStopAtIntMaxInTheStore) {
  Sim sim;
  progress::SetCurrentSceneText(INT_MAX - 1);
  progress::SetCurrentSceneNoText(INT_MAX);
  EXPECT_EQ(progress::CountRunnerWin(), INT_MAX);
  EXPECT_EQ(progress::CountRunnerWin(), INT_MAX);
  EXPECT_EQ(progress::CountTransformWin(), INT_MAX);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), INT_MAX);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_no_text", 0), INT_MAX);
}

}  // namespace
