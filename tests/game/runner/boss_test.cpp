// The boss at the end of the runner track: its fire breath, its death in slow motion with the
// knock-away shot, the carry-the-boss walls, the closing shot, the "EndIt" marker and the
// fight health bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/level_info.h"
#include "game/content/runner_scene.h"
#include "game/runner/boss.h"
#include "game/runner/camera_controller.h"
#include "game/runner/collsion.h"
#include "game/runner/end_of_run.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/level_details.h"
#include "game/runner/path_follower.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_health_bar.h"
#include "game/runner/world/staging.h"
#include "game/runner/world/wall.h"
#include "game/ui/fight_manager.h"
#include "game/ui/health_bar.h"
#include "game/ui/shop_catalogue.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::Boss;
using Gorgostomp::Collsion;
using Gorgostomp::GameManager;
using Gorgostomp::HelasthBar;
using Gorgostomp::StorageManager;
using Gorgostomp::UiManager;

// Counts by walking the animator's recorded calls, so a state that was played and has since ended
// still counts. Triggers such as "Hit" are a different kind of call and are left out.
int CountPlays(const eng::Animator* anim, const std::string& state) {
  int n = 0;
  for (const eng::AnimatorCall& call : anim->history()) {
    if (call.kind == eng::AnimatorCallKind::Play && call.name == state) ++n;
  }
  return n;
}

// Drives the real runner scene through raw pointers that Load collects. A test calls Load first,
// changes flags or objects in the scene, then steps the simulation and reads the result from the
// animator history, the coin store, the health bar and the level-end count.
class BossTest : public gs::testing::RunnerSceneTest {
 protected:
  // The level-end event is static and its listener captures this fixture, so the listener has to
  // go before the fixture does; left behind, a later level end would write into a dead object.
  void TearDown() override {
    if (levelEndListener_) GameManager::OnLevelEndEvent.Remove(levelEndListener_);
    RunnerSceneTest::TearDown();
  }

  // The carry flag is set on the test level before the scene loads, because the load builds the
  // scene from that level. Load may be called again within one test: it fetches every pointer anew
  // and starts the level-end count from zero.
  void Load(bool carryBoss = false) {
    gs::testing::RunnerTestLevel().carryBoss = carryBoss;
    ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->Boss);
    boss = gm->Boss->GetComponent<Boss>();
    ASSERT_NE(boss, nullptr);
    anim = boss->GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    hud = UiManager::Instance();
    ASSERT_NE(hud, nullptr);
    playerBar = hud->PlayerHealthBar->GetComponent<HelasthBar>();
    ASSERT_NE(playerBar, nullptr);
    store = StorageManager::Instance();
    ASSERT_NE(store, nullptr);
    levelEnds = 0;
    // A second Load in the same test must drop the earlier listener first; with two of them, one
    // level end would count as two.
    if (levelEndListener_) GameManager::OnLevelEndEvent.Remove(levelEndListener_);
    levelEndListener_ = GameManager::OnLevelEndEvent.Add([this] { ++levelEnds; });
  }

  // The finish trigger 3 m ahead of the player's body; the body turns it off when it passes.
  static eng::BoxCollider* PlaceFinishAhead(const Collsion* body) {
    // The position is taken from the body at the time of the call. The box is 0.5 m deep around a
    // point 3 m ahead, so its near face lies 2.75 m away. Callers keep the returned collider to
    // see when it is switched off.
    eng::GameObject* finish = eng::GameObject::Create("Finish_obj");
    finish->tag = "Finish";
    finish->transform()->SetPosition(body->transform()->position() + eng::Vector3{0, 0.5f, 3.0f});
    auto* box = finish->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = {4.0f, 2.0f, 0.5f};
    return box;
  }

  // A breakable end wall overlapping the boss's trigger.
  eng::GameObject* PlaceWall(const std::string& name) {
    // Needs a loaded boss, since the wall is placed around the boss's current position, 1 m up.
    // The boss therefore touches it without having to move.
    eng::GameObject* go = eng::GameObject::Create(name);
    go->tag = "Wall";
    go->transform()->SetPosition(boss->transform()->position() + eng::Vector3{0.0f, 1.0f, 0.0f});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->size = {4.0f, 2.0f, 0.5f};
    // Child 0 stands for the unbroken wall: the tests look at whether it is still active to tell
    // if the wall broke.
    eng::GameObject::Create("Whole", go->transform());
    go->AddComponent<Gorgostomp::Wall>();
    return go;
  }

  // Borrowed from the loaded scene, never owned here. They hold only until the next Load, which
  // replaces them all.
  GameManager* gm = nullptr;
  Boss* boss = nullptr;
  eng::Animator* anim = nullptr;
  UiManager* hud = nullptr;
  HelasthBar* playerBar = nullptr;
  StorageManager* store = nullptr;
  // Level ends seen since the last Load; most tests want exactly one, so a repeated ending shows
  // up as 2.
  int levelEnds = 0;

 private:
  // The handle needed to remove the listener; 0 means that none is registered.
  uint64_t levelEndListener_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Fire breath.

