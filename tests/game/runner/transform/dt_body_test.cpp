// The transform player body in a mini transform scene: forms from gates, what the road does to
// each form, climbs, and a run that dies only once.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/runner/transform/dt_level_events.h"
#include "tests/game/runner/transform/dt_scene.h"

namespace {

using namespace Gorgostomp;
using gs::testing::DTScene;

// The angle between two rotations, in degrees.
float TurnDegrees(eng::Quaternion a, eng::Quaternion b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
  // push the dot product just above 1, where acos gives NaN, hence the cap. For identity against a
  // 90 degree turn, the dot is about 0.7071, acos gives 45 degrees, and doubling gives 90.
  const float d = std::fmin(1.0f, std::fabs(eng::Quaternion::Dot(a, b)));
  return 2.0f * std::acos(d) * 57.29578f;
}

// Counts how often an event is raised while it lives.
struct EventCounter {
  // The handler captures this, so a counter must stay where it was built; a copy would leave the
  // event pointing at the original and remove the same id twice.
  explicit EventCounter(eng::Event& e) : event(e) { id = e.Add([this] { ++count; }); }
  ~EventCounter() { event.Remove(id); }
  // Held by reference, so the event must outlive the counter, whose destructor still uses it.
  eng::Event& event;
  uint64_t id = 0;
  int count = 0;
};

class DTBodyTest : public ::testing::Test {
 protected:
  // Runs once per test. Tests that build several scenes in a loop therefore also call ResetDTState
  // at the end of each pass.
  void TearDown() override { gs::testing::ResetDTState(); }
};

// Places the hazard the way a level does; a LandGate is the gate itself, on a Land road.
void PlaceHazard(DTScene& scene, DTHazard hazard, float z) {
  switch (hazard) {
    case DTHazard::Water: scene.Place("Water", z, /*solid=*/true); break;
    case DTHazard::LandGate: break;
    case DTHazard::Spike: scene.Place("Spike", z); break;
    case DTHazard::Trap: scene.Place("Trap", z); break;
    case DTHazard::RockWall: scene.Place("WallSolo", z); break;
    case DTHazard::Rock: scene.PlaceRock(z); break;
    case DTHazard::Climb: scene.Place("Copy", z); break;
  }
}

TEST_F(DTBodyTest, EveryFormMeetsEveryHazardAsTheSurvivalTableSays) {
  const std::vector<DTHazard> hazards = {DTHazard::Water, DTHazard::LandGate, DTHazard::Spike,
                                         DTHazard::Trap,  DTHazard::RockWall, DTHazard::Rock,
                                         DTHazard::Climb};
  // Form numbers run from 0 to kDTFormCount - 1 and serve both as the DTEType value and as the
  // gate's type. Each pair of form and hazard gets its own Sim and scene, so a death in one cannot
  // affect the next.
  for (int f = 0; f < kDTFormCount; ++f) {
    for (DTHazard hazard : hazards) {
      const DTEType form = static_cast<DTEType>(f);
      SCOPED_TRACE(std::string(FormName(form)) + " into hazard " +
                   std::to_string(static_cast<int>(hazard)));
      Sim sim;
      DTScene scene(sim);
      // A Land road is itself a hazard to the swimmer. The other cases use a different road type,
      // so the hazard under test decides the outcome and not the gate.
      const int road = hazard == DTHazard::LandGate ? static_cast<int>(DTERoadType::Land)
                                                    : static_cast<int>(DTERoadType::other);
      // The gate stands 3 m before the hazard, so the body has changed form by the time it gets
      // there.
      scene.PlaceGate(f, 2.0f, road);
      PlaceHazard(scene, hazard, 5.0f);
      scene.Start();
      sim.RunSeconds(2.0);
      // Fatal, because with the wrong form the comparison with the survival table would say
      // nothing.
      ASSERT_EQ(scene.body()->_etype, form);
      // The expected result comes from FormSurvives, so this checks that the body in the scene
      // agrees with the table. A wrong table entry would only show if the body behaved
      // differently.
      const bool survives = FormSurvives(form, hazard);
      EXPECT_EQ(scene.body()->dead(), !survives);
      EXPECT_EQ(scene.gm()->GameOver, !survives);  // the warning's fade has run by now
      gs::testing::ResetDTState();
    }
  }
}

TEST_F(DTBodyTest, SwimmerGateOnLandGivesTheSwimmerThenWarnsThenFails) {
  Sim sim;
  DTScene scene(sim);
  scene.PlaceGate(static_cast<int>(DTEType::Aqua), 3.0f, static_cast<int>(DTERoadType::Land));
  EventCounter warnings(DTLevelEvents::OnWarningEvent);
  EventCounter fails(DTLevelEvents::OnLevelFailEvent);
  scene.Start();
  // RunUntil returns as soon as the first warning is counted, so the checks below see the state
  // between the warning and the fail.
  ASSERT_TRUE(sim.RunUntil([&] { return warnings.count > 0; }, 3.0));
  DTCollsion* body = scene.body();
  EXPECT_EQ(body->_etype, DTEType::Aqua);
  EXPECT_FALSE(body->_rb->isKinematic);
  EXPECT_EQ(fails.count, 0);  // the fade comes first
  EXPECT_FALSE(scene.gm()->GameOver);
  // After the warning the rig only crawls, while an immediate fail such as Copy sets the speed to
  // 0.
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, 0.05f);
  // The fail has to follow the warning within one second, and all three game-over flags are
  // expected to be set with it.
  ASSERT_TRUE(sim.RunUntil([&] { return fails.count > 0; }, 1.0));
  EXPECT_TRUE(scene.gm()->GameOver);
  EXPECT_TRUE(scene.gm()->GameEnd);
  EXPECT_TRUE(scene.gm()->IsGameOver);
  // The steering switches itself off on the fail.
  EXPECT_FALSE(scene.rig()->GetComponent<DTController>()->enabled());
}

