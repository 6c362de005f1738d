// The effects as the real scenes use them: gems breathe on the runner track, the start
// screen's PLAY button breathes about a fixed centre and still takes taps, and the transform
// runner's water flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/runner/scene_rule.h"
#include "game/fx/material_glow.h"
#include "game/mysdk/animators.h"
#include "game/mysdk/uv_panners.h"
#include "game/runner/game_manager.h"
#include "game/runner/world/gem.h"
#include "tests/support/runner_level.h"

namespace {

using gs::testing::RunnerSceneTest;

// Adds nothing to RunnerSceneTest; the derived name gives these tests a suite of their own. Each
// test loads the runner scene through the inherited sim, steps it frame by frame and reads the
// effect's output back from the live objects.
class RunnerEffectsTest : public RunnerSceneTest {};

TEST_F(RunnerEffectsTest, GemsOnTheTrackBreatheUntilCollected) {
  // Picked before the load, so that the scene is built from a level that has gems.
  gs::testing::RunnerTestLevel().shippedId = "105";
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  std::vector<MaterialGlow*> glows = eng::FindObjectsOfType<MaterialGlow>();
  ASSERT_FALSE(glows.empty()) << "level 105 has gems";
  eng::GameObject* gem = glows.front()->lightMaterial.get();
  ASSERT_NE(gem, nullptr);
  EXPECT_NE(gem->GetComponent<Gorgostomp::Gem>(), nullptr);
  auto material = gem->GetComponent<eng::MeshRenderer>()->material();
  EXPECT_TRUE(material->emissionEnabled());
  // Both start outside the expected range of 0 to about 1.486, so the first sample replaces them.
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < 200; ++i) {  // over three seconds: one whole breath of the "2357" pattern
    sim.Step();
    // Blue is the strongest channel of this pattern's colour; its red is 0 at each step and would
    // show nothing.
    lo = std::min(lo, material->emissionColor.b);
    hi = std::max(hi, material->emissionColor.b);
  }
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_NEAR(hi, 8 * 0.1857496f, 1e-4f) << "up to the top step";

  // A hidden gem (its track part switched off) stops glowing where it was.
  gem->SetActive(false);
  const eng::Color held = material->emissionColor;
  sim.RunSeconds(1.0);
  EXPECT_EQ(material->emissionColor, held);
}

TEST_F(RunnerEffectsTest, PlayButtonBreathesAboutItsCentreAndStillStartsTheRun) {
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  eng::GameObject* play = sim.Find("btnPlay");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(play->GetComponent<MySDK::Scaler>(), nullptr);
  auto* rect = play->GetComponent<eng::RectTransform>();
  // Taken at rest, before the first frame. Scaling about a point other than the middle would move
  // the centre away from this value.
  const eng::Vector2 centre = rect->GetWorldRect().center();
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < 120; ++i) {
    sim.Step();
    lo = std::min(lo, play->transform()->localScale().x);
    hi = std::max(hi, play->transform()->localScale().x);
    EXPECT_NEAR((rect->GetWorldRect().center() - centre).magnitude(), 0.0f, 0.5f);
  }
  EXPECT_LT(lo, 1.01f);
  EXPECT_GT(hi, 1.04f);
  EXPECT_LE(hi, 1.0501f) << "subtle";
  ASSERT_TRUE(sim.ClickButton("btnPlay"));
  EXPECT_TRUE(Gorgostomp::GameManager::Instance->StartGame);
}

class TransformEffectsTest : public ::testing::Test {
 protected:
  // Registration comes before LoadScene, which asks for the scene by its constant.
  void SetUp() override { gs::content::RegisterAll(); }
  Sim sim;
};

TEST_F(TransformEffectsTest, WaterFlowsAlongTheRoad) {
  ASSERT_TRUE(sim.LoadScene(gs::kTransformScene));
  sim.Step();
  std::vector<MySDK::UVPannerPerformance*> panners =
      eng::FindObjectsOfType<MySDK::UVPannerPerformance>();
  ASSERT_FALSE(panners.empty()) << "the first transform level has water";
  MySDK::UVPannerPerformance* water = panners.front();
  EXPECT_EQ(water->gameObject()->name, "Surface");
  ASSERT_TRUE(water->Material && water->Material->mainTexture);
  // A copy of the offset, so the panning that follows can't change it.
  const eng::Vector2 before = water->Material->mainTextureOffset;
  sim.RunSeconds(1.0);
  const eng::Vector2 after = water->Material->mainTextureOffset;
  EXPECT_NEAR(after.y - before.y, -0.6f, 0.05f);
  EXPECT_FLOAT_EQ(after.x, before.x);
  // Compares the first and last panner, so the level must have at least two water surfaces; with
  // one, both sides would be the same material.
  EXPECT_NE(water->Material, panners.back()->Material) << "each surface has its own copy";
}

}  // namespace
