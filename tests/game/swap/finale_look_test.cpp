// The swap UI drawn for real (offscreen GL): the start panel, the tap-fast bar and the score
// screen each show their main button or bar where a player looks for it. With
// GS_SCREENSHOT_DIR set the frames are kept as swap_*.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/swap_finale_build.h"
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
