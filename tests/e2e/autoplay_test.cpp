// The autoplay bot: its lane choice, the real runner scene steered by it through the shipped
// steering, and the game binary paying out level after level through the end screens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "game/content/content.h"
#include "game/content/levels.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/runner_bot.h"
#include "game/runner/scene_rule.h"
#include "game/services/user_stats.h"
#include "tests/support/game_binary.h"
#include "tests/support/sim.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::BotThing;
using Gorgostomp::RunnerSkill;
using gs::testing::Json;

BotThing Thing(float ahead, float offset, float halfWidth, float value) {
  return {.at = 100.0f + ahead,
          .ahead = ahead,
          .offset = offset,
          .halfWidth = halfWidth,
          .value = value};
}

TEST(AutoplayChoice, PicksTheLaneThatScoresBestAhead) {
  struct Case {
    const char* name;
    std::vector<BotThing> things;
    float current;
    float expectLo;
    float expectHi;
  };
  const std::vector<Case> cases = {
      {"nothing ahead: stay", {}, 0.7f, 0.7f, 0.7f},
      {"food on the left lane: its middle", {Thing(5.0f, -1.5f, 0.3f, 1.0f)}, 0.0f, -1.6f, -1.4f},
      {"a trap in the middle: step aside", {Thing(4.0f, 0.0f, 0.6f, -3.0f)}, 0.0f, -1.9f, 1.9f},
      {"good gate beside a bad gate",
       {Thing(6.0f, -1.5f, 1.4f, -3.0f), Thing(6.0f, 1.5f, 1.4f, 3.0f)},
       -1.5f,
       0.5f,
       1.9f},
      {"a killer wall outweighs the food behind it",
       {Thing(3.0f, 1.0f, 1.5f, -10.0f), Thing(8.0f, 1.0f, 0.3f, 1.0f)},
       1.0f,
       -1.9f,
       -0.85f},
      {"a killer wall beside the player still counts",
       {Thing(-1.0f, -1.5f, 1.5f, -10.0f)},
       -0.2f,
       0.8f,
       1.9f},
      {"beyond the look-ahead counts for nothing",
       {Thing(40.0f, 1.5f, 0.3f, 1.0f)},
       0.0f,
       0.0f,
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float pick = RunnerSkill::ChooseOffset(c.things, c.current, 1.9f, 20.0f);
    EXPECT_GE(pick, c.expectLo - 1e-4f);
    EXPECT_LE(pick, c.expectHi + 1e-4f);
    for (const BotThing& t : c.things) {
      if (t.value < 0.0f && t.ahead <= 20.0f) {
        EXPECT_GT(std::abs(pick - t.offset), t.halfWidth) << "drives into something bad";
      }
    }
  }
}

// The real runner scene as shipped, played by the bot through the input system only.
class AutoplayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    gs::content::RegisterAll();
  }
  void TearDown() override { eng::Settings::Clear(); }
};

// Level 101 puts two rows of food on the left lane: only the shipped steering reaches them.
TEST_F(AutoplayScene, TheBotStartsTheRunAndSteersToTheFoodOnTheSide) {
  Sim sim;
  eng::PlayerPrefs::SetInt("current_scene", 0);
  ASSERT_TRUE(sim.LoadScene(gs::kRunnerScene));
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  auto* controller = eng::FindObjectOfType<Gorgostomp::Controller>();
  ASSERT_NE(controller, nullptr) << "the runner scene has no steering";
  eng::Ref<Gorgostomp::Controller> steering(controller);

  gs::app::AutoplaySettings settings;
  settings.skill = 1.0f;
  ASSERT_TRUE(gs::app::AutoplayBot::Attach(settings));
  sim.Step();
  ASSERT_TRUE(sim.RunUntil([&] { return gm->StartGame; }, 10.0)) << "the bot did not press play";
  const bool finished = sim.RunUntil(
      [&] { return gm->IsFightScene || !steering || !steering->isActiveAndEnabled(); }, 90.0);
  EXPECT_TRUE(finished);
  // Centre food and gates alone give 17; the two side rows add up to 9 more.
  EXPECT_GE(gm->Level, 22);
}

// What the runner shows the bot on the first level with killer walls, gun gates and good
// gates: what its level file places (with the worth on the gates' labels), each on its lane;
// a wall shot down (its trigger off) is gone.
TEST_F(AutoplayScene, TheRunnerShowsTheBotWhatLiesAhead) {
  using gs::content::ObjectKind;
  gs::content::LevelFile file;
  int index = -1;
  for (int i = 0; i < 20 && index < 0; ++i) {
    std::string error;
    ASSERT_TRUE(gs::content::LoadLevelFile(std::to_string(101 + i), file, &error)) << error;
    bool wall = false, gun = false, good = false;
    for (const gs::content::LevelObject& o : file.objects) {
      wall = wall || o.kind == ObjectKind::KillerWall;
      gun = gun || o.kind == ObjectKind::GunGate;
      good = good || o.kind == ObjectKind::GateGood;
    }
    if (wall && gun && good) index = i;
  }
  ASSERT_GE(index, 0) << "no shipped level has killer walls, gun gates and good gates";
  Sim sim;
  eng::PlayerPrefs::SetInt("current_scene", index);
  ASSERT_TRUE(sim.LoadScene(gs::kRunnerScene));
  sim.Step();
  const Gorgostomp::RunnerBotView view = Gorgostomp::RunnerBotView::Now();
  EXPECT_TRUE(view.present);
  EXPECT_TRUE(view.startShown);
  EXPECT_FALSE(view.running);
  EXPECT_FLOAT_EQ(view.range, 2.0f);

  const std::vector<BotThing> things = Gorgostomp::LookAhead(1000.0f);
  struct Case {
    ObjectKind kind;
    float value;
  };
  const Case cases[] = {
      {ObjectKind::KillerWall, -10.0f},
      {ObjectKind::GunGate, 2.0f},
      {ObjectKind::GateGood, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(gs::content::KindName(c.kind)));
    std::vector<float> placed;  // the file's offsets of that kind, by distance
    for (const gs::content::LevelObject& o : file.objects) {
      if (o.kind == c.kind) placed.push_back(o.offset);
    }
    std::vector<float> seen;
    for (const BotThing& t : things) {
      if (t.value == c.value) seen.push_back(t.offset);
    }
    ASSERT_EQ(seen.size(), placed.size());
    ASSERT_FALSE(seen.empty());
    // One side of the steering frame is the file's right: the same sign for every object.
    const float sign = seen[0] * placed[0] < 0.0f ? -1.0f : 1.0f;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], sign * placed[i], 0.05f);
  }

  auto walls = [] {
    int n = 0;
    for (const BotThing& t : Gorgostomp::LookAhead(1000.0f)) n += t.value == -10.0f ? 1 : 0;
    return n;
  };
  const int before = walls();
  eng::GameObject* wall = eng::GameObject::Find("KillerWall");
  ASSERT_NE(wall, nullptr);
  wall->GetComponent<eng::Collider>()->SetEnabled(false);
  EXPECT_EQ(walls(), before - 1) << "a shot-down wall still counts";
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