TEST_F(DTBodyTest, FlyerPassesSpikeUntouchedAndTheSpikeStaysArmed) {
  Sim sim;
  DTScene scene(sim);
  scene.PlaceGate(static_cast<int>(DTEType::Bird), 2.0f);
  eng::GameObject* spike = scene.Place("Spike", 5.0f);
  scene.Start();
  ASSERT_TRUE(scene.RunTo(7.0f));
  EXPECT_FALSE(scene.body()->dead());
  // The collider stays enabled, unlike the wall broken by the Rock form or the enemy that is
  // eaten, whose colliders are switched off.
  EXPECT_TRUE(spike->GetComponent<eng::Collider>()->enabled());
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, scene.rig()->_flySpeed);
  EXPECT_TRUE(scene.body()->_rb->isKinematic);
}

TEST_F(DTBodyTest, ABodyDiesOnceWhateverItMeetsAfterwards) {
  Sim sim;
  DTScene scene(sim);
  // The hazards stand 0.6 m apart and the last is at 3.8, so the trap kills first and the others
  // are met by a body that is already dead.
  scene.Place("Trap", 2.0f);
  scene.Place("Spike", 2.6f);
  scene.Place("WallSolo", 3.2f);
  scene.Place("Copy", 3.8f);
  EventCounter warnings(DTLevelEvents::OnWarningEvent);
  EventCounter fails(DTLevelEvents::OnLevelFailEvent);
  scene.Start();
  // The rig crawls at 0.05 after the warning, so the later hazards are met by a moved rig.
  scene.rig()->_defaultspeed = 6.0f;
  ASSERT_TRUE(sim.RunUntil([&] { return fails.count > 0; }, 3.0));
  // Drive the body through the rest by hand; the fail has stopped the rig.
  eng::Transform* rig = scene.rig()->transform();
  // Thirty moves of 0.1 m add 3 m. Each move is followed by a step, so the body meets every hazard
  // on the way instead of jumping over it.
  for (int i = 0; i < 30; ++i) {
    rig->SetPosition(rig->position() + eng::Vector3{0.0f, 0.0f, 0.1f});
    sim.Step();
  }
  // Shows that the body really went past the last hazard at 3.8; without this, the counts of 1
  // could come from a body that never arrived.
  ASSERT_GT(scene.playerZ(), 4.5f);
  // Leaves time for a second warning to fade into a second fail, if one had been started.
  sim.RunSeconds(1.0);
  EXPECT_EQ(warnings.count, 1);
  EXPECT_EQ(fails.count, 1);
}

