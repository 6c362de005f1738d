// Which scene follows which: the rule on "current_scene_text", the runner's template wrap, the
// build order, the rule followed end to end through the placeholder scenes, and the level map.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/core/progress.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/scene_rule.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using gs::SceneStep;

TEST(SceneRule, AfterARunnerWinFollowsTheTableForCounts1To15) {
  // The count after the win's increment, and where the game goes next.
  const std::vector<std::pair<int, SceneStep>> table = {
      {1, SceneStep::NextRunnerLevel}, {2, SceneStep::Transform},
      {3, SceneStep::Boss},            {4, SceneStep::NextRunnerLevel},
      {5, SceneStep::Transform},       {6, SceneStep::NextRunnerLevel},
      {7, SceneStep::Boss},            {8, SceneStep::Transform},
      {9, SceneStep::NextRunnerLevel}, {10, SceneStep::NextRunnerLevel},
      {11, SceneStep::Boss},           {12, SceneStep::NextRunnerLevel},
      {13, SceneStep::NextRunnerLevel}, {14, SceneStep::Transform},
      {15, SceneStep::Boss},
  };
  for (const auto& [n, expected] : table) {
    EXPECT_STREQ(gs::StepName(gs::NextSceneAfterRunnerWin(n)), gs::StepName(expected))
        << "n = " << n;
  }
}

TEST(SceneRule, BossWinsOverTransformWhenBothDivide) {
  // k = n + 1 = 12 and 24 are multiples of 3 and 4: the boss fight comes first.
  EXPECT_EQ(gs::NextSceneAfterRunnerWin(11), SceneStep::Boss);
  EXPECT_EQ(gs::NextSceneAfterRunnerWin(23), SceneStep::Boss);
}

TEST(SceneRule, AfterATransformWinOnlyTheBossTestApplies) {
  const std::vector<std::pair<int, SceneStep>> table = {
      {2, SceneStep::Runner}, {3, SceneStep::Boss},    {5, SceneStep::Runner},
      {7, SceneStep::Boss},   {8, SceneStep::Runner},  {14, SceneStep::Runner},
  };
  for (const auto& [n, expected] : table) {
    EXPECT_EQ(gs::NextSceneAfterTransformWin(n), expected) << "n = " << n;
  }
  EXPECT_EQ(gs::NextSceneAfterBossWin(), SceneStep::NextRunnerLevel);
  EXPECT_EQ(gs::NextSceneAfterRunnerLoss(), SceneStep::Runner);
}

TEST(SceneRule, StepsLoadTheirScenes) {
  EXPECT_STREQ(gs::SceneNameOf(SceneStep::NextRunnerLevel), "Gorgostomp");
  EXPECT_STREQ(gs::SceneNameOf(SceneStep::Runner), "Gorgostomp");
  EXPECT_STREQ(gs::SceneNameOf(SceneStep::Transform), "DinoTransform");
  EXPECT_STREQ(gs::SceneNameOf(SceneStep::Boss), "Boss");
}

TEST(SceneRule, RunnerTemplateIndexWrapsTo2) {
  EXPECT_EQ(gs::NextRunnerLevelIndex(0, 20), 1);
  EXPECT_EQ(gs::NextRunnerLevelIndex(18, 20), 19);
  EXPECT_EQ(gs::NextRunnerLevelIndex(19, 20), 2);
  EXPECT_EQ(gs::NextRunnerLevelIndex(25, 20), 2);  // a stored index past the end
}

TEST(SceneRule, TemplateWrapTakesTheCountAndTheWrapValue) {
  struct Case {
    int current, count, wrap, next;
  };
  const std::vector<Case> cases = {
      {0, 3, 0, 1}, {1, 3, 0, 2}, {2, 3, 0, 0},  // the transform's interstitial and unlock exits
      {2, 3, 2, 2}, {0, 1, 2, 2},                // its video exits, and a single template
      {7, 3, 0, 0},                              // a stored index past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gs::progress::NextTemplateIndex(c.current, c.count, c.wrap), c.next)
        << c.current << " of " << c.count << ", wrap " << c.wrap;
  }
}

