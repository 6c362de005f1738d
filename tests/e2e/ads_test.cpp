// The ad layer in the real game binary, headless, played by the bot with autoplay.watch_ads: the
// level-complete screen's watch-ad tap shows a real ad (a network video on a fast network, or
// the cross-promotion ad when the network fills nothing), the bot watches it to its end, and
// the level pays R + m*R with m the multiplier under the needle at the tap. Judged by the trace
// ("ad" lines, the coin balance's pref lines, the level_end line) and by the prefs left behind.
// Without watch_ads, every next tap shows an interstitial that the bot closes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ads.h"
#include "tests/support/game_binary.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;
using Settings = std::vector<std::pair<std::string, std::string>>;

// An "ad" line's result as a yes or no, whichever way the step writes it.
bool Yes(const Json& line) {
  const auto it = line.find("result");
  if (it == line.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0.0;
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    return s == "true" || s == "1" || s == "earned" || s == "ok";
  }
  return false;
}

bool IsAd(const Json& j, const std::string& step) {
  return j.value("kind", "") == "ad" && j.value("step", "") == step;
}

bool IsCoins(const Json& j) {
  return j.value("kind", "") == "pref" && j.value("key", "") == "LifeTimeScore";
}

struct AdRunCase {
  const char* name;
  Settings network;    // over the fast network
  const char* adType;  // what AdViewer showed: "network" or "cross_promo"
  int zone;            // the multiplier the bot aims at
};

class WatchAdsBinary : public ::testing::TestWithParam<AdRunCase> {};

TEST_P(WatchAdsBinary, AWonLevelPaysTheRewardAndTheMultiplierUnderTheNeedle) {
  const AdRunCase& c = GetParam();
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the game binary is not built (run through ctest)";
  GameRun run(binary);
  Settings settings = gs::testing::FastNetworkSettings();
  settings.insert(settings.end(), c.network.begin(), c.network.end());
  settings.insert(settings.end(), {{"autoplay.skill", "1"},
                                   {"autoplay.watch_ads", "true"},
                                   {"autoplay.spin_zone", std::to_string(c.zone)}});
  const Trace trace = run.Play(200, settings);
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  ASSERT_EQ(trace.bad, 0);

  // The first won level: its start, its end, and the balance before it.
  size_t start = trace.lines.size();
  size_t end = trace.lines.size();
  int before = 0;
  int coins = 0;  // the balance written last (a fresh install starts at 0)
  for (size_t i = 0; i < trace.lines.size() && end == trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    if (IsCoins(j)) coins = j.value("value", 0);
    if (j.value("kind", "") != "game") continue;
    if (j.value("name", "") == "level_start") {
      start = i;
      before = coins;
    }
    if (j.value("name", "") == "level_end" && start < i) end = i;
  }
  ASSERT_LT(end, trace.lines.size()) << "no level was won:\n" << Story(trace, 0, end);
  const Json& levelEnd = trace.lines[end];
  SCOPED_TRACE(levelEnd.dump());
  const int reward = levelEnd.value("reward", -1);
  ASSERT_GT(reward, 0) << "a level that pays nothing shows no multiplier";
  EXPECT_EQ(levelEnd.value("multiplier", -1), c.zone) << "the needle under the tap";
  EXPECT_EQ(levelEnd.value("payout", -1), reward + c.zone * reward);

  // One request from the level-complete screen, shown as the case says, answered once: earned.
  std::vector<size_t> requests, answers, rewards;
  for (size_t i = start; i < end; ++i) {
    const Json& j = trace.lines[i];
    if (IsAd(j, "request")) requests.push_back(i);
    if (IsAd(j, "answer")) answers.push_back(i);
    if (j.value("kind", "") == "ad" && j.value("step", "").rfind("sdk.reward", 0) == 0) {
      rewards.push_back(i);
    }
  }
  ASSERT_EQ(requests.size(), 1u) << Story(trace, start, end);
  ASSERT_EQ(answers.size(), 1u) << Story(trace, start, end);
  const Json& request = trace.lines[requests[0]];
  const Json& answer = trace.lines[answers[0]];
  EXPECT_EQ(request.value("key", ""), "DefaultAdSource");
  EXPECT_EQ(answer.value("key", ""), "DefaultAdSource");
  EXPECT_EQ(answer.value("type", ""), c.adType) << answer.dump();
  EXPECT_TRUE(Yes(answer)) << "the ad was watched to its end: " << answer.dump();
  EXPECT_LT(requests[0], answers[0]);
  if (std::string(c.adType) == "network") {
    // The network's reward event came while the ad was up, between the request and the answer.
    ASSERT_FALSE(rewards.empty()) << "no reward event from the network";
    EXPECT_GT(rewards[0], requests[0]);
    EXPECT_LT(rewards[0], answers[0]);
  } else {
    EXPECT_TRUE(rewards.empty()) << "the network showed nothing, so it rewarded nothing";
  }

  // The balance: R when the screen opened (before the answer), then m*R after it.
  std::vector<int> beforeAnswer, afterAnswer;
  for (size_t i = start; i <= end; ++i) {
    if (!IsCoins(trace.lines[i])) continue;
    (i < answers[0] ? beforeAnswer : afterAnswer).push_back(trace.lines[i].value("value", 0));
  }
  ASSERT_FALSE(beforeAnswer.empty());
  ASSERT_FALSE(afterAnswer.empty());
  EXPECT_EQ(beforeAnswer.back(), before + reward);
  EXPECT_EQ(afterAnswer.back(), before + reward + c.zone * reward);

  // What the prefs hold at the end is the last balance the trace shows.
  int last = -1;
  for (const Json& j : trace.lines) {
    if (IsCoins(j)) last = j.value("value", 0);
  }
  EXPECT_EQ(run.GetPref("LifeTimeScore"), std::to_string(last));
}

