// The player body in the real runner scene with real physics: objects placed on a short straight
// track ahead of the dinosaur, the growth level and evolution they cause, ramps, boosts and gun
// gates, the carry-the-boss grab, the tap fight and its hits, and the trace lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/path/path.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/content/level_info.h"
#include "game/content/runner_scene.h"
#include "game/runner/boss.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/level_details.h"
#include "game/runner/path_follower.h"
#include "game/runner/player_controller.h"
#include "game/runner/world/enemy.h"
#include "game/runner/world/gate.h"
#include "game/runner/world/gun.h"
#include "game/runner/world/gun_gate.h"
#include "game/runner/world/wall.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::Collsion;
using Gorgostomp::GameManager;
using Gorgostomp::UiManager;

constexpr float kRunSpeed = gs::testing::kTestLevelSpeed;

// Fixture for tests that drive the real runner scene. The usual order is Load, Run, then Place or
// PlaceGate, then RunUntil on something the collision changes. The pointers below belong to the
// scene loaded last, so a test that loads again inside a loop has to read objects through them
// afresh and must not keep any from the round before.
class CollisionTest : public gs::testing::RunnerSceneTest {
 protected:

  // Loads the scene; the run is not started yet.
  void Load(bool carryBoss = false) {
    // Written before the scene is loaded, and written on every call, false included, because the
    // level settings are shared. A carry-the-boss load would otherwise leave its setting behind
    // for the next ordinary one.
    gs::testing::RunnerTestLevel().carryBoss = carryBoss;
    ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    body = eng::FindObjectOfType<Collsion>();
    ASSERT_NE(body, nullptr);
    hud = UiManager::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->ProgressbarImg);
    // An empty bar gives every test the same starting fill. The growth test overrides it from its
    // own rows.
    hud->ProgressbarImg->SetFillAmount(0.0f);
  }

  // Starts the run at a steady speed.
  void Run() {
    gm->StartIt();
    // Both values are set after StartIt so that they are the ones the run uses. With speed equal
    // to MaxSpeed there is no gap to accelerate over, so a later difference in either comes from
    // the thing that was hit.
    gm->p->MaxSpeed = kRunSpeed;
    gm->p->speed = kRunSpeed;
  }

  // A trigger box `dz` metres ahead of the body, across the road.
  eng::GameObject* Place(const std::string& tag, float dz, eng::Transform* parent = nullptr) {
    // The name is built from the tag only for readability; the tag set below is what marks the
    // kind of thing. A parent, when given, does not shift the object, because its position is set
    // afterwards in world space.
    eng::GameObject* go = eng::GameObject::Create(tag + "_obj", parent);
    go->tag = tag;
    // The distance is taken along world +Z from where the body is at this moment, so a test can
    // place the next thing in the middle of a run and still get it `dz` metres ahead.
    go->transform()->SetPosition(body->transform()->position() + eng::Vector3{0.0f, 0.5f, dz});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    // Four metres wide so the body cannot pass beside it, and only half a metre deep: with dz = 3
    // the near face is 2.75 m away and the far face 3.25 m.
    box->size = {4.0f, 2.0f, 0.5f};
    return go;
  }
  // A gate is left untagged because its Gate component, not a tag, says what it is. The panel is
  // its first and only child, which the growth test relies on when it looks up child 0.
  eng::GameObject* PlaceGate(Gorgostomp::GateType type, float dz) {
    eng::GameObject* go = Place("Untagged", dz);
    eng::GameObject* panel = eng::GameObject::Create("DisablePart", go->transform());
    auto* gate = go->AddComponent<Gorgostomp::Gate>();
    gate->gateType = type;
    gate->DisablePart = panel;
    return go;
  }

  // Steps the simulation until the predicate holds and returns false if the time runs out first,
  // so callers wrap it in ASSERT_TRUE. The seconds are not scaled by timeScale: at 0.2, ten of
  // them give the game only two, which is why the slow-time tests pass a longer limit.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 3.0) {
    return sim.RunUntil(pred, seconds);
  }

  GameManager* gm = nullptr;
  Collsion* body = nullptr;
  UiManager* hud = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Growth and evolution.

