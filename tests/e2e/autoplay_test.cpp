// The autoplay bot: its lane choice, a run of the real runner scene in which it steers, and the
// game binary playing level 101 by itself to the finish.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/content/content.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/services/user_stats.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using gs::app::AutoplayBot;
using gs::app::AutoplayThing;
using Json = nlohmann::json;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<Json> ReadTrace(const std::string& path) {
  std::vector<Json> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_discarded()) events.push_back(std::move(j));
  }
  return events;
}

std::vector<Json> GameEvents(const std::vector<Json>& trace, const std::string& name) {
  std::vector<Json> out;
  for (const Json& e : trace) {
    if (e.value("kind", "") == "game" && e.value("name", "") == name) out.push_back(e);
  }
  return out;
}

TEST(AutoplayChoice, PicksTheLaneThatScoresBestAhead) {
  struct Case {
    const char* name;
    std::vector<AutoplayThing> things;
    float current;
    float expectLo;
    float expectHi;
  };
  const std::vector<Case> cases = {
      {"nothing ahead: stay", {}, 0.7f, 0.7f, 0.7f},
      {"food on the left lane: its middle", {{5.0f, -1.5f, 0.3f, 1.0f}}, 0.0f, -1.6f, -1.4f},
      {"a trap in the middle: step aside", {{4.0f, 0.0f, 0.6f, -3.0f}}, 0.0f, -1.9f, 1.9f},
      {"good gate beside a bad gate",
       {{6.0f, -1.5f, 1.4f, -3.0f}, {6.0f, 1.5f, 1.4f, 3.0f}},
       -1.5f,
       0.5f,
       1.9f},
      {"a killer wall outweighs the food behind it",
       {{3.0f, 1.0f, 1.5f, -10.0f}, {8.0f, 1.0f, 0.3f, 1.0f}},
       1.0f,
       -1.9f,
       -0.85f},
      {"beyond the look-ahead counts for nothing", {{40.0f, 1.5f, 0.3f, 1.0f}}, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float pick = AutoplayBot::ChooseOffset(c.things, c.current, 1.9f, 20.0f);
    EXPECT_GE(pick, c.expectLo - 1e-4f);
    EXPECT_LE(pick, c.expectHi + 1e-4f);
    for (const AutoplayThing& t : c.things) {
      if (t.value < 0.0f && t.ahead <= 20.0f) {
        EXPECT_GT(std::abs(pick - t.offset), t.halfWidth) << "drives into something bad";
      }
    }
  }
}

// The real runner scene with the steering on the rig, played by the bot through the input
// system only. Level 101 puts two rows of food on the left lane: only steering reaches them.
class AutoplayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    Morvik::UserStats::ResetForTests();
    gs::content::RegisterAll();
  }
  void TearDown() override {
    Morvik::UserStats::ResetForTests();
    eng::Settings::Clear();
  }

  // Plays level 101 at `skill` until the steering is taken away at the finish; the growth level.
  int Play(float skill, bool& finished) {
    Morvik::UserStats::ResetForTests();  // a fresh install for each run
    Sim sim;
    eng::PlayerPrefs::SetInt("current_scene", 0);
    EXPECT_TRUE(sim.LoadScene("Gorgostomp"));
    Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance;
    if (!gm) return -1;
    auto* controller = eng::FindObjectOfType<Gorgostomp::Controller>();
    if (!controller) {
      // The scene does not carry the steering yet: put it on the rig as the scene would.
      controller = gm->p->gameObject()->AddComponent<Gorgostomp::Controller>();
      controller->_playerChild = gm->PivotParent->transform()->Find("PlayerChild");
      controller->_playerVisual = gm->PivotParent->transform()->Find("PlayerChild/PlayerVisual");
    }
    gs::app::AutoplaySettings settings;
    settings.skill = skill;
    EXPECT_TRUE(AutoplayBot::Attach(settings));
    eng::Ref<Gorgostomp::Controller> steering(controller);
    sim.Step();
    const bool started = sim.RunUntil([&] { return gm->StartGame; }, 10.0);
    EXPECT_TRUE(started) << "the bot did not press play";
    finished = sim.RunUntil(
        [&] {
          return gm->StartGame &&
                 (gm->IsFightScene || !steering || !steering->isActiveAndEnabled());
        },
        90.0);
    return gm->Level;
  }
};

