// The end of a transform run in a mini transform scene: the finish's slow motion and power
// taps, the tap power's wall limit, the boss grab, the walls and the finishing routine, and the
// speed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "tests/game/runner/transform/dt_scene.h"

namespace {

using namespace Gorgostomp;
using gs::testing::DTScene;
using gs::testing::DTSceneOptions;

constexpr float kFinishZ = 3.0f;

bool Triggered(const eng::Animator* anim, const std::string& name) {
  for (const eng::AnimatorCall& call : anim->history())
    if (call.kind == eng::AnimatorCallKind::Trigger && call.name == name) return true;
  return false;
}

class DTFinishTest : public ::testing::Test {
 protected:
  void TearDown() override { gs::testing::ResetDTState(); }

  Sim sim;
};

TEST_F(DTFinishTest, FinishSlowsTimeAndSpaceFillsTheBarThatDrainsInRealTime) {
  DTScene scene(sim, DTSceneOptions{.finishZ = kFinishZ});
  scene.Start();
  DTCollsion* body = scene.body();
  ASSERT_TRUE(sim.RunUntil([&] { return body->StartTapRoutine; }, 3.0));
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.2f);
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.2f * 0.02f);
  DTUiManager* hud = scene.hud();
  EXPECT_TRUE(hud->TapFastPanel->activeSelf());
  EXPECT_FALSE(hud->ProgressBar->activeSelf());
  EXPECT_TRUE(body->_rb->isKinematic);
  EXPECT_FALSE(scene.rig()->GetComponent<DTController>()->enabled());

  // Held Space adds a tap every frame while the bar is below 1.
  sim.input().KeyDownNow(eng::KeyCode::Space);
  int frames = 0;
  ASSERT_TRUE(sim.RunUntil([&] { ++frames; return hud->timerInitvalue >= 1.0f; }, 1.0));
  EXPECT_LE(frames, 12);  // 0.1 per frame less the drain: full in about eleven frames
  sim.input().KeyUpNow(eng::KeyCode::Space);
  sim.Step();
  // Released: it drains by 0.5 per real second although the game runs at a fifth of the speed.
  const float start = hud->timerInitvalue;
  const float realStart = eng::Time::unscaledTime;
  sim.Step(30);
  const float realSeconds = eng::Time::unscaledTime - realStart;
  EXPECT_NEAR(hud->timerInitvalue, start - 0.5f * realSeconds, 1e-4f);
  EXPECT_NEAR(hud->Timer->fillAmount(), hud->timerInitvalue, 1e-4f);
  EXPECT_NEAR(realSeconds, 0.5f, 1e-3f);
}

TEST_F(DTFinishTest, TapPowerSetsTheWallLimitExceptAtExactlyHalf) {
  DTScene scene(sim);
  struct Case {
    float fill;
    int countLimit;
  };
  const std::vector<Case> cases = {{0.0f, 7},  {0.49f, 7},  {0.5f, 12}, {0.51f, 10},
                                   {0.89f, 10}, {0.9f, 17}, {1.0f, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE("fill " + std::to_string(c.fill));
    scene.boss()->countLimit = DTBoss::kDefaultCountLimit;
    scene.hud()->Timer->SetFillAmount(c.fill);
    scene.body()->CheckTapPower();
    EXPECT_EQ(scene.boss()->countLimit, c.countLimit);
    EXPECT_EQ(DTCollsion::CountLimitFor(c.fill, 3), c.fill == 0.5f ? 3 : c.countLimit);
  }
}

TEST_F(DTFinishTest, ReachingTheBossGrabsItAtNormalSpeed) {
  DTScene scene(sim, DTSceneOptions{.finishZ = kFinishZ});
  scene.Start();
  DTCollsion* body = scene.body();
  DTBoss* boss = scene.boss();
  ASSERT_TRUE(sim.RunUntil([&] { return boss->transform()->parent() == body->transform(); }, 20.0));
  EXPECT_FALSE(body->StartTapRoutine);
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 1.0f);
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.02f);
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, scene.rig()->_eolBoostSpeed);
  EXPECT_FALSE(scene.hud()->TapFastPanel->activeSelf());
  EXPECT_EQ(boss->countLimit, 7);  // nobody tapped
  EXPECT_TRUE(Triggered(boss->Anim.get(), "Hit"));
  EXPECT_NEAR((boss->transform()->localPosition() - DTCollsion::kBossGrabPosition).magnitude(), 0.0f,
              1e-4f);
  // The carried boss leads: ahead of the player along the run.
  EXPECT_GT(boss->transform()->position().z, body->transform()->position().z + 2.0f);
}

TEST_F(DTFinishTest, AWallPastTheLimitBeforeTheBossIsDroppedFinishesItAgain) {
  DTScene scene(sim, DTSceneOptions{.finishZ = kFinishZ});
  DTStorageManager::Instance()->RewardValue = 10;
  // Eight walls 0.4 m apart: at the carry speed all eight are met within 0.5 s.
  std::vector<eng::GameObject*> walls;
  for (int i = 0; i < 8; ++i)
    walls.push_back(scene.PlaceWall(kFinishZ + DTScene::kBossZ + 5.0f + 0.4f * static_cast<float>(i)));
  scene.Start();
  DTBoss* boss = scene.boss();
  ASSERT_TRUE(sim.RunUntil([&] { return boss->count >= 8; }, 20.0));
  EXPECT_EQ(boss->countLimit, 7);
  EXPECT_EQ(boss->finishes(), 2);  // the seventh wall and the eighth
  for (eng::GameObject* wall : walls)
    EXPECT_FALSE(wall->transform()->GetChild(0)->gameObject()->activeSelf());  // broken
  ASSERT_TRUE(sim.RunUntil([&] { return scene.hud()->CompleteUI->activeSelf(); }, 6.0));
  EXPECT_EQ(DTStorageManager::Instance()->RewardValue, 10 * 4 * 4);
  EXPECT_EQ(boss->transform()->parent(), nullptr);  // dropped
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, 0.0f);
  EXPECT_FALSE(scene.hud()->FightUi->activeSelf());
}

TEST_F(DTFinishTest, SpeedLinesShowFromTheFirstBoostOnAndStay) {
  DTScene scene(sim);
  scene.Place("Boost", 3.0f);
  scene.Place("Boost", 12.0f);
  scene.Start();
  EXPECT_FALSE(scene.wrapFx()->activeSelf());
  ASSERT_TRUE(scene.RunTo(2.0f));
  EXPECT_FALSE(scene.wrapFx()->activeSelf());
  ASSERT_TRUE(scene.RunTo(4.0f));
  EXPECT_TRUE(scene.wrapFx()->activeSelf());
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, scene.rig()->_boostSpeed);
  ASSERT_TRUE(scene.RunTo(14.0f));
  sim.RunSeconds(1.0);
  EXPECT_TRUE(scene.wrapFx()->activeSelf());
}

}  // namespace
