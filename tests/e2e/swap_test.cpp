// The dino-swap runner end to end: the real binary, headless, played by the bot from the
// runner's DINO SWAP button, judged by its trace.
// - The best bot picks a pair, collects with both heroes, reaches the finale, grades its shot,
//   breaks walls, is paid through the coin store (reason "swap"), and NEXT starts the next
//   swap level (its own key; the runner's level is untouched).
// - The weakest bot dies on the road and the same level starts again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/runner/scene_rule.h"
#include "tests/support/game_binary.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;

#define GAME_BINARY_OR_SKIP(var)                                        \
  const std::string var = GameBinary();                                 \
  if (var.empty()) {                                                    \
    GTEST_SKIP() << "the game binary is not built (run through ctest)"; \
  }

std::vector<size_t> Lines(const Trace& trace, const std::string& kind, const std::string& name) {
  std::vector<size_t> at;
  for (size_t i = 0; i < trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    if (j.value("kind", "") == kind && j.value("name", "") == name) at.push_back(i);
  }
  return at;
}

// The first line at or after `from` of that kind and name (trace.lines.size() when none).
size_t Next(const Trace& trace, size_t from, const std::string& kind, const std::string& name) {
  for (size_t i = from; i < trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    if (j.value("kind", "") == kind && j.value("name", "") == name) return i;
  }
  return trace.lines.size();
}

Trace PlaySwap(GameRun& run, const char* skill, double seconds) {
  Trace trace = run.Play(seconds, {{"autoplay.skill", skill}, {"swap.autoplay_every", "1"}});
  EXPECT_EQ(run.exitCode(), 0) << run.output();
  EXPECT_EQ(trace.bad, 0);
  return trace;
}

TEST(SwapEndToEnd, TheBestBotWinsALevelAndNextStartsTheNextOne) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  const Trace trace = PlaySwap(run, "1", 110);
  const std::string story = Story(trace, 0, trace.lines.size(), 40);

  // In from the runner's start screen.
  const std::vector<size_t> opens = Lines(trace, "game", "swap_open");
  ASSERT_FALSE(opens.empty()) << story;
  const size_t scene = Next(trace, opens[0], "scene", gs::kSwapScene);
  ASSERT_LT(scene, trace.lines.size()) << "DINO SWAP loaded no swap scene\n" << story;
  const size_t start = Next(trace, scene, "game", "swap_start");
  ASSERT_LT(start, trace.lines.size()) << story;
  EXPECT_EQ(trace.lines[start].value("template", ""), "101");

  // The run: both heroes collect their own kind, nobody dies, the finale grades the shot.
  const size_t end = Next(trace, start, "game", "swap_end");
  ASSERT_LT(end, trace.lines.size()) << "the first level never reached its score screen\n"
                                     << story;
  int flyer = 0, walker = 0;
  for (size_t i = start; i < end; ++i) {
    const Json& j = trace.lines[i];
    if (j.value("kind", "") != "game") continue;
    const std::string name = j.value("name", "");
    EXPECT_NE(name, "death") << "a hero died on the best run: " << j.dump();
    if (name == "collect") (j.value("hero", "") == "flyer" ? flyer : walker)++;
  }
  EXPECT_GT(flyer, 0) << story;
  EXPECT_GT(walker, 0) << story;
  const size_t shot = Next(trace, start, "game", "shot");
  ASSERT_LT(shot, end) << story;
  const std::string grade = trace.lines[shot].value("grade", "");
  EXPECT_TRUE(grade == "awesome" || grade == "perfect") << "tapping fast graded " << grade;

  // Walls broken, a reward of gems x walls, paid once through the coin store.
  const Json& e = trace.lines[end];
  EXPECT_GE(e.value("walls", 0), 1);
  EXPECT_GT(e.value("reward", 0), 0);
  int paid = 0;
  for (const Json& j : trace.lines) {
    if (j.value("name", "") == "coins" && j.value("reason", "") == "swap") {
      paid += j.value("delta", 0);
    }
  }
  EXPECT_EQ(paid, e.value("reward", 0));

  // NEXT: the next swap level under its own key, in a fresh swap scene.
  size_t nextScene = trace.lines.size();
  for (size_t i = end; i < trace.lines.size(); ++i) {
    if (trace.lines[i].value("kind", "") == "scene") {
      nextScene = i;
      break;
    }
  }
  ASSERT_LT(nextScene, trace.lines.size()) << story;
  EXPECT_EQ(trace.lines[nextScene].value("name", ""), gs::kSwapScene);
  const size_t second = Next(trace, nextScene, "game", "swap_start");
  ASSERT_LT(second, trace.lines.size()) << story;
  EXPECT_EQ(trace.lines[second].value("template", ""), "102");
  EXPECT_EQ(run.GetPref("current_scene_swap"), "1");
  EXPECT_EQ(run.GetPref("current_scene"), "") << "the swap win touched the runner's level";
}

TEST(SwapEndToEnd, TheWeakestBotDiesAndTheSameLevelStartsAgain) {
  GAME_BINARY_OR_SKIP(binary);
  GameRun run(binary);
  const Trace trace = PlaySwap(run, "0", 60);
  const std::string story = Story(trace, 0, trace.lines.size(), 40);

  const std::vector<size_t> deaths = Lines(trace, "game", "death");
  ASSERT_FALSE(deaths.empty()) << "the weakest bot never died\n" << story;
  const std::string cause = trace.lines[deaths[0]].value("cause", "");
  EXPECT_FALSE(cause.empty());
  EXPECT_EQ(Next(trace, 0, "game", "swap_end"), trace.lines.size())
      << "the weakest bot won a level";
  const size_t reload = Next(trace, deaths[0], "scene", gs::kSwapScene);
  ASSERT_LT(reload, trace.lines.size()) << "no restart after the death\n" << story;
  const size_t restart = Next(trace, reload, "game", "swap_start");
  ASSERT_LT(restart, trace.lines.size()) << story;
  EXPECT_EQ(trace.lines[restart].value("template", ""), "101");
  EXPECT_NE(run.GetPref("current_scene_swap"), "1");
}

}  // namespace