TEST_F(DTBodyTest, ClimberClimbsFromCopyToBlastAndWalksOn) {
  Sim sim;
  DTScene scene(sim);
  scene.PlaceGate(static_cast<int>(DTEType::climber), 2.0f);
  scene.Place("Copy", 4.0f);
  scene.Start();
  DTGoForward* rig = scene.rig();
  ASSERT_TRUE(sim.RunUntil([&] { return rig->GoUp; }, 3.0));
  DTCollsion* body = scene.body();
  EXPECT_EQ(body->_etype, DTEType::climber);
  EXPECT_TRUE(body->_rb->isKinematic);
  // Taken on the step where the climb begins, so the height gained and the unchanged z below are
  // measured from the foot of the cliff.
  const eng::Vector3 foot = body->transform()->position();
  sim.RunSeconds(0.5);
  EXPECT_GT(body->transform()->position().y, foot.y + 1.0f);      // up the cliff
  EXPECT_NEAR(body->transform()->position().z, foot.z, 0.01f);    // not forward
  // The climb turns the current model a quarter turn about z, and the check reads the model's
  // local rotation, not the body's own.
  EXPECT_LT(TurnDegrees(body->CurrentModel()->transform()->localRotation(),
                        eng::Quaternion::Euler(0.0f, 0.0f, 90.0f)), 0.5f);

  // The top of the cliff: Blast ends the climb, Walk turns the model upright.
  const eng::Vector3 now = body->transform()->position();
  // Place only takes a distance along the road, so the height is set afterwards, 2 m above where
  // the climber is now.
  eng::GameObject* blast = scene.Place("Blast", 0.0f);
  blast->transform()->SetPosition({0.0f, now.y + 2.0f, now.z});
  ASSERT_TRUE(sim.RunUntil([&] { return !rig->GoUp; }, 2.0));
  // The body stays kinematic after the climb, because the climber form is kinematic on the ground
  // as well.
  EXPECT_TRUE(body->_rb->isKinematic);
  const float top = body->transform()->position().y;
  eng::GameObject* walk = scene.Place("Walk", 0.0f);
  walk->transform()->SetPosition({0.0f, top, body->transform()->position().z + 2.0f});
  ASSERT_TRUE(scene.RunTo(walk->transform()->position().z + 1.0f, 3.0));
  // Gives the turn back to upright time to finish before the rotation is compared.
  sim.RunSeconds(0.4);
  EXPECT_NEAR(body->transform()->position().y, top, 0.01f);  // walking on, not climbing
  EXPECT_LT(TurnDegrees(body->CurrentModel()->transform()->localRotation(),
                        eng::Quaternion::identity()), 0.5f);
  EXPECT_FALSE(body->dead());
}

TEST_F(DTBodyTest, CopyAsAnyFormButClimberFailsAtOnceWithoutAWarning) {
  for (int f = 0; f < kDTFormCount; ++f) {
    if (f == static_cast<int>(DTEType::climber)) continue;
    SCOPED_TRACE(std::string(FormName(static_cast<DTEType>(f))));
    Sim sim;
    DTScene scene(sim);
    scene.PlaceGate(f, 2.0f);
    scene.Place("Copy", 4.0f);
    EventCounter warnings(DTLevelEvents::OnWarningEvent);
    scene.Start();
    // GameOver is the signal to wait for, since no warning is expected on this path.
    ASSERT_TRUE(sim.RunUntil([&] { return scene.gm()->GameOver; }, 3.0));
    EXPECT_EQ(warnings.count, 0);
    // A speed of exactly 0 tells this immediate fail from the 0.05 crawl that follows a warning.
    EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, 0.0f);
    EXPECT_FALSE(scene.rig()->GoUp);
    gs::testing::ResetDTState();
  }
}