// The counter steps and the advances write the real preference store.
TEST(SceneRule, CounterStepsAndAdvancesStoreTheKeys) {
  Sim sim;
  namespace progress = gs::progress;
  EXPECT_EQ(progress::CountRunnerWin(), 1);
  EXPECT_EQ(progress::CountTransformWin(), 2);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", -1), 2);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_no_text", -1), 1);
  EXPECT_FALSE(progress::AdvanceRunnerLevel(3, 20));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", -1), 4);
  EXPECT_TRUE(progress::AdvanceRunnerLevel(19, 20));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", -1), 2);
  progress::AdvanceTransformLevel(2, 3, 0);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_number", -1), 0);
}

TEST(SceneBuildOrder, StartsWithTheLoaderAndNamesEverySceneOnce) {
  const auto& order = gs::SceneBuildOrder();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order[0], gs::kLoaderScene);
  EXPECT_EQ(order[1], gs::kRunnerScene);
  const std::set<std::string> unique(order.begin(), order.end());
  EXPECT_EQ(unique.size(), order.size());
  for (const char* name : {"Gorgostomp", "DinoTransform", "Boss", "DTBoss", "Dino_defense",
                           "Swap Dino", "Market", "S Main 1", "S Main 3"}) {
    EXPECT_TRUE(unique.count(name)) << name;
  }
}

// Every scene but the loader as a placeholder: the rule can be walked by pressing Continue.
class PlaceholderFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Trace::Close();
    for (const std::string& name : gs::SceneBuildOrder()) {
      eng::SceneManager::Register(name, [name] { gs::content::BuildPlaceholderScene(name); });
    }
    eng::SceneManager::SetBuildOrder(gs::SceneBuildOrder());
  }
  std::string Active() const { return eng::SceneManager::GetActiveScene().name; }
  void Continue() {
    ASSERT_TRUE(sim.ClickButton("Continue"));
    sim.Step();  // the requested scene loads at the end of the frame
  }
  Sim sim;
};

TEST_F(PlaceholderFlowTest, PlaceholderShowsItsNameAndATraceEvent) {
  TempDir dir("gs-placeholder");
  ASSERT_TRUE(eng::Trace::Open(dir.file("trace.jsonl")));
  ASSERT_TRUE(sim.LoadScene("Dino_defense"));
  sim.Step();
  eng::Trace::Close();
  eng::GameObject* message = sim.Find("Message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetComponent<eng::Text>()->text, "Dino_defense is not built yet");
  const auto events = gs::testing::ReadTrace(dir.file("trace.jsonl")).Game("placeholder_scene");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].value("scene", ""), "Dino_defense");

  // Scenes outside the level loop lead back to the runner.
  Continue();
  EXPECT_EQ(Active(), "Gorgostomp");
}

TEST_F(PlaceholderFlowTest, WinsWalkTheSceneRuleEndToEnd) {
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  sim.Step();
  // Every Continue is a won level (runner or transform) or a finished boss fight.
  struct Visit {
    const char* scene;     // where Continue leads
    int text;              // "current_scene_text" after it
    int runnerTemplate;    // "current_scene" after it
  };
  const std::vector<Visit> visits = {
      {"Gorgostomp", 1, 1},     // n = 1: next runner level
      {"DinoTransform", 2, 1},  // n = 2
      {"Boss", 3, 1},           // transform win: 3 + 1 is a multiple of 4
      {"Gorgostomp", 3, 2},     // the boss fight does not count a level
      {"Gorgostomp", 4, 3},     // n = 4
      {"DinoTransform", 5, 3},  // n = 5
      {"Gorgostomp", 6, 3},     // transform win, 7 is no multiple of 4
      {"Boss", 7, 3},           // n = 7
      {"Gorgostomp", 7, 4},
      {"DinoTransform", 8, 4},  // n = 8
      {"Gorgostomp", 9, 4},
      {"Gorgostomp", 10, 5},    // n = 10
      {"Boss", 11, 5},          // n = 11
  };
  for (size_t i = 0; i < visits.size(); ++i) {
    SCOPED_TRACE(i);
    Continue();
    EXPECT_EQ(Active(), visits[i].scene);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_text", 0), visits[i].text);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene", 0), visits[i].runnerTemplate);
  }
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_no_text", 0), 3);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("current_scene_number", 0), 3);
}