TEST_F(BossTest, FireBreathPlaysAndHurtsWithOrWithoutALaser) {
  // Both passes expect the same plays and the same damage, which shows that the laser is only an
  // addition to the breath and not what hurts the player.
  for (const bool withLaser : {false, true}) {
    SCOPED_TRACE(withLaser ? "with a laser" : "without a laser");
    Load();
    eng::Ref<eng::GameObject> laser;
    if (withLaser) {
      laser = eng::GameObject::Create("Laser", boss->transform());
      // Starts inactive so that its switching on can be observed.
      laser->SetActive(false);
      boss->Laser = laser;
    } else {
      boss->Laser = nullptr;
    }
    ASSERT_FLOAT_EQ(playerBar->Current, 100.0f);
    // Nothing before the fight.
    sim.RunSeconds(4.5);
    // The 4.5 s wait is longer than the 4 s delay, so a timer that ran from the scene load instead
    // of from the fight would already have played the breath.
    EXPECT_EQ(CountPlays(anim, "Fire"), 0);
    gm->IsFightScene = true;
    const double fightStart = eng::Time::time;
    ASSERT_TRUE(sim.RunUntil([&] { return CountPlays(anim, "Fire") == 1; }, 4.5));
    const double fired = eng::Time::time;
    EXPECT_NEAR(fired - fightStart, 4.0, 0.05) << "the timer starts with the fight";
    // The damage comes 0.5 s after the animation starts and takes 20 of the 100 points.
    ASSERT_TRUE(sim.RunUntil([&] { return playerBar->Current < 100.0f; }, 1.0));
    EXPECT_NEAR(eng::Time::time - fired, 0.5, 0.05);
    EXPECT_FLOAT_EQ(playerBar->Current, 80.0f);
    if (withLaser) {
      // At the moment of the damage the laser is still off. It shows from 1 s to 3 s after the
      // start of the breath.
      EXPECT_FALSE(laser->activeSelf());
      ASSERT_TRUE(sim.RunUntil([&] { return laser->activeSelf(); }, 1.0));
      EXPECT_NEAR(eng::Time::time - fired, 1.0, 0.05);
      ASSERT_TRUE(sim.RunUntil([&] { return !laser->activeSelf(); }, 3.0));
      EXPECT_NEAR(eng::Time::time - fired, 3.0, 0.05);
    }
    // Five strikes empty the bar; nothing else follows from it.
    sim.RunSeconds(16.5);
    // At one breath every 4 s the plays fall at 4, 8, 12, 16 and 20 s, the last one hurting at
    // 20.5 s. The pass without a laser has reached about 4.5 + 16.5 = 21 s here and the one with a
    // laser about 7 + 16.5 = 23.5 s, both before a sixth breath at 24 s.
    EXPECT_EQ(CountPlays(anim, "Fire"), 5);
    EXPECT_FLOAT_EQ(playerBar->Current, 0.0f);
    // An empty player bar alone does not end the game.
    EXPECT_FALSE(gm->GameOver);
  }
}