TEST_F(DTBodyTest, RockGateShowsOneVariantAndThePlayerGetsTheSameOne) {
  // The gate picks its variant at random, so several fixed seeds try different picks and keep each
  // run repeatable.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Sim sim(SimOptions{.seed = seed});
    DTScene scene(sim);
    DTGates* gate = scene.PlaceGate(static_cast<int>(DTEType::Rock), 3.0f);
    // One step before the run starts lets the gate make its choice, so the icon can be checked
    // before the player gets near it.
    sim.Step();
    // The icon of form 4, with exactly one variant shown; no other icon.
    for (int f = 0; f < kDTFormCount; ++f)
      EXPECT_EQ(gate->EvolveModelSprites[static_cast<size_t>(f)]->activeSelf(), f == 4);
    // Kept from before the pass, so the comparison with the body's variant proves that the player
    // receives the pick that was on display.
    const int shown = gate->SelectedChildNo;
    eng::Transform* icon = gate->EvolveModelSprites[4]->transform();
    for (int v = 0; v < kDTVariantCount; ++v)
      EXPECT_EQ(icon->GetChild(v)->gameObject()->activeSelf(), v == shown);
    EXPECT_EQ(gate->SelectedModelNo, 4);

    scene.Start();
    ASSERT_TRUE(scene.RunTo(4.0f));
    DTCollsion* body = scene.body();
    EXPECT_EQ(body->_etype, DTEType::Rock);
    EXPECT_EQ(body->index, 4);
    EXPECT_EQ(body->variant(), shown);
    EXPECT_TRUE(body->_rb->isKinematic);
    for (int f = 0; f < kDTFormCount; ++f)
      EXPECT_EQ(body->EvolveModels[static_cast<size_t>(f)]->activeSelf(), f == 4);
    eng::Transform* model = body->EvolveModels[4]->transform();
    for (int v = 0; v < kDTVariantCount; ++v)
      EXPECT_EQ(model->GetChild(v)->gameObject()->activeSelf(), v == shown);

    // The side passed is gone; the other keeps its icon and look but cannot be entered.
    auto* pair = gate->transform()->parent()->gameObject()->GetComponent<DTMainGate>();
    // Both sides lose their collider once one is taken, but only the side passed hides its
    // properties and sets isCollided. A side with its collider off and isCollided false is
    // therefore the one not chosen.
    DTGates* other = pair->Gate2.get();
    EXPECT_TRUE(gate->isCollided);
    EXPECT_FALSE(gate->_gateProperties->activeSelf());
    EXPECT_FALSE(gate->_collider->activeSelf());
    EXPECT_FALSE(other->isCollided);
    EXPECT_TRUE(other->_gateProperties->activeSelf());
    EXPECT_FALSE(other->_collider->activeSelf());
    EXPECT_TRUE(other->EvolveModelSprites[static_cast<size_t>(other->GateType)]->activeSelf());
    gs::testing::ResetDTState();
  }
}

TEST_F(DTBodyTest, ABodyTouchingBothSidesOfAPairInOneStepTakesOneForm) {
  Sim sim;
  DTScene scene(sim);
  // The sides stand 1 m apart, both across the player's line: it enters both in one step.
  DTGates* first = scene.PlaceGate(static_cast<int>(DTEType::Bird), 3.0f, 3, 1.0f);
  auto* pair = first->transform()->parent()->gameObject()->GetComponent<DTMainGate>();
  scene.Start();
  ASSERT_TRUE(scene.RunTo(4.0f));
  // Which side wins is left open, so the test finds the taken one and then checks the body against
  // it. Taking both forms in turn would leave isCollided set on both sides and fail the next
  // check.
  const bool firstTaken = pair->Gate1->isCollided;
  EXPECT_NE(firstTaken, pair->Gate2->isCollided) << "exactly one side is passed";
  const DTGates* taken = firstTaken ? pair->Gate1.get() : pair->Gate2.get();
  EXPECT_EQ(static_cast<int>(scene.body()->_etype), taken->GateType);
  EXPECT_EQ(scene.body()->index, taken->SelectedModelNo);
  gs::testing::ResetDTState();
}

TEST_F(DTBodyTest, RockFormBreaksRocksAndSoloWalls) {
  Sim sim;
  DTScene scene(sim);
  scene.PlaceGate(static_cast<int>(DTEType::Rock), 2.0f);
  eng::GameObject* rock = scene.PlaceRock(4.0f);
  eng::GameObject* wall = scene.Place("WallSolo", 6.0f);
  scene.Start();
  ASSERT_TRUE(scene.RunTo(7.0f));
  EXPECT_FALSE(scene.body()->dead());
  // The rock's whole form is off and its pieces fly (a physics body each).
  EXPECT_FALSE(rock->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_FALSE(rock->transform()->GetChild(1)->gameObject()->activeSelf());
  // Child 2 is one of the pieces; the Rigidbody on it is what shows that it has been set loose.
  EXPECT_NE(rock->transform()->GetChild(2)->gameObject()->GetComponent<eng::Rigidbody>(), nullptr);
  // The wall shows its broken form and lets the player through.
  EXPECT_TRUE(wall->transform()->GetChild(0)->gameObject()->activeSelf());
  // The wall's own mesh is hidden while its child 0 shows the broken form, so the two are never
  // drawn together. With the collider off as well, the player can pass.
  EXPECT_FALSE(wall->GetComponent<eng::MeshRenderer>()->enabled());
  EXPECT_FALSE(wall->GetComponent<eng::Collider>()->enabled());
}

TEST_F(DTBodyTest, LevelUpPortalGrowsTheBodyMoreAsObstacleBreaker) {
  struct Case {
    int form;
    float growth;
  };
  // _evolveAmmount 0.3, and one more as Obsticle.
  const std::vector<Case> cases = {{static_cast<int>(DTEType::Default), 0.3f},
                                   {static_cast<int>(DTEType::Obsticle), 1.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormName(static_cast<DTEType>(c.form))));
    Sim sim;
    DTScene scene(sim);
    scene.PlaceGate(c.form, 2.0f);
    eng::GameObject* portal = scene.Place("GateLevelUp", 9.0f);
    scene.Start();
    ASSERT_TRUE(scene.RunTo(4.0f));
    sim.RunSeconds(0.3);  // the gate's pulse is over
    const float before = scene.body()->transform()->localScale().x;
    // The scale above must be read before the portal at 9 is reached, or the growth would already
    // be part of it.
    ASSERT_LT(scene.playerZ(), 8.0f);
    ASSERT_TRUE(scene.RunTo(10.0f));
    sim.RunSeconds(1.2);
    EXPECT_FALSE(portal->activeSelf());
    // Growth is added to the current scale and not multiplied: a body at 1.0 would end at 1.3 as
    // Default and at 2.3 as Obsticle.
    EXPECT_NEAR(scene.body()->transform()->localScale().x, before + c.growth, 1e-3f);
    // The camera rises to local height 20.
    EXPECT_NEAR(eng::Camera::main()->transform()->localPosition().y, 20.0f, 1e-3f);
    gs::testing::ResetDTState();
  }
}