// The five-button map, built by the content builder and drawn from the stored count.
class LevelMapTest : public ::testing::Test {
 protected:
  struct Expect {
    int n;
    int firstLabel;
    int current;
    std::vector<std::pair<int, std::string>> milestones;  // button, sprite name ("UI/" + it)
  };

  eng::GameObject* Child(int button, int child) {
    return map->transform()->GetChild(button)->GetChild(child)->gameObject();
  }

  void Draw(const char* key, int n, bool transformMode) {
    eng::PlayerPrefs::SetInt(key, n);
    map = gs::content::BuildLevelMap(nullptr, transformMode);
  }

  void Check(const Expect& e) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("button " + std::to_string(i));
      eng::GameObject* button = map->transform()->GetChild(i)->gameObject();
      EXPECT_EQ(Child(i, 3)->GetComponent<eng::Text>()->text, std::to_string(e.firstLabel + i));
      EXPECT_EQ(Child(i, 2)->activeSelf(), i < e.current);
      EXPECT_EQ(Child(i, 1)->activeSelf(), i == e.current);
      const float scale = i == e.current  ? 1.8f
                          : i < e.current ? 1.448387f
                                          : 1.0f;
      EXPECT_FLOAT_EQ(button->transform()->localScale().x, scale);
      bool milestone = false;
      for (const auto& [b, sprite] : e.milestones) {
        if (b != i) continue;
        milestone = true;
        auto& icon = Child(i, 5)->GetComponent<eng::Image>()->sprite;
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->name, sprite);
      }
      EXPECT_EQ(Child(i, 5)->activeSelf(), milestone);
      EXPECT_EQ(Child(i, 4)->activeSelf(), milestone);
    }
    auto& select = Child(e.current, 4)->GetComponent<eng::Image>()->sprite;
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->name, "Select");
  }

  Sim sim;
  eng::GameObject* map = nullptr;
};

TEST_F(LevelMapTest, DrawsButtonsMarkersAndMilestonesFromTheCount) {
  const std::vector<Expect> cases = {
      {0, 1, 0, {{2, "4"}}},
      {5, 6, 0, {{0, "6"}, {4, "10"}}},
      {7, 6, 2, {{4, "10"}}},
      {10, 11, 0, {{3, "14"}}},
      {14, 11, 4, {}},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE("n = " + std::to_string(e.n));
    Draw("current_scene_text", e.n, false);
    Check(e);
    eng::Object::Destroy(map);
    sim.Step();
  }
}

TEST_F(LevelMapTest, TransformMapReadsTheTransformCount) {
  eng::PlayerPrefs::SetInt("current_scene_text", 14);
  Draw("current_scene_no_text", 7, true);
  Check({7, 6, 2, {{4, "10"}}});
}

TEST_F(LevelMapTest, RedrawsWhenEnabledAgainButNeverHidesMarkers) {
  Draw("current_scene_text", 3, false);
  eng::PlayerPrefs::SetInt("current_scene_text", 6);
  map->SetActive(false);
  map->SetActive(true);
  // Now n = 6: labels 6..10, button 1 current, and the marks of n = 3 stay shown.
  EXPECT_EQ(Child(0, 3)->GetComponent<eng::Text>()->text, "6");
  EXPECT_TRUE(Child(1, 1)->activeSelf());
  EXPECT_TRUE(Child(3, 1)->activeSelf());  // the old current marker is not hidden
  EXPECT_TRUE(Child(2, 2)->activeSelf());  // completed at n = 3
}

}  // namespace