TEST_F(BossTest, NoFireBreathOnceTheFightIsOverOrTheBossIsCarried) {
  struct Case {
    const char* name;
    bool gameOver;
    bool canAttack;
  };
  const std::vector<Case> cases = {
      {"game over", true, true},
      {"carried (no attacks from the finish on)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that forbids attacks is the one that runs on a carry level, hence the negation.
    Load(/*carryBoss=*/!c.canAttack);
    // The fight flag is raised in both cases, so only the flag under test can hold the breath
    // back.
    gm->IsFightScene = true;
    gm->GameOver = c.gameOver;
    boss->CanAttack = c.canAttack;
    // Nine seconds would hold two breaths, at 4 s and 8 s.
    sim.RunSeconds(9.0);
    EXPECT_EQ(CountPlays(anim, "Fire"), 0);
    EXPECT_FLOAT_EQ(playerBar->Current, 100.0f);
  }
}

TEST_F(BossTest, TheFinishOfACarryLevelStopsTheFireBreath) {
  Load(/*carryBoss=*/true);
  // Checked before the run, so that the false seen later can only come from passing the finish.
  ASSERT_TRUE(boss->CanAttack);
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  gm->StartIt();
  eng::BoxCollider* box = PlaceFinishAhead(body);
  // The collider going off is the sign that the body has gone through the finish.
  ASSERT_TRUE(sim.RunUntil([&] { return !box->enabled(); }, 5.0));
  EXPECT_FALSE(boss->CanAttack);
  gm->IsFightScene = true;  // even if a fight flag were raised
  // Longer than the 4 s a breath needs after the fight flag goes up.
  sim.RunSeconds(5.0);
  EXPECT_EQ(CountPlays(anim, "Fire"), 0);
}

// ---------------------------------------------------------------------------------------------
// Death in the tap fight.

TEST_F(BossTest, DeathRunsSlowMotionThenRestoresTimeScaleAndFixedStep) {
  Load();
  gm->IsFightScene = true;
  // Death is called directly here, so the test raises both flags itself to match the state at the
  // end of a won fight.
  gm->GameOver = true;
  boss->Death();
  EXPECT_TRUE(boss->isDead);
  EXPECT_FALSE(boss->CanAttack);
  ASSERT_TRUE(boss->c);
  EXPECT_FALSE(boss->c->enabled());
  const double died = eng::Time::time;
  ASSERT_TRUE(sim.RunUntil([] { return eng::Time::timeScale < 1.0f; }, 1.0));
  EXPECT_NEAR(eng::Time::time - died, 0.1, 0.03);
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.2f);
  // The fixed step shrinks with the time scale, from 0.02 to 0.004, so physics keeps its number of
  // steps per frame and the slow motion stays smooth.
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.2f * 0.02f);
  const double slowed = eng::Time::time;
  ASSERT_TRUE(sim.RunUntil([] { return eng::Time::timeScale == 1.0f; }, 3.0));
  // At a scale of 0.2 these 0.25 s of game time last 1.25 s of unscaled time.
  EXPECT_NEAR(eng::Time::time - slowed, 0.25, 0.02) << "0.25 s of game time";
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.02f);
}

TEST_F(BossTest, TheKnockAwayShotMultipliesTheCoinsHeldThenEndsTheLevel) {
  TempDir dir("gs-boss-trace");
  const std::string path = dir.path() + "/trace.jsonl";
  // Opened before the load so that the trace covers the whole run.
  ASSERT_TRUE(eng::Trace::Open(path));
  Load();
  // Fetched before the second camera with the same tag exists, so there is no doubt which camera
  // this is.
  eng::Camera* mainCam = eng::Camera::main();
  ASSERT_NE(mainCam, nullptr);
  eng::GameObject* bossCamObject = eng::GameObject::Create("BossCam");
  bossCamObject->tag = "MainCamera";
  auto* bossCam = bossCamObject->AddComponent<eng::Camera>();
  // Off until the death, so that finding it active afterwards proves that the death switched it
  // on.
  bossCamObject->SetActive(false);
  boss->BossCam = bossCam;
  boss->bossType = 0;
  store->RewardValue = 7;
  gm->IsFightScene = true;
  gm->GameOver = true;
  boss->Death();
  // One frame is enough: the camera swap and the "Hit" trigger are not delayed, unlike the slow
  // motion, which begins 0.1 s later.
  sim.Step();
  EXPECT_FALSE(mainCam->gameObject()->activeSelf());
  EXPECT_TRUE(bossCamObject->activeSelf());
  EXPECT_EQ(anim->lastTrigger(), "Hit");
  // The coins collected since the death still count: the x10 reads them when the move ends.
  store->RewardValue = 9;
  // Unscaled, the 2 s are made up of 0.1 s before the slow motion, 1.25 s in it and 0.65 s after
  // it. In game time that is 0.1 + 0.25 + 0.65 = 1 s, enough for the camera to reach its pose.
  sim.RunSeconds(2.0);  // 1 s of game time, slow motion included
  EXPECT_NEAR(bossCamObject->transform()->localPosition().x, -15.0f, 1e-3f);
  EXPECT_NEAR(bossCamObject->transform()->localPosition().y, 4.91f, 1e-3f);
  EXPECT_NEAR(bossCamObject->transform()->localPosition().z, 17.85f, 1e-3f);
  EXPECT_FLOAT_EQ(bossCam->fieldOfView, 75.0f);
  // The camera has arrived but the boss is still on its way, and the coins wait for the boss.
  EXPECT_EQ(store->RewardValue, 9);
  ASSERT_TRUE(sim.RunUntil([&] { return store->RewardValue != 9; }, 4.0));
  // 9 x 10. A reward read at the moment of death would have given 7 x 10 = 70.
  EXPECT_EQ(store->RewardValue, 90);
  EXPECT_EQ(anim->currentState(), "Death");
  EXPECT_FLOAT_EQ(boss->DistanceZ, 115.3799f);
  EXPECT_NEAR(boss->transform()->localPosition().z, 115.3799f, 1e-3f);
  // The closing shot after 4 s, then 1 s of camera move, then the level end.
  EXPECT_EQ(levelEnds, 0);
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 3.0));
  EXPECT_EQ(levelEnds, 1);
  EXPECT_FALSE(bossCamObject->activeSelf());
  EXPECT_FALSE(hud->FightUi->activeSelf());
  EXPECT_EQ(store->RewardValue, 90) << "the x10 applies once";
  // Closed before reading, so that every line has been written out.
  eng::Trace::Close();
  const std::vector<gs::testing::Json> defeated =
      gs::testing::ReadTrace(path).Game("boss_defeated");
  ASSERT_EQ(defeated.size(), 1u);
  EXPECT_EQ(defeated[0].value("variant", ""), "fight");
  EXPECT_EQ(defeated[0].value("reward", -1), 90);
}