TEST_F(DTBodyTest, RampLiftsTheModelWithTheBodysColliderOffUntilItLands) {
  Sim sim;
  DTScene scene(sim);
  eng::GameObject* ramp = scene.Place("Ramp", 3.0f);
  scene.Start();
  eng::Collider* own = scene.body()->GetComponent<eng::Collider>();
  DTCollsion* body = scene.body();
  // The variant on show jumps (not a hidden one) and lands where it stood.
  eng::Transform* shown = body->CurrentModel()->transform()->GetChild(body->variant());
  const eng::Vector3 rest = shown->localPosition();
  // The body's own collider going off marks the start of the jump, and its return below marks the
  // landing.
  ASSERT_TRUE(sim.RunUntil([&] { return !own->enabled(); }, 2.0));
  EXPECT_FALSE(ramp->GetComponent<eng::Collider>()->enabled());
  const float speed = scene.rig()->_defaultspeed;
  float highest = rest.y;
  ASSERT_TRUE(sim.RunUntil(
      [&] {
        // The predicate also samples the height each time it is asked, so the peak is caught while
        // the jump is under way. By the time the wait ends, the model is back at its resting
        // height.
        highest = std::max(highest, shown->localPosition().y);
        return own->enabled();
      },
      1.0));
  EXPECT_GT(highest, rest.y + 0.5f);
  EXPECT_NEAR(shown->localPosition().y, rest.y, 1e-3f);
  // The jump moves only the shown variant, so the rig's speed at landing must equal its speed at
  // take-off.
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, speed);
  EXPECT_FALSE(body->dead());
}

TEST_F(DTBodyTest, EnemyIsEatenAndBoostSpeedsTheRunAndTheModel) {
  Sim sim;
  DTScene scene(sim);
  eng::GameObject* enemy = scene.Place("Enemy", 3.0f);
  eng::Animator* enemyAnim = nullptr;
  // The DTEnemy sits on a child of the object that carries the collider, so the hit has to reach
  // the component below it.
  eng::BuildTree([&] {
    eng::GameObject* figure = eng::GameObject::Create("EnemyFigure", enemy->transform());
    enemyAnim = figure->AddComponent<eng::Animator>();
    figure->AddComponent<DTEnemy>()->_anim = enemyAnim;
  });
  scene.Place("Boost", 6.0f);
  scene.Start();
  ASSERT_TRUE(scene.RunTo(7.0f));
  EXPECT_FALSE(enemy->GetComponent<eng::Collider>()->enabled());
  bool died = false;
  // Looks through the whole history, so calls made after the trigger do not hide it.
  for (const eng::AnimatorCall& call : enemyAnim->history())
    died = died || (call.kind == eng::AnimatorCallKind::Trigger && call.name == "isDied");
  EXPECT_TRUE(died);
  EXPECT_FALSE(scene.body()->dead());
  // The boost has to reach two places: the rig's speed and the playback speed of the current
  // model's animator.
  EXPECT_FLOAT_EQ(scene.rig()->_defaultspeed, scene.rig()->_boostSpeed);
  EXPECT_FLOAT_EQ(scene.body()->CurrentAnimator()->speed, 1.4f);
}

}  // namespace