enum class Thing { Food, GoodGate, BadGate, Trap, Bad, Spike };

// One row: the state before the hit, then what is expected after it. `level` and `index` are the
// values landed on, `barRightAfter` is the bar's fill as soon as the level has changed, and
// `evolves` says whether the bar is emptied a moment later.
struct GrowthCase {
  const char* name;
  Thing thing;
  int startLevel;
  int startIndex;
  float startBar;
  int level;
  int index;
  float maxSpeedDelta;
  float barRightAfter;
  bool evolves;
};

TEST_F(CollisionTest, GrowthLevelAndEvolutionFollowTheValueLandedOn) {
  // Food adds 1 and a good gate 3; a bad gate or a trap takes 3, a bad thing or a spike 1. Among
  // food, gates and traps, landing on 2 or -2 makes an evolution step while landing on 1 or 3 does
  // not. The model index moves up or down with the change but stays within 0 and 3, and the step
  // still counts at either end: a bad gate from 5 at model 0 lands on 2, keeps model 0 and still
  // raises the maximum speed by 0.4.
  const std::vector<GrowthCase> cases = {
      {"food from 1 evolves", Thing::Food, 1, 0, 0.0f, 2, 1, 0.4f, 0.33f, true},
      {"good gate from 0 lands on 3", Thing::GoodGate, 0, 0, 0.0f, 3, 0, 0.0f, 1.0f, false},
      {"step up at the last model", Thing::Food, 1, 3, 0.0f, 2, 3, 0.4f, 0.33f, true},
      {"bad gate from 5 at model 0", Thing::BadGate, 5, 0, 0.0f, 2, 0, 0.4f, 0.333f, true},
      {"bad gate from 5 steps down", Thing::BadGate, 5, 2, 0.0f, 2, 1, 0.4f, 0.333f, true},
      {"trap from 4 lands on 1", Thing::Trap, 4, 1, 0.0f, 1, 1, 0.0f, 0.333f, false},
      {"trap from 1 lands on -2", Thing::Trap, 1, 2, 0.0f, -2, 1, 0.4f, 0.333f, true},
      {"bad from 3: no evolution test", Thing::Bad, 3, 1, 0.5f, 2, 1, 0.0f, 0.5f, false},
      {"spike from 1: no evolution test", Thing::Spike, 1, 1, 0.5f, 0, 1, 0.0f, 0.167f, false},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh scene, so neither the raised maximum speed nor a changed model or bar
    // from the row before can reach it.
    Load();
    Run();
    gm->Level = c.startLevel;
    body->Index = c.startIndex;
    // Index is only a number here, so the matching model is switched on as well. In the rows where
    // the index does not change, the check of the shown models below depends on this.
    body->EnableModel(c.startIndex);
    hud->ProgressbarImg->SetFillAmount(c.startBar);
    const float maxSpeed = gm->p->MaxSpeed;
    eng::GameObject* thing = nullptr;
    switch (c.thing) {
      case Thing::Food:
        thing = Place("Good", 3.0f);
        break;
      case Thing::GoodGate:
        thing = PlaceGate(Gorgostomp::GateType::Good, 3.0f);
        break;
      case Thing::BadGate:
        thing = PlaceGate(Gorgostomp::GateType::Bad, 3.0f);
        break;
      case Thing::Trap:
        thing = Place("Trap", 3.0f);
        break;
      case Thing::Bad:
        thing = Place("Bad", 3.0f);
        break;
      case Thing::Spike:
        thing = Place("Spike", 3.0f);
        break;
    }
    // Food is destroyed when eaten, so a plain pointer would dangle. The Ref turns false instead
    // and can be tested afterwards.
    eng::Ref<eng::GameObject> ref(thing);
    ASSERT_TRUE(RunUntil([&] { return gm->Level != c.startLevel; }));
    EXPECT_EQ(gm->Level, c.level);
    EXPECT_EQ(body->Index, c.index);
    // The increase is the same 0.4 for a step up and a step down, so shrinking does not slow the
    // run.
    EXPECT_NEAR(gm->p->MaxSpeed - maxSpeed, c.maxSpeedDelta, 1e-4f);
    EXPECT_NEAR(hud->ProgressbarImg->fillAmount(), c.barRightAfter, 1e-3f);
    // Exactly one model may be active, the one at the expected index.
    for (size_t m = 0; m < body->EvolveModels.size(); ++m) {
      EXPECT_EQ(body->EvolveModels[m]->activeSelf(), static_cast<int>(m) == c.index) << m;
    }
    // Food is eaten; everything else only has its trigger switched off.
    if (c.thing == Thing::Food) {
      // One more step lets the destruction take effect before the Ref is expected to be empty.
      sim.Step();
      EXPECT_FALSE(ref);
    } else if (c.thing != Thing::Bad) {
      EXPECT_FALSE(ref->GetComponent<eng::BoxCollider>()->enabled());
    }
    if (c.thing == Thing::GoodGate || c.thing == Thing::BadGate) {
      EXPECT_FALSE(ref->transform()->GetChild(0)->gameObject()->activeSelf());
    }
    // The bar is emptied 0.3 s after an evolution step only.
    sim.RunSeconds(0.4);
    EXPECT_NEAR(hud->ProgressbarImg->fillAmount(), c.evolves ? 0.0f : c.barRightAfter, 1e-3f);
  }
}