TEST_F(BossTest, ATappedDownBossEndsTheLevelWithTheCoinsTimesTen) {
  Load();
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  gm->StartIt();
  PlaceFinishAhead(body);
  ASSERT_TRUE(sim.RunUntil([&] { return gm->IsFightScene; }, 10.0));
  // Set once the fight has begun, so coins picked up on the way to the finish do not disturb the
  // expected 5 x 10 = 50.
  store->RewardValue = 5;
  // At most 40 taps, 0.7 s apart, so a boss that cannot be beaten fails the test after 28 s
  // instead of hanging it. The breath may empty the player's bar meanwhile, but that does not
  // raise GameOver.
  for (int i = 0; i < 40 && !gm->GameOver; ++i) {
    sim.RunSeconds(0.7);
    sim.Tap({360.0f, 640.0f});
  }
  ASSERT_TRUE(gm->GameOver);
  EXPECT_TRUE(boss->isDead);
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 10.0));
  EXPECT_EQ(store->RewardValue, 50);
  // The slow motion of the death must be over by the level end, or it would leak into whatever
  // runs next.
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 1.0f);
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.02f);
}

// ---------------------------------------------------------------------------------------------
// The carry-the-boss walls.

TEST_F(BossTest, WallsBreakEverywhereButCountOnlyWhenTheBossIsCarried) {
  for (const bool carry : {false, true}) {
    SCOPED_TRACE(carry ? "carry-the-boss" : "tap fight");
    Load(carry);
    // Held as Ref and not as raw pointers, so the check further down can tell if a wall object has
    // been destroyed. Breaking a wall must leave the object itself in place.
    std::vector<eng::Ref<eng::GameObject>> walls;
    for (int i = 0; i < 3; ++i) {
      walls.emplace_back(PlaceWall(std::string("EndWall_") + static_cast<char>('a' + i)));
      sim.Step();
    }
    // One more frame for the contact of the last wall to be handled.
    sim.Step();
    EXPECT_EQ(boss->count, carry ? 3 : 0);
    for (const auto& wall : walls) {
      ASSERT_TRUE(wall);
      EXPECT_FALSE(wall->transform()->GetChild(0)->gameObject()->activeSelf()) << "broken";
    }
  }
}

TEST_F(BossTest, TheTenthWallFinishesTheCarriedBossAndTheNinthDoesNot) {
  TempDir dir("gs-boss-walls");
  const std::string path = dir.path() + "/trace.jsonl";
  ASSERT_TRUE(eng::Trace::Open(path));
  Load(/*carryBoss=*/true);
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  boss->transform()->SetParent(body->transform());  // as the grab leaves it
  // Set by hand, as the body did not run here; the tenth wall has to turn it off.
  body->canGoForward = true;
  store->RewardValue = 12;
  // Walls a to i, one per frame, so each contact is handled on its own.
  for (int i = 0; i < 9; ++i) {
    PlaceWall(std::string("EndWall_") + static_cast<char>('a' + i));
    sim.Step();
  }
  // A few spare frames, so that a finish triggered too early would show in the checks below.
  sim.Step(3);
  EXPECT_EQ(boss->count, 9);
  EXPECT_EQ(CountPlays(anim, "Death"), 0);
  EXPECT_EQ(boss->transform()->parent(), body->transform());
  EXPECT_TRUE(body->canGoForward);
  EXPECT_EQ(store->RewardValue, 12);

  PlaceWall("EndWall_j");
  ASSERT_TRUE(sim.RunUntil([&] { return boss->count == 10; }, 0.5));
  ASSERT_TRUE(sim.RunUntil([&] { return CountPlays(anim, "Death") == 1; }, 0.5));
  EXPECT_EQ(boss->transform()->parent(), nullptr);
  EXPECT_FALSE(body->canGoForward);
  // 12 x 10, applied at the tenth wall.
  EXPECT_EQ(store->RewardValue, 120);
  sim.RunSeconds(0.4);
  EXPECT_NEAR(boss->transform()->GetChild(0)->localPosition().y, 1.0f, 1e-3f);
  // 1 s later the closing shot, and its 1 s camera move ends the level.
  EXPECT_EQ(levelEnds, 0);
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 3.0));
  EXPECT_EQ(levelEnds, 1);
  // An eleventh wall breaks but finishes nothing again.
  PlaceWall("EndWall_k");
  sim.Step(3);
  // Counting goes on past ten, so the finish must depend on reaching ten and not on having ten or
  // more.
  EXPECT_EQ(boss->count, 11);
  EXPECT_EQ(store->RewardValue, 120);
  eng::Trace::Close();
  const gs::testing::Trace trace = gs::testing::ReadTrace(path);
  const std::vector<gs::testing::Json> walls = trace.Game("walls_broken");
  ASSERT_EQ(walls.size(), 11u);
  // Each wall reports the running total, with the first entry carrying 1 and the last 11.
  for (size_t i = 0; i < walls.size(); ++i) EXPECT_EQ(walls[i].value("count", -1), int(i) + 1);
  const std::vector<gs::testing::Json> defeated = trace.Game("boss_defeated");
  ASSERT_EQ(defeated.size(), 1u) << "the eleventh wall finishes nothing";
  EXPECT_EQ(defeated[0].value("variant", ""), "carry");
  EXPECT_EQ(defeated[0].value("reward", -1), 120);
}

