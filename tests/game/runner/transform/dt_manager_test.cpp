// The transform level manager in a mini transform scene: the player model it spawns, the level
// template it picks, its look settings and its fail.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/core/progress.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_level_events.h"
#include "game/ui/shop_catalogue.h"
#include "tests/game/runner/transform/dt_scene.h"

namespace {

using namespace Gorgostomp;
using gs::testing::DTScene;

class DTManagerTest : public ::testing::Test {
 protected:
  // Events, time and fog are static and outlast a scene, so a handler or a fog switch left by one
  // test would reach the next.
  void TearDown() override {
    gs::testing::ResetDTState();
    eng::RenderSettings::fog = false;
  }

  Sim sim;
};

TEST_F(DTManagerTest, ThePlayerIsAlwaysTheFirstPacksModelUnderMainParent) {
  // Whatever the shop has equipped.
  Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager::SetSelectedItemId(1005);
  // The selection above has to come first: the manager spawns the player while this constructor
  // runs, so a later change would prove nothing.
  DTScene scene(sim);
  DTCollsion* body = scene.body();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->gameObject()->name, "DTTestHand(Clone)");
  EXPECT_EQ(body->transform()->parent(), scene.gm()->MainParent.get());
  EXPECT_EQ(body->transform()->localPosition(), eng::Vector3::zero());
  EXPECT_EQ(body->transform()->localScale(), eng::Vector3::one());
  EXPECT_EQ(scene.gm()->cam->player.get(), body->gameObject());
  // Both registered hands carry the "Player" tag, so spawning the second one as well would make
  // this 2.
  EXPECT_EQ(eng::GameObject::FindGameObjectsWithTag("Player").size(), 1u);
  // One form and one variant shown.
  int shown = 0;
  // The test hand starts with all its forms hidden, so whatever is active here was switched on by
  // the game code.
  for (const auto& model : body->EvolveModels) shown += model->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(body->EvolveModels[0]->activeSelf());
  // The body's run direction: its +X is the rig's forward (world +Z).
  EXPECT_NEAR((body->transform()->right() - eng::Vector3::forward()).magnitude(), 0.0f, 1e-4f);
}