// Uses one run for three events: food from 1 to 2 steps up to model 1, a bad gate from 3 to 0
// steps down to model 0, and a wall ends the run. The trace is opened before the scene loads and
// closed before it is read back.
TEST_F(CollisionTest, LevelChangesAndEvolutionStepsAreTraced) {
  TempDir dir("gs-collision-trace");
  const std::string path = dir.path() + "/trace.jsonl";
  ASSERT_TRUE(eng::Trace::Open(path));
  Load();
  Run();
  gm->Level = 1;
  Place("Good", 3.0f);
  ASSERT_TRUE(RunUntil([&] { return gm->Level == 2; }));
  body->Index = 1;
  // Written directly, so this jump from 2 to 3 is not caused by any object. It makes the bad gate
  // land on 0, which is an evolution step.
  gm->Level = 3;
  PlaceGate(Gorgostomp::GateType::Bad, 3.0f);
  ASSERT_TRUE(RunUntil([&] { return gm->Level == 0; }));
  Place("Untagged", 3.0f)->AddComponent<Gorgostomp::WallSolo>();
  ASSERT_TRUE(RunUntil([&] { return !gm->p->enabled(); }));
  // One further step after the follower stops, so that the lines belonging to the death are
  // written before the trace is closed.
  sim.Step();
  eng::Trace::Close();

  const gs::testing::Trace trace = gs::testing::ReadTrace(path);
  EXPECT_EQ(trace.bad, 0);
  // Matches a line when it holds at least the given fields with the given values; additional
  // fields are ignored. A field the line lacks reads as null and so does not match.
  auto has = [&](const std::string& name, const gs::testing::Json& fields) {
    for (const gs::testing::Json& line : trace.Game(name)) {
      bool all = true;
      for (const auto& [key, value] : fields.items())
        all = all && line.value(key, gs::testing::Json()) == value;
      if (all) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("level_change", {{"from", 1}, {"to", 2}, {"cause", "food"}}));
  EXPECT_TRUE(has("evolve", {{"index", 1}}));
  EXPECT_TRUE(has("level_change", {{"from", 3}, {"to", 0}, {"cause", "bad_gate"}}));
  EXPECT_TRUE(has("devolve", {{"index", 0}}));
  EXPECT_TRUE(has("death", {{"cause", "wall"}}));
}

// ---------------------------------------------------------------------------------------------
// Speed: ramps, boosts, gun gates.

TEST_F(CollisionTest, TwoRampsInARowEachBoostUntilTheirJumpEnds) {
  // The level is never set here, so it stays at the 0 it has after loading, and the last check can
  // use it to show that the food was not eaten.
  Load();
  Run();
  const float maxSpeed = gm->p->MaxSpeed;
  auto* own = body->GetComponent<eng::BoxCollider>();
  Place("Ramp", 3.0f);
  // Right behind the first ramp, inside its jump: the body's collider is off and misses it.
  eng::Ref<eng::GameObject> food(Place("Good", 4.5f));
  // Far enough behind the first ramp for that jump to be over. A ramp met during the jump would be
  // missed just like the food, because the body's collider is off.
  Place("Ramp", 16.0f);
  for (int ramp = 0; ramp < 2; ++ramp) {
    SCOPED_TRACE(ramp);
    // The threshold of 1.0 lies between no boost and the full 1.5, so the wait ends on the boost
    // and the exact amount is checked after it. In the second round this also shows that the
    // boosts do not add up, since the speed was back to normal in between.
    ASSERT_TRUE(RunUntil([&] { return gm->p->MaxSpeed > maxSpeed + 1.0f; }));
    EXPECT_FLOAT_EQ(gm->p->MaxSpeed, maxSpeed + 1.5f);
    EXPECT_NEAR(gm->p->speed, kRunSpeed + 1.5f, 0.05f);
    EXPECT_FLOAT_EQ(body->currentSpeed, gm->p->speed);
    EXPECT_FALSE(own->enabled());
    ASSERT_TRUE(RunUntil([&] { return own->enabled(); }));
    EXPECT_FLOAT_EQ(gm->p->MaxSpeed, maxSpeed);
    EXPECT_NEAR(gm->p->speed, kRunSpeed, 0.05f);
  }
  EXPECT_TRUE(food);
  EXPECT_EQ(gm->Level, 0);
}

// The collider marks the jump: off at take-off, on again at landing. Positions taken before and
// after are compared in the model's own frame, so the distance run in the meantime does not count
// as a difference.
TEST_F(CollisionTest, ARampJumpLeavesEveryPartOfTheModelWhereItWas) {
  Load();
  Run();
  eng::Transform* model = body->CurrentModel()->transform();
  ASSERT_GT(model->childCount(), 0);
  eng::Transform* jumper = model->GetChild(0);
  // Every part's place in the model's own frame (the rig moves on meanwhile).
  auto parts = [&] {
    std::vector<eng::Vector3> where;
    for (eng::Transform* t : model->GetComponentsInChildren<eng::Transform>(true)) {
      where.push_back(model->InverseTransformPoint(t->position()));
    }
    return where;
  };
  const std::vector<eng::Vector3> before = parts();
  // The model, its body root, the loaded model and its mesh node at least.
  ASSERT_GE(before.size(), 4u);
  auto* own = body->GetComponent<eng::BoxCollider>();
  Place("Ramp", 3.0f);
  ASSERT_TRUE(RunUntil([&] { return !own->enabled(); }));
  float highest = 0.0f;
  // The predicate also records the height, since it is called as the simulation advances and the
  // peak lies somewhere between take-off and landing.
  ASSERT_TRUE(RunUntil([&] {
    highest = std::max(highest, model->InverseTransformPoint(jumper->position()).y);
    return own->enabled();
  }));
  EXPECT_GT(highest, 1.0f) << "the whole body was in the air";
  const std::vector<eng::Vector3> after = parts();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_LT((after[i] - before[i]).magnitude(), 1e-4f) << "part " << i;
  }
}