// ---------------------------------------------------------------------------------------------
// Both endings on shipped level templates, with the real boss, walls and track.

class ShippedEndingTest : public BossTest {
 protected:
  // Loads the shipped level `id` and starts the run a few metres short of its finish.
  void RunToFinish(const std::string& id) {
    gs::testing::RunnerTestLevel().shippedId = id;
    // The id has to be set before the load. The carry flag stays false even for a carry level such
    // as 105: a shipped level brings its own ending, which the tests check through IsnewEndScene.
    Load();
    info = gm->currentLvlPrefab->GetComponent<gs::content::LevelInfo>();
    ASSERT_NE(info, nullptr);
    gm->StartIt();
    // Moves the follower to 6 m before the finish and gives it full speed at once, so a test does
    // not have to play the whole level.
    gm->p->distanceTravelled = info->finishDistance - 6.0f;
    gm->p->speed = gm->p->MaxSpeed;
  }
  // How far along the track a point lies.
  float Along(eng::Vector3 point) const {
    // Projects the point onto the track, so places can be compared by distance even where the
    // track bends.
    return gm->pathCreator->path().GetClosestDistanceAlongPath(point);
  }
  std::vector<Gorgostomp::Wall*> EndWalls() const {
    // Searches afresh on each call. Broken walls are still found, as only their children go.
    return eng::FindObjectsOfType<Gorgostomp::Wall>();
  }

  const gs::content::LevelInfo* info = nullptr;
};

TEST_F(ShippedEndingTest, TheCarriedBossBreaksTheTenWallsAndTheLevelEnds) {
  TempDir dir("gs-boss-carry");
  const std::string path = dir.path() + "/trace.jsonl";
  ASSERT_TRUE(eng::Trace::Open(path));
  RunToFinish("105");
  ASSERT_TRUE(gm->IsnewEndScene);
  ASSERT_EQ(EndWalls().size(), 10u);
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  // The grab: the boss rides in front of the body, its feet near the ground.
  ASSERT_TRUE(sim.RunUntil([&] { return boss->transform()->parent() == body->transform(); }, 60.0));
  // Replaces whatever was collected on the way, so the expected reward is 7 x 10 whatever coins
  // the level holds.
  store->RewardValue = 7;
  EXPECT_GT(Along(boss->transform()->position()), Along(body->transform()->position()) + 2.0f);
  EXPECT_LT(std::fabs(boss->transform()->position().y), 1.0f);
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 40.0));
  EXPECT_EQ(boss->count, 10);
  EXPECT_EQ(store->RewardValue, 70) << "x10 on the coins held";
  EXPECT_EQ(boss->transform()->parent(), nullptr) << "the finished boss is let go";
  EXPECT_FALSE(body->canGoForward);
  // Leaves time for a second level end to show, should the ending run twice.
  sim.RunSeconds(1.5);
  EXPECT_EQ(levelEnds, 1);
  for (Gorgostomp::Wall* wall : EndWalls()) {
    EXPECT_EQ(wall->transform()->childCount(), 0) << wall->gameObject()->name << " is broken";
  }
  eng::Trace::Close();
  const gs::testing::Trace trace = gs::testing::ReadTrace(path);
  const std::vector<gs::testing::Json> walls = trace.Game("walls_broken");
  ASSERT_EQ(walls.size(), 10u);
  for (size_t i = 0; i < walls.size(); ++i) EXPECT_EQ(walls[i].value("count", -1), int(i) + 1);
  const std::vector<gs::testing::Json> defeated = trace.Game("boss_defeated");
  ASSERT_EQ(defeated.size(), 1u);
  EXPECT_EQ(defeated[0].value("variant", ""), "carry");
  EXPECT_EQ(trace.Game("level_won").size(), 1u);
}