TEST_F(DTManagerTest, TheStoredLevelNumberPicksTheIdAndOutOfRangeIsRandom) {
  DTLevelPrefabManager& levels = DTLevelPrefabManager::Instance();
  ASSERT_EQ(levels.levelIdList.size(), 15u);
  EXPECT_EQ(levels.levelIdList.front(), "101");
  EXPECT_EQ(levels.levelIdList.back(), "115");
  struct Case {
    int stored;
    std::string id;  // "" = a random one
  };
  // The stored number is a zero-based index into the fifteen ids: 3 gives "104" and 14 the last
  // one, "115". 15 is the first past the end, and -1 checks the lower side.
  const std::vector<Case> cases = {{0, "101"}, {3, "104"}, {14, "115"}, {15, ""}, {20, ""}, {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    gs::progress::SetCurrentSceneNumber(c.stored);
    if (!c.id.empty()) {
      EXPECT_EQ(levels.GetCurrentLevelId(), c.id);
      continue;
    }
    std::set<std::string> seen;
    // Each draw must be an id from the list, and forty draws must give more than one, so a
    // fallback that returned one fixed id would fail.
    for (int i = 0; i < 40; ++i) seen.insert(levels.GetCurrentLevelId());
    for (const std::string& id : seen)
      EXPECT_NE(std::find(levels.levelIdList.begin(), levels.levelIdList.end(), id),
                levels.levelIdList.end());
    EXPECT_GT(seen.size(), 1u);
  }
}

TEST_F(DTManagerTest, TheTemplateIsTheOneNamedByTheIdElseAnother) {
  // No scene is built in this test, so the templates are registered by hand; the last check finds
  // "DT_101" only through that registration.
  gs::testing::RegisterDTTestTemplates();
  DTLevelPrefabManager& levels = DTLevelPrefabManager::Instance();
  gs::progress::SetCurrentSceneNumber(1);  // "102"
  const eng::Template named{TransformTemplateName("102"), [] { return eng::GameObject::Create(); }};
  const eng::Template other{TransformTemplateName("101"), [] { return eng::GameObject::Create(); }};
  // The wanted template stands second, so taking the first entry of the list would fail here.
  EXPECT_EQ(levels.GetCurrentLevelPrefab({other, named}).name, "DT_102");
  EXPECT_EQ(levels.GetCurrentLevelPrefab({other}).name, "DT_101");  // logged, played instead
  EXPECT_FALSE(levels.GetCurrentLevelPrefab({}));  // "DT_102" is not registered
  gs::progress::SetCurrentSceneNumber(0);
  EXPECT_EQ(levels.GetCurrentLevelPrefab({}).name, "DT_101");  // the registered one
}

TEST_F(DTManagerTest, StartSpawnsTheLevelAndFindsTheBossAndTheFinish) {
  gs::progress::SetCurrentSceneNumber(0);
  // The two stored numbers are kept different to tell them apart: 0 picks the template "DT_101",
  // while 6 must turn up in SavedLevelNo. Both are set before the scene exists because the manager
  // has read them by the time the constructor returns.
  gs::progress::SetCurrentSceneNoText(6);
  DTScene scene(sim);
  DTGameManager* gm = scene.gm();
  ASSERT_TRUE(gm->currentLvlPrefab);
  EXPECT_EQ(gm->currentLevelId(), "DT_101");
  EXPECT_EQ(gm->SavedLevelNo, 6);
  EXPECT_EQ(gm->Boss.get(), scene.boss()->gameObject());
  ASSERT_TRUE(gm->FinishLine);
  EXPECT_EQ(gm->FinishLine->tag, "Finish");
  scene.Start();
  EXPECT_TRUE(gm->StartGame);
  EXPECT_FALSE(scene.hud()->StartUI->activeSelf());
  EXPECT_TRUE(scene.hud()->ProgressBar->activeSelf());
}

TEST_F(DTManagerTest, FogAndCameraSettingsOfALevel) {
  DTScene scene(sim);
  DTGameManager* gm = scene.gm();
  // The 0.3 in blue serves as the marker: the fog colour is set to black before each case, so
  // finding 0.3 afterwards shows that this call wrote it.
  gm->coloDay = eng::Color{0.1f, 0.2f, 0.3f, 1.0f};
  struct Case {
    int fog;
    bool fogBefore;
    bool fogAfter;
  };
  // 0 and above 5 set only the day colour; 5 switches fog off; 1 switches it on.
  const std::vector<Case> cases = {{0, false, false}, {0, true, true}, {7, false, false},
                                   {5, true, false},  {1, false, true}};
  // Fog number 0 is tried with fog off and with fog on, which shows that it leaves the switch as
  // it was rather than forcing one value.
  for (const Case& c : cases) {
    SCOPED_TRACE("fog " + std::to_string(c.fog));
    eng::RenderSettings::fog = c.fogBefore;
    eng::RenderSettings::fogColor = eng::Color{0.0f, 0.0f, 0.0f, 1.0f};
    LevelDetails details;
    details.fogColor = c.fog;
    gm->SetFogColor(details);
    EXPECT_EQ(eng::RenderSettings::fog, c.fogAfter);
    if (c.fog == 0 || c.fog > 5) {
      EXPECT_EQ(eng::RenderSettings::fogColor.b, 0.3f);
    }
  }
  eng::Camera* main = eng::Camera::main();
  ASSERT_NE(main, nullptr);
  LevelDetails two;
  two.cam = 2;
  // The scene puts the camera at (-10, 8, 0), which matches neither preset. Preset 1 runs after
  // preset 2, so it has to write its own position and cannot pass on what was there before.
  // Positions are local to the turned pivot.
  gm->SetCamera(two);
  EXPECT_EQ(main->transform()->localPosition(), (eng::Vector3{-10.0f, 10.0f, -5.0f}));
  EXPECT_FLOAT_EQ(main->fieldOfView, 110.0f);
  LevelDetails one;
  one.cam = 1;
  gm->SetCamera(one);
  EXPECT_EQ(main->transform()->localPosition(), (eng::Vector3{-9.0f, 10.9f, 0.0f}));
}

TEST_F(DTManagerTest, LevelFailSetsTheFlagsAndIsRaisedOnce) {
  DTScene scene(sim);
  int fails = 0;
  // The handler holds a reference to the local counter, so it is removed by its id before the test
  // body ends; TearDown clears the event only after that local is gone.
  const uint64_t id = DTLevelEvents::OnLevelFailEvent.Add([&] { ++fails; });
  scene.gm()->LevelFail();
  scene.gm()->LevelFail();
  DTLevelEvents::OnLevelFailEvent.Remove(id);
  EXPECT_EQ(fails, 1);
  EXPECT_TRUE(scene.gm()->GameOver);
  EXPECT_TRUE(scene.gm()->GameEnd);
  EXPECT_TRUE(scene.gm()->IsGameOver);
}

TEST_F(DTManagerTest, EndMarkerEndsTheRunAndShowsTheCompleteScreen) {
  DTScene scene(sim);
  scene.Place("EndIt", 3.0f);
  scene.Start();
  ASSERT_TRUE(sim.RunUntil([&] { return scene.gm()->IsGameOver; }, 3.0));
  EXPECT_TRUE(scene.gm()->GameEnd);
  // The flags come first and the screen follows within a second, so this line fails if both happen
  // in the same frame.
  EXPECT_FALSE(scene.hud()->CompleteUI->activeSelf());
  ASSERT_TRUE(sim.RunUntil([&] { return scene.hud()->CompleteUI->activeSelf(); }, 1.0));
}

}  // namespace