// The game binary playing level after level through the level-complete screen. Every
// level_end must agree with what the trace says happened in its level: the template that was
// started, the coins the boss smash left (boss_defeated), the payout of the path the bot took
// on the screen, and the next scene by the scene rule on the count the screen stored, which is
// then the scene that loads.
struct PayoutCase {
  const char* name;
  int startIndex;  // "current_scene" of the install
  bool watchAds;   // the bot taps the watch-ad offer (aiming at spinZone) instead of next
  int spinZone;
};

class AutoplayBinary : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(AutoplayBinary, EveryLevelEndAgreesWithItsLevel) {
  const PayoutCase& c = GetParam();
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the game binary is not built (run through ctest)";
  GameRun run(binary);
  if (c.startIndex) {
    ASSERT_TRUE(run.SetPref("current_scene", std::to_string(c.startIndex)));
  }
  const gs::testing::Trace trace =
      run.Play(200, {{"autoplay.skill", "1"},
                     {"autoplay.watch_ads", c.watchAds ? "true" : "false"},
                     {"autoplay.spin_zone", std::to_string(c.spinZone)}});
  ASSERT_EQ(run.exitCode(), 0) << run.output();
  ASSERT_EQ(trace.bad, 0);

  std::string started;
  int bossReward = -1;
  int count = -1;  // the last "current_scene_text" stored
  int ends = 0;
  int paidSomething = 0;
  for (size_t i = 0; i < trace.lines.size(); ++i) {
    const Json& j = trace.lines[i];
    const std::string kind = j.value("kind", "");
    const std::string name = j.value("name", "");
    if (kind == "pref" && j.value("key", "") == "current_scene_text") count = j.value("value", -1);
    if (kind != "game") continue;
    if (name == "level_start") {
      started = j.value("template", "");
      bossReward = -1;
    } else if (name == "boss_defeated") {
      bossReward = j.value("reward", -1);
    } else if (name == "level_end") {
      SCOPED_TRACE(j.dump());
      ++ends;
      const int reward = j.value("reward", -1);
      EXPECT_EQ(j.value("template", ""), started);
      EXPECT_EQ(reward, bossReward) << "the reward is not what the boss smash left";
      const int multiplier = j.value("multiplier", -1);
      const int payout = j.value("payout", -1);
      // The transform runner's next button leads through its unlock panel, whose way on pays
      // the reward once more.
      const bool transform = j.value("template", "").rfind("DT_", 0) == 0;
      if (!c.watchAds) {
        EXPECT_EQ(multiplier, 1);
        EXPECT_EQ(payout, transform ? 2 * reward : reward)
            << "the next button pays the reward once (twice through the transform's unlock panel)";
      } else if (multiplier == 1) {
        EXPECT_EQ(payout, 2 * reward) << "a video not earned pays the reward twice";
      } else {
        EXPECT_EQ(multiplier, c.spinZone) << "the tap was aimed at another zone";
        EXPECT_EQ(payout, reward + multiplier * reward) << "an earned video";
      }
      if (reward > 0) ++paidSomething;
      ASSERT_GE(count, 1) << "no level count was stored before the level end";
      const gs::SceneStep step = gs::NextSceneAfterRunnerWin(count);
      EXPECT_EQ(j.value("next", ""), gs::StepName(step));
      std::string loaded;
      for (size_t k = i + 1; k < trace.lines.size() && loaded.empty(); ++k) {
        if (trace.lines[k].value("kind", "") == "scene") loaded = trace.lines[k].value("name", "");
      }
      EXPECT_EQ(loaded, gs::SceneNameOf(step)) << "the scene after the level end";
    }
  }
  EXPECT_GE(ends, 2) << "fewer than two levels were won in 200 s:\n"
                     << Story(trace, 0, trace.lines.size());
  EXPECT_GE(paidSomething, 1) << "no level paid anything: the payouts were not checked";
}

INSTANTIATE_TEST_SUITE_P(Paths, AutoplayBinary,
                         ::testing::Values(PayoutCase{"next_from_a_fresh_install", 0, false, 5},
                                           PayoutCase{"watch_ads_aiming_at_x3", 1, true, 3}),
                         [](const ::testing::TestParamInfo<PayoutCase>& info) {
                           return info.param.name;
                         });

}  // namespace