TEST_F(ShippedEndingTest, TheKnockAwayFliesOnDownTheTrackAndBreaksEndWallsUncounted) {
  RunToFinish("101");
  ASSERT_FALSE(gm->IsnewEndScene);
  // Measured before the boss is knocked away; it is compared with the finish distance to show that
  // the boss stands 10 m beyond it.
  const float standing = Along(boss->transform()->position());
  EXPECT_NEAR(standing, info->finishDistance + 10.0f, 0.5f) << "the boss waits at the boss point";
  ASSERT_TRUE(sim.RunUntil([&] { return gm->IsFightScene; }, 20.0));
  for (int i = 0; i < 40 && !gm->GameOver; ++i) {
    sim.RunSeconds(0.7);
    sim.Tap({360.0f, 640.0f});
  }
  ASSERT_TRUE(gm->GameOver);
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 10.0));
  // Local z 115.3799 in the boss's frame at the finish: far down the track, not back past it.
  EXPECT_NEAR(boss->transform()->localPosition().z, 115.3799f, 1e-3f);
  const eng::Vector3 flown = boss->transform()->position();
  const eng::Vector3 finish = gm->pathCreator->path().GetPointAtDistance(info->finishDistance);
  // The flight is measured from the finish and not from where the boss stood. As it waited 10 m
  // beyond the finish, it travels only about 105 m.
  EXPECT_NEAR(flown.z - finish.z, 115.3799f, 0.5f) << "along the straight end of the track";
  int broken = 0;
  // Adds 1 for each wall that has lost its children.
  for (Gorgostomp::Wall* wall : EndWalls()) broken += wall->transform()->childCount() == 0;
  EXPECT_GE(broken, 1);
  EXPECT_EQ(boss->count, 0) << "walls are not counted in a tap fight";
  EXPECT_EQ(levelEnds, 1);
}

// ---------------------------------------------------------------------------------------------
// The "EndIt" marker.

TEST_F(BossTest, AnEndItMarkerEndsTheLevelAfterItsShot) {
  Load();
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(gm->PivotParent);
  eng::Transform* pivot = gm->PivotParent->transform();
  ASSERT_GT(pivot->childCount(), 1);
  // Taken while it is still a child: once detached, it can no longer be reached through the pivot.
  eng::Transform* detached = pivot->GetChild(1);
  // The runner scene's skins carry one already.
  if (!body->gameObject()->GetComponent<Gorgostomp::EndDetector>()) {
    body->gameObject()->AddComponent<Gorgostomp::EndDetector>();
  }
  // Shown first, so that finding it hidden later proves that the marker hid it.
  hud->TapFastPanel->SetActive(true);
  gm->StartIt();
  eng::GameObject* marker = eng::GameObject::Create("EndIt_obj");
  marker->tag = "EndIt";
  marker->transform()->SetPosition(body->transform()->position() + eng::Vector3{0, 0.5f, 3.0f});
  auto* box = marker->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = {4.0f, 2.0f, 0.5f};
  ASSERT_TRUE(sim.RunUntil([&] { return !box->enabled(); }, 5.0));
  const double reached = eng::Time::time;
  EXPECT_EQ(detached->parent(), nullptr);
  EXPECT_FALSE(hud->TapFastPanel->activeSelf());
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 2.0));
  EXPECT_NEAR(eng::Time::time - reached, 0.7, 0.05);
  const eng::Vector3 turned = pivot->localEulerAngles();
  // Euler angles may come back as 320 where -40 was set. DeltaAngle gives the shortest turn
  // between the two, 0 here, where a plain difference would be 360.
  EXPECT_NEAR(eng::Mathf::DeltaAngle(turned.x, -40.0f), 0.0f, 0.1f);
  EXPECT_NEAR(eng::Mathf::DeltaAngle(turned.y, -20.0f), 0.0f, 0.1f);
  EXPECT_NEAR(eng::Mathf::DeltaAngle(turned.z, 20.0f), 0.0f, 0.1f);
  EXPECT_EQ(levelEnds, 1);
}

// ---------------------------------------------------------------------------------------------
// The runner camera and the fight manager's end.

