// The transform runner's frame drawn by the GL renderer on an offscreen window: the start
// screen, the run, the power taps, the ramming, the complete screen and the fail screen each
// stay under a small number of draw calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/content/content.h"
#include "game/runner/scene_rule.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::DTGameManager;

// Opens an offscreen window, draws the frame, keeps it as transform_<name>.png when
// GS_SCREENSHOT_DIR is set, closes the window and returns the frame's counts. The window is
// open only for the frame drawn (the frames between need no drawing). False when no GL
// context can be made here.
bool DrawMoment(const std::string& name, eng::RenderStats* stats, std::string* why) {
  OffscreenGl gl;
  if (!gl.Open(0, 0, why)) return false;
  gl.RenderAndRead();
  gl.SaveIfAsked("transform_" + name);
  *stats = gl.renderer().stats();
  gl.Close();
  return true;
}

class TransformFrameRender : public ::testing::Test {
 protected:
  void SetUp() override { gs::content::RegisterAll(); }
  void TearDown() override {
    eng::Time::timeScale = 1.0f;
    eng::Time::fixedDeltaTime = 0.02f;
  }

  Sim sim;
};

constexpr int kMaxDraws = 80;

TEST_F(TransformFrameRender, StartPowerTapsCompleteAndFailScreensDrawInFewCalls) {
  ASSERT_TRUE(sim.LoadScene(gs::kTransformScene));
  sim.Step();
  DTGameManager* gm = DTGameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  auto* ui = eng::FindObjectOfType<Gorgostomp::DTUiManager>();
  ASSERT_NE(ui, nullptr);

  struct Moment {
    const char* name;
    std::function<void()> setUp;
  };
  const Moment moments[] = {
      {"start", [] {}},
      {"power_bar", [&] {
         gm->StartIt();
         sim.RunSeconds(1.0);
         ui->TapFastPanel->SetActive(true);
         ui->Timer->SetFillAmount(0.7f);
       }},
      {"complete", [&] {
         ui->TapFastPanel->SetActive(false);
         ui->CompleteUI->SetActive(true);
         sim.RunSeconds(0.5);
       }},
      {"fail", [&] {
         ui->CompleteUI->SetActive(false);
         gm->LevelFail();
         sim.RunSeconds(0.5);
       }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    m.setUp();
    sim.Step(2);
    eng::RenderStats stats;
    std::string why;
    if (!DrawMoment(m.name, &stats, &why)) GTEST_SKIP() << why;
    EXPECT_LT(stats.drawCalls, kMaxDraws);
    EXPECT_GT(stats.drawCalls, 0);
  }
}

// A scripted player wins a level: it steers into the side of each gate pair whose form survives
// the road behind, taps the power bar full at the finish and rams the boss through the walls.
// Each moment of the run draws in few calls, and the run ends on the complete screen. Times are
// on the unscaled clock (the slow motion of the finish does not hold them back).
TEST(TransformRunRender, ScriptedWinsDrawEveryMomentInFewCalls) {
  const std::string left = "[[660,600],[60,600]]";
  const std::string right = "[[60,600],[660,600]]";
  struct Steer {
    double at;
    const std::string* swipe;
  };
  struct Moment {
    const char* name;
    double at;
  };
  struct Run {
    const char* name;
    int levelIndex;
    std::vector<Steer> steers;
    std::vector<Moment> moments;
  };
  const std::vector<Run> runs = {
      // 101: Aqua through the water, Bird over the spikes, Aqua again.
      {"101",
       0,
       {{2.0, &left}, {8.3, &right}},
       {{"run", 3.0},
        {"gate", 4.8},
        {"swim", 6.5},
        {"fly", 13.0},
        {"power_taps", 25.5},
        {"ram", 31.0},
        {"closing_shot", 40.5},
        {"won", 44.0}}},
      // 103: Bird over the spikes and the boost's speed lines, climber up the cliff, Aqua, Rock
      // through the rock wall.
      {"103",
       2,
       {{2.0, &right}, {5.6, &left}, {9.8, &right}, {15.0, &left}},
       {{"speed_lines", 6.5}, {"climb", 8.3}, {"rock_wall", 19.7}, {"won", 44.0}}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    Sim sim;
    gs::content::RegisterAll();
    eng::PlayerPrefs::SetInt("current_scene_number", run.levelIndex);
    std::string script = "{\"t\":1.5,\"tap\":[360,330]}\n";
    for (const Steer& s : run.steers) {
      script += "{\"t\":" + std::to_string(s.at) + ",\"swipe\":" + *s.swipe + ",\"dur\":0.6}\n";
    }
    for (double t = 22.0; t < 28.0; t += 0.12) {
      script += "{\"t\":" + std::to_string(t) + ",\"tap\":[360,800],\"hold\":0.03}\n";
    }
    std::string error;
    ASSERT_TRUE(sim.input().LoadText(script, "run", &error)) << error;
    ASSERT_TRUE(sim.LoadScene(gs::kTransformScene));
    for (const Moment& m : run.moments) {
      SCOPED_TRACE(m.name);
      ASSERT_TRUE(sim.RunUntil([&] { return eng::Time::unscaledTime >= m.at; }, 60.0));
      eng::RenderStats stats;
      std::string why;
      if (!DrawMoment(std::string("run") + run.name + "_" + m.name, &stats, &why)) {
        GTEST_SKIP() << why;
      }
      EXPECT_LT(stats.drawCalls, kMaxDraws);
    }
    auto* ui = eng::FindObjectOfType<Gorgostomp::DTUiManager>();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->CompleteUI->activeInHierarchy());
    ASSERT_TRUE(DTGameManager::Instance);
    // The level played was the one chosen (its id is in the template's name).
    EXPECT_NE(DTGameManager::Instance->currentLevelId().find(run.name), std::string::npos);
    eng::Time::timeScale = 1.0f;
    eng::Time::fixedDeltaTime = 0.02f;
  }
}

}  // namespace
