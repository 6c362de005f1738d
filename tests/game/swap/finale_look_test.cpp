// The swap UI drawn for real (offscreen GL): the start panel, the tap-fast bar and the score
// screen each show their main button or bar where a player looks for it. With
// GS_SCREENSHOT_DIR set the frames are kept as swap_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/swap_finale_build.h"
#include "game/runner/scene_rule.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/gm.h"
#include "game/content/ui_build.h"
#include "game/swap/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"

namespace {

using dino_swap::UI;

class SwapUiLook : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<Sim>();
    std::string why;
    if (!gl_.Open(720, 1280, &why)) GTEST_SKIP() << why;
    eng::SceneManager::Register("SwapUiLook", [] {
      eng::GameObject* cam = eng::GameObject::Create("Main Camera");
      cam->tag = "MainCamera";
      auto* camera = cam->AddComponent<eng::Camera>();
      camera->clearFlags = eng::CameraClearFlags::SolidColor;
      camera->backgroundColor = eng::Color::FromBytes(120, 180, 235);
      eng::GameObject* canvas = eng::GameObject::Create("Canvas");
      eng::RectTransform::Of(canvas);
      canvas->AddComponent<eng::Canvas>();
      gs::content::BuildSwapUi(canvas->transform());
    });
    ASSERT_TRUE(sim_->LoadScene("SwapUiLook"));
    sim_->Step(2);
    ASSERT_NE(UI::Current(), nullptr);
  }
  void TearDown() override {
    gl_.Close();
    sim_.reset();
  }
  // The colour at a canvas point given from the screen's centre (the layout's units).
  eng::Color At(float x, float y) const { return gl_.Px(360.0f + x, 640.0f + y); }
  static bool Greenish(eng::Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }

  std::unique_ptr<Sim> sim_;
  OffscreenGl gl_;
};

TEST_F(SwapUiLook, EachPanelShowsItsButtonOrBar) {
  UI* ui = UI::Current();
  ASSERT_TRUE(gl_.RenderAndRead());
  gl_.SaveIfAsked("swap_start");
  EXPECT_TRUE(Greenish(At(-160.0f, -380.0f))) << "the START button";

  ui->StartUI->SetActive(false);
  ui->TapFastPanel->SetActive(true);
  ui->Timer->SetFillAmount(0.7f);
  sim_->Step();
  ASSERT_TRUE(gl_.RenderAndRead());
  gl_.SaveIfAsked("swap_tapfast");
  const eng::Color filled = At(-150.0f, -360.0f);
  const eng::Color empty = At(220.0f, -360.0f);
  EXPECT_GT(filled.r + filled.g, empty.r + empty.g) << "the bar fills from the left";

  ui->TapFastPanel->SetActive(false);
  ui->IncreasePoints(7);
  ui->CompleteUI->SetActive(true);
  sim_->RunSeconds(3.5);
  ASSERT_TRUE(gl_.RenderAndRead());
  gl_.SaveIfAsked("swap_score");
  EXPECT_TRUE(Greenish(At(-160.0f, -320.0f))) << "the NEXT button";

  ui->CompleteUI->SetActive(false);
  ui->FadeIn->SetActive(true);
  sim_->Step();
  ASSERT_TRUE(gl_.RenderAndRead());
  const eng::Color faded = At(0.0f, 0.0f);
  EXPECT_LT(faded.r + faded.g + faded.b, 0.6f) << "the fade darkens the screen";
}

}  // namespace

namespace {

// The real scene's finale drawn: the charge, the knock-back and the score screen. Kept as
// swap_scene_*.png with GS_SCREENSHOT_DIR; the check is that the score screen covers the world.
TEST(SwapFinaleLook, TheRealSceneDrawsTheChargeTheHitAndTheScoreScreen) {
  Sim sim;
  OffscreenGl gl;
  std::string why;
  if (!gl.Open(720, 1280, &why)) GTEST_SKIP() << why;
  gs::content::RegisterAll();
  ASSERT_TRUE(sim.LoadScene(gs::kSwapScene));
  sim.Step(2);
  ASSERT_TRUE(gl.RenderAndRead());
  gl.SaveIfAsked("swap_scene_start");
  dino_swap::GM* gm = dino_swap::GM::Current();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(sim.ClickButton("StartBtn"));
  sim.Step(2);
  UI::Current()->IncreasePoints(6);
  gm->p->distanceTravelled = std::max(0.0f, gm->level.finishAt - 3.0f);
  ASSERT_TRUE(sim.RunUntil([] { return UI::Current()->TapFastPanel->activeSelf(); }, 5.0));
  for (int i = 0; i < 12; ++i) sim.Tap({360.0f, 640.0f});
  ASSERT_TRUE(gl.RenderAndRead());
  gl.SaveIfAsked("swap_scene_tapping");
  auto* finale = dino_swap::Collsion::Find();
  while (finale->StartTapRoutine) sim.Tap({360.0f, 640.0f});
  ASSERT_TRUE(sim.RunUntil([&] { return finale->shotStarted(); }, 8.0));
  sim.RunSeconds(1.2);
  ASSERT_TRUE(gl.RenderAndRead());
  gl.SaveIfAsked("swap_scene_knockback");
  ASSERT_TRUE(sim.RunUntil([] { return UI::Current()->CompleteUI->activeSelf(); }, 7.0));
  sim.RunSeconds(3.5);
  ASSERT_TRUE(gl.RenderAndRead());
  gl.SaveIfAsked("swap_scene_score");
  const eng::Color next = gl.Px(360.0f - 160.0f, 640.0f - 320.0f);
  EXPECT_TRUE(next.g > next.r + 0.1f && next.g > next.b + 0.1f) << "the NEXT button is up";
}

}  // namespace