INSTANTIATE_TEST_SUITE_P(
    Ads, WatchAdsBinary,
    ::testing::Values(AdRunCase{"network_video", {}, "network", 3},
                      AdRunCase{"cross_promotion_when_the_network_fills_nothing",
                                {{"ads.network.fill_rate", "0"}},
                                "cross_promo",
                                5}),
    [](const ::testing::TestParamInfo<AdRunCase>& info) { return info.param.name; });

// The bot taps "next" (the default): every level end asks for an interstitial, which shows over
// the next scene and is closed by the bot before the next level starts; nothing else shows one.
TEST(InterstitialBinary, EveryNextTapShowsAnInterstitialTheBotCloses) {
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the game binary is not built (run through ctest)";
  GameRun run(binary);
  Settings settings = gs::testing::FastNetworkSettings();
  settings.push_back({"autoplay.skill", "1"});
  const Trace trace = run.Play(200, settings);
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  ASSERT_EQ(trace.bad, 0);

  int ends = 0;
  int shows = 0;
  bool up = false;  // an interstitial is on screen
  for (size_t i = 0; i < trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    if (IsAd(j, "int_show") && j.value("result", "") == "shown") {
      EXPECT_FALSE(up) << "two interstitials at once at line " << i;
      up = true;
      ++shows;
    }
    if (IsAd(j, "int_closed")) up = false;
    if (j.value("kind", "") != "game") continue;
    const std::string name = j.value("name", "");
    if (name == "level_end") {
      ++ends;
      EXPECT_EQ(j.value("multiplier", -1), 1) << "the bot tapped next";
      EXPECT_EQ(shows, ends) << "the level end at line " << i << " showed no interstitial";
    }
    if (name == "level_start") {
      EXPECT_FALSE(up) << "a level started under the ad, line " << i;
    }
  }
  EXPECT_GE(ends, 2) << Story(trace, 0, trace.lines.size());
}

}  // namespace