TEST_F(AutoplayScene, TheBotStartsTheRunAndSteersToTheFoodOnTheSide) {
  bool finished = false;
  const int level = Play(1.0f, finished);
  EXPECT_TRUE(finished);
  // Centre food and gates alone give 17; the two side rows add up to 9 more.
  EXPECT_GE(level, 22);
}

TEST_F(AutoplayScene, TheWeakestBotStillFinishesTheFirstLevel) {
  bool finished = false;
  Play(0.0f, finished);
  EXPECT_TRUE(finished);
}

TEST(AutoplaySettingsTest, TheSkillSettingIsClampedAndABadValueKeepsTheDefault) {
  struct Case {
    const char* value;
    float skill;
  };
  const std::vector<Case> cases = {
      {"0.3", 0.3f}, {"7", 1.0f}, {"-1", 0.0f}, {"nan", 0.75f}, {"lots", 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    eng::Settings::Clear();
    eng::Settings::Set("autoplay.skill", c.value);
    EXPECT_FLOAT_EQ(gs::app::AutoplaySettingsFromConfig().skill, c.skill);
  }
  eng::Settings::Clear();
  EXPECT_FLOAT_EQ(gs::app::AutoplaySettingsFromConfig().skill, 0.75f);
}

// The game binary, headless, playing by itself from a fresh install: the loader, the first
// level (101) and its finish.
TEST(AutoplayBinary, ALevel101RunReachesTheFinish) {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  const std::string binary = std::string(dir) + "/gorgostomp";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << binary << " is not built";

  TempDir tmp("gs-autoplay");
  const std::string trace = tmp.file("trace.jsonl");
  const std::string command = Quote(binary) + " --headless --autoplay --seconds 90 --trace " +
                              Quote(trace) + " --data-dir " + Quote(tmp.file("data")) + " >" +
                              Quote(tmp.file("out.txt")) + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::vector<Json> events = ReadTrace(trace);
  const std::vector<Json> starts = GameEvents(events, "level_start");
  ASSERT_GE(starts.size(), 1u);
  EXPECT_EQ(starts[0].value("template", ""), "101");
  EXPECT_FALSE(GameEvents(events, "level_change").empty());
  EXPECT_TRUE(GameEvents(events, "death").empty());
  const std::vector<Json> finish = GameEvents(events, "finish");
  ASSERT_GE(finish.size(), 1u);
  EXPECT_GT(finish[0].value("t", 0.0), starts[0].value("t", 0.0));
}

// Level after level without stopping: 101 is won, its screen pays out, and the bot goes on.
TEST(AutoplayBinary, PlaysLevelAfterLevelThroughTheEndScreens) {
  const char* dir = std::getenv("GS_TEST_BINARY_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  const std::string binary = std::string(dir) + "/gorgostomp";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << binary << " is not built";

  TempDir tmp("gs-autoplay-levels");
  const std::string trace = tmp.file("trace.jsonl");
  const std::string command = Quote(binary) + " --headless --autoplay --seconds 150 --trace " +
                              Quote(trace) + " --data-dir " + Quote(tmp.file("data")) + " >" +
                              Quote(tmp.file("out.txt")) + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::vector<Json> events = ReadTrace(trace);
  const std::vector<Json> ends = GameEvents(events, "level_end");
  ASSERT_GE(ends.size(), 1u) << "no level was won in 150 s";
  EXPECT_EQ(ends[0].value("template", ""), "101");
  EXPECT_EQ(ends[0].value("payout", int64_t{-1}), ends[0].value("reward", int64_t{0}))
      << "by default the bot takes the plain reward";
  const std::vector<Json> starts = GameEvents(events, "level_start");
  ASSERT_GE(starts.size(), 2u) << "the game did not go on to the next level";
  EXPECT_EQ(starts[1].value("template", ""), "102");
}

}  // namespace
