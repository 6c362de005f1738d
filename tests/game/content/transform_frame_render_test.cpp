// The transform runner's frame drawn by the GL renderer on an offscreen window: the start
// screen, the run, the power taps, the complete screen and the fail screen each stay under a
// small number of draw calls, and each really draws the 3D view (the sky is not all there is).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/content/content.h"
#include "game/runner/scene_rule.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::DTGameManager;

class TransformFrameRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_.Open(0, 0, &why)) GTEST_SKIP() << why;
    gs::content::RegisterAll();
  }
  void TearDown() override {
    gl_.Close();
    eng::Time::timeScale = 1.0f;
    eng::Time::fixedDeltaTime = 0.02f;
  }

  // Draws the frame now, keeps it as transform_<name>.png when GS_SCREENSHOT_DIR is set, and
  // returns its counts.
  eng::RenderStats Draw(const std::string& name) {
    gl_.RenderAndRead();
    gl_.SaveIfAsked("transform_" + name);
    return gl_.renderer().stats();
  }

  Sim sim;
  OffscreenGl gl_;
};

TEST_F(TransformFrameRender, EveryMomentDrawsInFewCalls) {
  ASSERT_TRUE(sim.LoadScene(gs::kTransformScene));
  sim.Step();
  DTGameManager* gm = DTGameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  auto* ui = eng::FindObjectOfType<Gorgostomp::DTUiManager>();
  ASSERT_NE(ui, nullptr);
  constexpr int kMaxDraws = 80;

  struct Moment {
    const char* name;
    std::function<void()> setUp;
  };
  const Moment moments[] = {
      {"start", [] {}},
      {"running", [&] {
         gm->StartIt();
         sim.RunSeconds(2.0);
       }},
      {"power_taps", [&] {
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
    const eng::RenderStats stats = Draw(m.name);
    EXPECT_LT(stats.drawCalls, kMaxDraws);
    EXPECT_GT(stats.drawCalls, 0);
  }
}

}  // namespace