struct SpeedCase {
  const char* name;
  bool gunGate;
  Gorgostomp::eGunType gun;
  int gunIndex;  // -1: no gun
  float speed;   // -1: the speed remembered at the last ramp
};

// The boost and the jetpack set a fixed speed of 5; the other guns return to the speed held in
// currentSpeed. The trigger going off tells the test that the thing has been handled.
TEST_F(CollisionTest, BoostsAndGunGatesSetTheFollowerSpeed) {
  using Gorgostomp::eGunType;
  const std::vector<SpeedCase> cases = {
      {"boost", false, eGunType::Bzooka, -1, 5.0f},
      {"jetpack", true, eGunType::Jetpack, 3, 5.0f},
      {"bazooka", true, eGunType::Bzooka, 0, -1.0f},
      {"machine gun", true, eGunType::MachineGun, 1, -1.0f},
      {"crazy gun", true, eGunType::CrazyGun, 2, -1.0f},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    Run();
    eng::GameObject* mount = eng::GameObject::Create("Guns", body->transform());
    auto* guns = mount->AddComponent<Gorgostomp::GunManager>();
    for (int g = 0; g < 4; ++g)
      guns->guns.emplace_back(
          eng::GameObject::Create("gun" + std::to_string(g), mount->transform()));
    body->_gunManager = guns;
    // Set by hand because no ramp is met here. It differs from 5, so the two outcomes cannot be
    // confused: the bazooka row expects 6.5, the jetpack row 5.
    body->currentSpeed = 6.5f;
    eng::GameObject* thing = nullptr;
    if (c.gunGate) {
      thing = Place("Untagged", 3.0f);
      auto* gate = thing->AddComponent<Gorgostomp::GunGate>();
      gate->gateType = c.gun;
      gate->DisablePart = eng::GameObject::Create("DisablePart", thing->transform());
    } else {
      thing = Place("Boost", 3.0f);
    }
    auto* trigger = thing->GetComponent<eng::BoxCollider>();
    ASSERT_TRUE(RunUntil([&] { return !trigger->enabled(); }));
    const float expected = c.speed < 0.0f ? body->currentSpeed : c.speed;
    EXPECT_NEAR(gm->p->speed, expected, 0.01f);
    EXPECT_EQ(body->hasGun, c.gunGate);
    for (size_t g = 0; g < 4; ++g) {
      // The guns are created active, so without a gun gate all four remain shown. With one, only
      // the gun at gunIndex may be.
      const bool shown = c.gunIndex < 0 || static_cast<int>(g) == c.gunIndex;
      EXPECT_EQ(guns->guns[g]->activeSelf(), shown) << g;
    }
    if (c.gunGate) {
      EXPECT_EQ(mount->transform()->localPosition(), (eng::Vector3{0.0f, 1.0f, 0.0f}));
    }
  }
}