TEST(CameraControllerTest, MovesToItsFinalPoseWhenItsFightEndsAndOtherwiseStays) {
  for (const bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "with a fight manager" : "without one");
    // A new simulation for each pass, so no camera or listener carries over from the other one.
    Sim sim;
    eng::GameObject* pose = eng::GameObject::Create("CamFinalPos");
    pose->transform()->SetPosition({3.0f, 4.0f, 5.0f});
    pose->transform()->SetRotation(eng::Quaternion::Euler(10.0f, 40.0f, 0.0f));
    Gorgostomp::FightManager* fight =
        eng::GameObject::Create("FightManager")->AddComponent<Gorgostomp::FightManager>();
    eng::GameObject* camera = eng::GameObject::Create("Camera");
    auto* controller = camera->AddComponent<Gorgostomp::CameraController>();
    controller->_camFinalPos = pose->transform();
    if (withManager) controller->_mamanger = fight;
    sim.Step();
    // The controller subscribes by the end of its first frame, and only if it was given a manager
    // before that. That is why the field is set before the step.
    EXPECT_EQ(fight->OnFightEndEvent.count(), withManager ? 1u : 0u);
    fight->GameEnd();
    sim.RunSeconds(0.6);
    const eng::Vector3 at = camera->transform()->position();
    if (withManager) {
      EXPECT_LT((at - pose->transform()->position()).magnitude(), 1e-3f);
      EXPECT_LT(
          eng::Quaternion::Angle(camera->transform()->rotation(), pose->transform()->rotation()),
          0.1f);
    } else {
      // Without a manager nothing tells the camera that the fight ended, so it stays where it was
      // created.
      EXPECT_EQ(at, eng::Vector3::zero());
    }
    // A destroyed camera leaves the manager's event.
    eng::Object::Destroy(camera);
    // Destruction takes effect by the end of the frame, so the listener count is read after a
    // step.
    sim.Step();
    EXPECT_EQ(fight->OnFightEndEvent.count(), 0u);
    // Raised once more with the camera gone: a listener left behind would now run on a destroyed
    // controller.
    fight->GameEnd();
    sim.Step();
  }
}

// ---------------------------------------------------------------------------------------------
// The health bars.

template <class Bar>
void CheckBar() {
  // Works for any component with FillBar, Current and Maximum, so both bars are held to the same
  // rules.
  Sim sim;
  eng::GameObject* go = eng::GameObject::Create("Bar");
  auto* fill = eng::GameObject::Create("Fill", go->transform())->AddComponent<eng::Image>();
  auto* bar = go->AddComponent<Bar>();
  bar->FillBar = fill;
  // Deliberately low, to show that the start overwrites it.
  bar->Current = 5.0f;
  sim.Step();
  EXPECT_FLOAT_EQ(bar->Current, 100.0f) << "full again when it starts";
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  bar->Current = 30.0f;
  sim.Step();
  // 30 of 100.
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.3f);
  // Damage can push the value below zero; the picture must stop at empty.
  bar->Current = -20.0f;
  sim.Step();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
  bar->Maximum = 0;  // no division by zero: the fill stays
  sim.Step();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
}

TEST(HealthBarTest, FillFollowsCurrentOverMaximumInBothModes) {
  {
    SCOPED_TRACE("HelasthBar");
    CheckBar<Gorgostomp::HelasthBar>();
  }
  {
    SCOPED_TRACE("DTHelasthBar");
    CheckBar<Gorgostomp::DTHelasthBar>();
  }
}

// ---------------------------------------------------------------------------------------------
// The end shots keep every camera outside the figures (the fight, the knock-away, the boss's
// fall, the closing shot, which shows the whole dinosaur), and the finish arch out of the fight,
// for small and grown dinosaurs of several skins, in tap-fight and carry-the-boss levels.

struct ShotCase {
  const char* level;
  // Counted from 0 and added to 1001 to get the shop item id, so skin 3 selects item 1004.
  int skin;
  bool grown;  // the last (largest) evolution model
};

// Runs one ending per ShotCase on a shipped level and checks the cameras at each stage, then
// checks the framing of the closing shot. It builds on RunToFinish, which reads the skin selection
// through the scene load, so the skin has to be chosen first.
class EndShotTest : public ShippedEndingTest, public ::testing::WithParamInterface<ShotCase> {
 protected:

  // Every enabled camera is clear of the player's model and the boss (renderer bounds).
  void ExpectCamerasOutsideFigures(const char* moment) {
    auto* body = eng::FindObjectOfType<Collsion>();
    ASSERT_NE(body, nullptr);
    std::vector<std::pair<const char*, eng::Bounds>> figures;
    eng::Bounds b;
    // The same b serves for both figures, as the list keeps a copy. A figure without bounds is
    // skipped, but at least one must remain or the check would prove nothing.
    if (Gorgostomp::RendererBounds(body->CurrentModel(), b)) figures.push_back({"player", b});
    if (Gorgostomp::RendererBounds(boss->gameObject(), b)) figures.push_back({"boss", b});
    ASSERT_FALSE(figures.empty());
    int cameras = 0;
    for (const eng::Camera* cam : eng::Camera::allCameras()) {
      ++cameras;
      const eng::Vector3 at = cam->transform()->position();
      for (const auto& [name, box] : figures) {
        EXPECT_FALSE(box.Contains(at)) << moment << ": camera " << cam->gameObject()->name
                                       << " is inside the " << name;
      }
    }
    // With no camera enabled the loop would pass without having checked anything.
    EXPECT_GT(cameras, 0) << moment;
  }
};