// Calls EnableGun directly, without a run, first on the model as loaded and then with a rig added
// under it. The local position is the same one unit up both times, so in the second case it is
// measured from the hand and no longer from the body.
TEST_F(CollisionTest, GunsGoToTheMountOfTheRigUnderTheSkinnedMesh) {
  Load();
  eng::GameObject* mount = eng::GameObject::Create("Guns", body->transform());
  auto* guns = mount->AddComponent<Gorgostomp::GunManager>();
  for (int g = 0; g < 4; ++g)
    guns->guns.emplace_back(eng::GameObject::Create("gun" + std::to_string(g), mount->transform()));
  body->_gunManager = guns;

  // Without a skinned mesh the gun set stays where it is, one unit up.
  body->EnableGun(2);
  EXPECT_EQ(mount->transform()->parent(), body->transform());
  EXPECT_EQ(mount->transform()->localPosition(), (eng::Vector3{0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(guns->guns[2]->activeSelf());
  EXPECT_FALSE(guns->guns[0]->activeSelf());

  // Rig: parent -> [SkinnedMesh, Hips -> Spine -> Hand].
  eng::Transform* model = body->CurrentModel()->transform();
  eng::GameObject* rig = eng::GameObject::Create("Rig", model);
  eng::GameObject::Create("SkinnedMesh", rig->transform());
  eng::GameObject* hips = eng::GameObject::Create("Hips", rig->transform());
  eng::GameObject* spine = eng::GameObject::Create("Spine", hips->transform());
  eng::GameObject* hand = eng::GameObject::Create("Hand", spine->transform());
  body->EnableGun(1);
  EXPECT_EQ(mount->transform()->parent(), hand->transform());
  EXPECT_EQ(mount->transform()->localPosition(), (eng::Vector3{0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(guns->guns[1]->activeSelf());
  EXPECT_FALSE(guns->guns[2]->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Deadly and edible things.

TEST_F(CollisionTest, AKillerWallEndsTheRunAndAnEnemyIsEatenWithoutGrowth) {
  // The enemy comes first because the wall stops the follower, after which nothing more would be
  // reached. Level 3 is checked after both, so neither may change it.
  Load();
  Run();
  gm->Level = 3;
  eng::GameObject* enemy = Place("Enemy", 3.0f);
  eng::GameObject* enemyModel = eng::GameObject::Create("Model", enemy->transform());
  enemyModel->AddComponent<eng::Animator>();
  enemyModel->AddComponent<Gorgostomp::Enemy>()->_anim = enemyModel->GetComponent<eng::Animator>();
  auto* enemyTrigger = enemy->GetComponent<eng::BoxCollider>();
  ASSERT_TRUE(RunUntil([&] { return !enemyTrigger->enabled(); }));
  EXPECT_EQ(gm->Level, 3);

  int fails = 0;
  // The event is static and outlives this test, while the listener holds a reference to the local
  // counter, so it has to be removed before the function returns.
  const uint64_t listener = GameManager::OnLevelFailEvent.Add([&fails] { ++fails; });
  Place("Untagged", 3.0f)->AddComponent<Gorgostomp::WallSolo>();
  ASSERT_TRUE(RunUntil([&] { return !gm->p->enabled(); }));
  GameManager::OnLevelFailEvent.Remove(listener);
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(gm->Level, 3);
}

// ---------------------------------------------------------------------------------------------
// The carry-the-boss grab.

TEST_F(CollisionTest, ABadColliderInACarryTheBossSceneGetsBothReactions) {
  for (const int bossType : {0, 1}) {
    SCOPED_TRACE(bossType);
    Load(/*carryBoss=*/true);
    ASSERT_TRUE(gm->IsnewEndScene);
    Run();
    // The slow time that a carry-the-boss finish sets is applied by hand, with the physics step
    // scaled alike (0.2 * 0.02 = 0.004). The checks below can then show that the grab restores
    // both to 1 and 0.02.
    eng::Time::timeScale = 0.2f;
    eng::Time::fixedDeltaTime = 0.2f * 0.02f;
    gm->Level = 4;
    eng::GameObject* boss = eng::GameObject::Create("GrabbedBoss");
    boss->AddComponent<eng::Animator>();
    boss->AddComponent<Gorgostomp::Boss>()->bossType = bossType;
    // The grip is a child of the boss but is placed in world space in front of the body, so the
    // boss's own position does not matter for the hit. One collider is thus both a thing tagged
    // Bad and a part of a boss.
    eng::GameObject* grip = Place("Bad", 1.5f, boss->transform());
    auto* gripTrigger = grip->GetComponent<eng::BoxCollider>();
    ASSERT_TRUE(RunUntil([&] { return !gripTrigger->enabled(); }, 10.0));
    EXPECT_EQ(gm->Level, 3);  // the "Bad" reaction: -1, no evolution test
    EXPECT_EQ(body->Index, 0);
    EXPECT_EQ(boss->transform()->parent(), body->transform());  // the grab
    EXPECT_FLOAT_EQ(eng::Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.02f);
    sim.Step(2);
    // Carried in front of the body, feet a little off the ground (the boss's origin is its feet).
    const eng::Vector3 ahead = boss->transform()->position() - body->transform()->position();
    EXPECT_GT(eng::Vector3::Dot(ahead, body->transform()->forward()), 2.0f);
    EXPECT_NEAR(eng::Vector3::Dot(ahead, body->transform()->right()), 0.0f, 0.01f);
    EXPECT_GT(boss->transform()->position().y, 0.0f);
    EXPECT_LT(boss->transform()->position().y, 1.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// The finish and the tap fight.

class FightTest : public CollisionTest {
 protected:
  // Runs into the finish and waits for the camera turn that starts the fight.
  void ReachFight() {
    // Returns void because the ASSERT macros leave the function with a plain return. It loads and
    // starts the run itself, so a test calls it first and calls neither Load nor Run.
    Load();
    bar = hud->EnemyHealthBar->GetComponent<Gorgostomp::HelasthBar>();
    ASSERT_NE(bar, nullptr) << "the runner scene gives the enemy's health bar its component";
    Run();
    eng::GameObject* finish = Place("Finish", 3.0f);
    // Switched off beforehand, so that finding it on after the hit proves that the finish did it.
    finish->AddComponent<eng::AudioSource>()->SetEnabled(false);
    ASSERT_TRUE(RunUntil([&] { return !gm->p->enabled(); }));
    EXPECT_TRUE(finish->GetComponent<eng::AudioSource>()->enabled());
    EXPECT_FALSE(finish->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_FALSE(hud->ProgressBar->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return gm->IsFightScene; }));
    EXPECT_TRUE(hud->FightUi->activeSelf());
    EXPECT_TRUE(hud->TapFastPanel->activeSelf());
    sim.Step();
    EXPECT_FLOAT_EQ(bar->Current, 100.0f);
    // Every tap is timed from here, so it is taken only once the fight has begun and the health
    // bar shows its full 100.
    fightStart = eng::Time::time;
  }
  // The time counts from the start of the fight, not from the last tap, so the small overshoot of
  // one wait does not add up over several taps. Calls must therefore come with rising times.
  void TapAt(double secondsIntoFight) {
    ASSERT_TRUE(RunUntil([&] { return eng::Time::time - fightStart >= secondsIntoFight; }, 10.0));
    sim.Tap({360.0f, 640.0f});
  }

  Gorgostomp::HelasthBar* bar = nullptr;
  double fightStart = 0.0;
};

// An ignored tap does not restart the cool-down. The hit at 0.7 s restarts it; the tap at 0.95 s
// is ignored, and the one at 1.35 s counts because 0.65 s have passed since the hit, although only
// 0.4 s since the ignored tap.
TEST_F(FightTest, TapsFasterThanTheCoolDownAreIgnored) {
  ReachFight();
  struct TapCase {
    double at;
    float health;
  };
  const std::vector<TapCase> taps = {
      {0.3, 100.0f},  // the first tap needs 0.6 s of fight time
      {0.7, 80.0f},
      {0.95, 80.0f},  // 0.25 s after the cool-down restarted
      {1.35, 60.0f},
  };
  for (const TapCase& t : taps) {
    SCOPED_TRACE(t.at);
    TapAt(t.at);
    EXPECT_FLOAT_EQ(bar->Current, t.health);
  }
}

// Taps 0.7 s apart clear the 0.6 s cool-down with a little to spare, so each one counts. At 20
// health a hit the bar goes 80, 60, 40, 20, 0: the prompt shows at 20 and is gone again at 0, when
// the boss is dead and the game over.
TEST_F(FightTest, FiveHitsDefeatTheBossAndTheFourthShowsFinishHim) {
  ReachFight();
  auto* boss = gm->Boss->GetComponent<Gorgostomp::Boss>();
  ASSERT_NE(boss, nullptr);
  for (int hit = 1; hit <= 5; ++hit) {
    SCOPED_TRACE(hit);
    TapAt(0.7 * hit);
    EXPECT_FLOAT_EQ(bar->Current, 100.0f - 20.0f * static_cast<float>(hit));
    EXPECT_EQ(hud->FinishHim->activeSelf(), hit == 4);
    EXPECT_EQ(gm->GameOver, hit == 5);
    EXPECT_EQ(boss->isDead, hit == 5);
  }
  EXPECT_FALSE(hud->TapFastPanel->activeSelf());
  // Once the boss is down, taps do nothing.
  TapAt(0.7 * 6);
  EXPECT_FLOAT_EQ(bar->Current, 0.0f);
}

TEST_F(CollisionTest, TheCarryTheBossFinishSlowsTimeAndWalksOnByItself) {
  Load(/*carryBoss=*/true);
  Run();
  auto* boss = gm->Boss->GetComponent<Gorgostomp::Boss>();
  ASSERT_NE(boss, nullptr);
  // Turned on first, so that finding it off after the finish is the finish's own doing.
  boss->CanAttack = true;
  eng::GameObject* finish = Place("Finish", 3.0f);
  ASSERT_TRUE(RunUntil([&] { return !gm->p->enabled(); }));
  EXPECT_TRUE(body->canGoForward);
  EXPECT_FALSE(boss->CanAttack);
  EXPECT_FLOAT_EQ(eng::Time::timeScale, 0.2f);
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime, 0.2f * 0.02f);
  EXPECT_FALSE(finish->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_FALSE(hud->ProgressBar->activeSelf());
  EXPECT_FLOAT_EQ(body->CurrentAnimator()->speed, 1.3f);

  // The rig moves on along +Z at 4 units per (scaled) second without its follower.
  eng::Transform* rig = body->transform()->root();
  const float z = rig->position().z;
  sim.RunSeconds(1.0);
  // One simulated second is 0.2 s of scaled time, so 4 units per second give 0.8.
  EXPECT_NEAR(rig->position().z - z, 4.0f * 0.2f, 0.1f);

  // The camera turn (in slow time) starts the fight; the tap timer never runs in this variant.
  ASSERT_TRUE(RunUntil([&] { return gm->IsFightScene; }, 10.0));
  EXPECT_FALSE(hud->FightUi->activeSelf());
  sim.RunSeconds(4.0);
  EXPECT_FALSE(body->canClick);
  EXPECT_FLOAT_EQ(body->timer, 0.0f);
  // The body walks on until it is told to stop. The position is read after this call, and five
  // more steps must leave it unchanged.
  body->StopGoingForward();
  const float stopped = rig->position().z;
  sim.Step(5);
  EXPECT_FLOAT_EQ(rig->position().z, stopped);
}

// ---------------------------------------------------------------------------------------------
// The free drag-steering component.

TEST(PlayerControllerTest, WalksTowardTheDragOnlyOnceAPressStartedIt) {
  // This component is tested without the runner scene, on a bare object with its own simulation.
  Sim sim;
  eng::GameObject* walker = eng::GameObject::Create("Walker");
  auto* pc = walker->AddComponent<Gorgostomp::PlayerController>();
  sim.Step(10);
  EXPECT_EQ(walker->transform()->position(), eng::Vector3::zero());  // no press yet

  // A drag shorter than the turn threshold walks straight ahead (+Z).
  sim.input().PressNow({300.0f, 300.0f});
  // The press needs a step of its own to be noticed before the pointer moves.
  sim.Step();
  EXPECT_TRUE(pc->canMove);
  // Ten pixels from the press is below the threshold, so moveDirection stays zero although the
  // walker advances more than 5 units in half a second.
  sim.input().MoveNow({310.0f, 300.0f});
  sim.RunSeconds(0.5);
  EXPECT_EQ(pc->moveDirection, eng::Vector3::zero());
  EXPECT_GT(walker->transform()->position().z, 5.0f);

  // A drag to the right: screen x becomes world x, and the walker turns and heads that way.
  const eng::Vector3 before = walker->transform()->position();
  sim.input().MoveNow({600.0f, 300.0f});
  sim.RunSeconds(1.0);
  EXPECT_GT(pc->moveDirection.x, 0.9f);
  EXPECT_NEAR(pc->moveDirection.z, 0.0f, 1e-4f);
  const eng::Vector3 moved = walker->transform()->position() - before;
  EXPECT_GT(moved.x, 5.0f);
  // The walker turns gradually and still gains some z on the way round, so the test asks for
  // mostly sideways movement and not for purely sideways movement.
  EXPECT_GT(moved.x, 2.0f * std::abs(moved.z));

  // Released: nothing moves.
  sim.input().ReleaseNow({600.0f, 300.0f});
  // The release is given two steps to be handled before the resting position is recorded.
  sim.Step(2);
  const eng::Vector3 released = walker->transform()->position();
  sim.Step(10);
  EXPECT_EQ(walker->transform()->position(), released);
}

}  // namespace