TEST_P(EndShotTest, EveryShotOfTheEndKeepsItsCameraOutsideTheFigures) {
  const ShotCase c = GetParam();
  Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager::SetSelectedItemId(1001 + c.skin);
  RunToFinish(c.level);
  auto* body = eng::FindObjectOfType<Collsion>();
  ASSERT_NE(body, nullptr);
  if (c.grown) {
    // Index is kept in step with the model shown. With three models, the last one has index 2.
    body->Index = static_cast<int>(body->EvolveModels.size()) - 1;
    body->EnableModel(body->Index);
  }
  // The level decides the ending. A carry level is sampled once on the way and needs no taps; a
  // tap fight is sampled in the fight, after the knock-away and at the fall.
  if (gm->IsnewEndScene) {
    ASSERT_TRUE(sim.RunUntil([&] { return gm->IsFightScene; }, 60.0));
    sim.RunSeconds(1.0);
    ExpectCamerasOutsideFigures("carry");
  } else {
    ASSERT_TRUE(sim.RunUntil([&] { return gm->IsFightScene; }, 20.0));
    sim.RunSeconds(0.7);
    ExpectCamerasOutsideFigures("fight");
    // The finish's arch has sunk below the road: nothing stands between the camera and the boss.
    eng::GameObject* finish = eng::GameObject::FindWithTag("Finish");
    ASSERT_NE(finish, nullptr);
    eng::Transform* arch = finish->transform()->Find(Gorgostomp::kFinishArchName);
    ASSERT_NE(arch, nullptr);
    eng::Bounds archBox;
    ASSERT_TRUE(Gorgostomp::RendererBounds(arch->gameObject(), archBox));
    // The top of the arch is compared with the height of the finish object, so no part of it may
    // stick out.
    EXPECT_LT(archBox.max().y, finish->transform()->position().y) << "the arch is in the shot";
    for (int i = 0; i < 40 && !gm->GameOver; ++i) {
      sim.Tap({360.0f, 640.0f});
      sim.RunSeconds(0.7);
    }
    ASSERT_TRUE(gm->GameOver);
    sim.RunSeconds(0.5);
    ExpectCamerasOutsideFigures("knock-away");
    ASSERT_TRUE(sim.RunUntil([&] { return anim->currentState() == "Death"; }, 5.0));
    sim.Step(3);
    ExpectCamerasOutsideFigures("the boss's fall");
  }
  ASSERT_TRUE(sim.RunUntil([&] { return levelEnds > 0; }, 40.0));
  ExpectCamerasOutsideFigures("closing shot");
  // The closing shot shows the whole dinosaur: its bounding sphere lies ahead of the camera and
  // within the narrower half-angle of the view.
  eng::Bounds player;
  ASSERT_TRUE(Gorgostomp::RendererBounds(body->CurrentModel(), player));
  const eng::Camera* shot = eng::Camera::main();
  // When no main camera is active, the closing shot is taken by FakeCam.
  if (!shot && gm->FakeCam) shot = gm->FakeCam.get();
  ASSERT_NE(shot, nullptr);
  const eng::Vector3 toPlayer = player.center - shot->transform()->position();
  const float ahead = eng::Vector3::Dot(toPlayer, shot->transform()->forward());
  const float halfV = shot->fieldOfView * 0.5f * eng::Mathf::Deg2Rad;
  // The field of view is vertical; the horizontal half-angle follows from the aspect. With 60
  // degrees and an aspect of 0.5625, tan 30 x 0.5625 = 0.325, which is about 18 degrees, so on an
  // upright screen the width is the limit.
  const float half = std::min(halfV, std::atan(std::tan(halfV) * shot->aspect()));
  // A sphere centred on the view axis fits a cone when its distance times the sine of the
  // half-angle is at least its radius. At 18 degrees and 10 m ahead, that allows a radius of about
  // 3.1 m. A dinosaur behind the camera gives a negative distance and fails.
  EXPECT_GE(ahead * std::sin(half), player.extents.magnitude())
      << "the dinosaur does not fit the closing shot";
}

// Covers both endings: 101 is a tap fight and 105 a carry level.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndSkins, EndShotTest,
    ::testing::Values(ShotCase{"101", 0, false}, ShotCase{"101", 0, true},
                      ShotCase{"106", 3, true}, ShotCase{"102", 6, true},
                      ShotCase{"105", 2, true}, ShotCase{"110", 5, false}),
    [](const ::testing::TestParamInfo<ShotCase>& info) {
      // Gives names such as Level101Skin0Small. GoogleTest accepts only letters, digits and
      // underscores and needs each name to be unique, so two cases must differ in level, skin or
      // size.
      return std::string("Level") + info.param.level + "Skin" + std::to_string(info.param.skin) +
             (info.param.grown ? "Grown" : "Small");
    });

}  // namespace
