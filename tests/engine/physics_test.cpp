/*
 * Tests the physics world from the outside: trigger and collision callbacks, rigid body motion,
 * collider shapes, spatial queries, and edits made from inside callbacks. A test builds objects,
 * advances the world, then compares the lines that Probe components have appended to one shared
 * journal. That journal outlives a single test, so the fixture empties it at setup and tests clear
 * it again wherever a count must belong to certain steps. Tests that need scripts to run or
 * destroyed objects to go must advance by engine frames; the others step the physics alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/runtime/runtime.h"

using namespace eng;

namespace {

// Several expected numbers below are worked out from this step length, such as landing times,
// impulse speeds and the 0.2 m a runner moves per step, so changing it means working them out
// again.
constexpr float kStep = 0.02f;

// The static local is built on first use and handed out by reference, so probes and tests write
// and read the same list. Lines pile up until someone clears them.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Matches whole lines, not parts of them: "g1.TriggerExit:runner" does not count
// "g11.TriggerExit:runner". A line that never occurred gives 0, which is how tests assert silence.
size_t CountOf(const std::string& line) {
  return static_cast<size_t>(std::count(Journal().begin(), Journal().end(), line));
}

// Writes every physics callback it gets as "<object>.<Callback>:<other object>".
struct Probe : MonoBehaviour {
  // The receiver's own name comes first and the other collider's object second, so one overlap
  // seen from both sides gives two different lines, such as "rig.TriggerEnter:gate" and
  // "gate.TriggerEnter:rig".
  void Note(const char* what, const Collider* other) {
    Journal().push_back(name() + "." + what + ":" + other->name());
  }
  void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o); }
  void OnTriggerStay(Collider* o) override { Note("TriggerStay", o); }
  void OnTriggerExit(Collider* o) override { Note("TriggerExit", o); }
  void OnCollisionEnter(const Collision& c) override {
    Note("CollisionEnter", c.collider);
    // Kept by value so that a test can inspect the contact after the step has returned. A later
    // enter overwrites it.
    lastEnter = c;
  }
  void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.collider); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider); }
  Collision lastEnter;
};

// None means that no Rigidbody is added, which makes the object a static collider.
enum class BodyKind { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }

  // Runs no engine frame, so a test that uses this alone moves its objects by hand between steps.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) physics.Step(kStep);
  }
  // A whole engine frame (fixed updates, end-of-frame destroys) followed by the physics step.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The engine goes first so that positions set in FixedUpdate, and objects destroyed at the
      // end of the frame, are already in place when the physics step looks for overlaps.
      engine.Frame(kStep);
      physics.Step(kStep);
    }
  }

  // Builds a box collider with a Probe at the given place. Gravity is off on any body added here,
  // so even dynamic objects stay where the test put them; a test that wants a fall has to switch
  // it on.
  static GameObject* Make(const std::string& name, Vector3 position, bool trigger,
                          BodyKind body = BodyKind::None) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>()->isTrigger = trigger;
    go->AddComponent<Probe>();
    if (body != BodyKind::None) {
      auto* rb = go->AddComponent<Rigidbody>();
      rb->isKinematic = body == BodyKind::Kinematic;
      rb->useGravity = false;
    }
    return go;
  }

  Engine engine;
  // Must stay declared after the engine: members are initialised in declaration order, and this
  // reference is bound through the engine object.
  PhysicsWorld& physics = engine.physics();
};

// --- trigger rules ---------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerPairKindsFollowTheRigidbodyRule) {
  // A pair reports when at least one side is a trigger and at least one side has a Rigidbody,
  // kinematic or not. The last case has two bodies but no trigger, the third a trigger but no
  // body, and both stay silent.
  struct Case {
    const char* name;
    bool aTrigger;
    BodyKind aBody;
    bool bTrigger;
    BodyKind bBody;
    bool reports;
  };
  const std::vector<Case> cases = {
      {"trigger + kinematic", true, BodyKind::None, false, BodyKind::Kinematic, true},
      {"trigger + dynamic", true, BodyKind::None, false, BodyKind::Dynamic, true},
      {"trigger + static", true, BodyKind::None, false, BodyKind::None, false},
      {"two static triggers", true, BodyKind::None, true, BodyKind::None, false},
      {"kinematic trigger + static", true, BodyKind::Kinematic, false, BodyKind::None, true},
      {"two kinematic triggers", true, BodyKind::Kinematic, true, BodyKind::Kinematic, true},
      {"two kinematic solids", false, BodyKind::Kinematic, false, BodyKind::Kinematic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    GameObject* a = Make("a", {0, 0, 0}, c.aTrigger, c.aBody);
    // Unit boxes half a unit apart overlap by 0.5, so in every case the silence or the callbacks
    // come from the pair rule and not from the distance.
    GameObject* b = Make("b", {0.5f, 0, 0}, c.bTrigger, c.bBody);
    Step(3);
    if (c.reports) {
      // Enter once on both sides on the first step, then a stay per step on both sides.
      ASSERT_EQ(Journal().size(), 6u);
      std::vector<std::string> first(Journal().begin(), Journal().begin() + 2);
      // Which side is told first is left open, so the two enter lines are sorted before the
      // comparison.
      std::sort(first.begin(), first.end());
      EXPECT_EQ(first, (std::vector<std::string>{"a.TriggerEnter:b", "b.TriggerEnter:a"}));
      EXPECT_EQ(CountOf("a.TriggerStay:b"), 2u);
      EXPECT_EQ(CountOf("b.TriggerStay:a"), 2u);
    } else {
      EXPECT_TRUE(Journal().empty());
    }
    Object::Destroy(a);
    Object::Destroy(b);
    // The destroys are carried out by an engine frame, not by a bare step. Without it the next
    // case would start with this case's "a" and "b" still overlapping its own.
    Frame();
  }
}

TEST_F(PhysicsTest, EnterStayExitOnTheExactSteps) {
  GameObject* gate = Make("gate", {0, 0, 0}, true);
  GameObject* rig = GameObject::Create("rig");
  rig->AddComponent<SphereCollider>()->radius = 0.25f;
  rig->AddComponent<Rigidbody>()->isKinematic = true;
  rig->AddComponent<Probe>();
  (void)gate;
  // The sphere overlaps the unit box while |x| < 0.75: x = -2 + 0.1 k for k = 13..27.
  std::vector<int> enters, stays, exits;
  for (int k = 1; k <= 40; ++k) {
    // The limit of 0.75 is the box half width 0.5 plus the radius 0.25. It falls midway between
    // sampled positions (k = 12 gives -0.8, k = 13 gives -0.7), so float rounding cannot shift the
    // step on which the pair starts or ends.
    rig->transform()->SetPosition({-2.0f + 0.1f * static_cast<float>(k), 0, 0});
    // Cleared before each step so that whatever is found afterwards belongs to step k.
    Journal().clear();
    Step();
    if (CountOf("rig.TriggerEnter:gate")) enters.push_back(k);
    if (CountOf("rig.TriggerStay:gate")) stays.push_back(k);
    if (CountOf("rig.TriggerExit:gate")) exits.push_back(k);
    EXPECT_EQ(CountOf("gate.TriggerEnter:rig"), CountOf("rig.TriggerEnter:gate"));
    EXPECT_EQ(CountOf("gate.TriggerExit:rig"), CountOf("rig.TriggerExit:gate"));
  }
  EXPECT_EQ(enters, std::vector<int>{13});
  // The enter step 13 brings no stay, so stays run from 14 to 27, which is 14 steps. The exit
  // comes on 28, the first step with the shapes apart.
  EXPECT_EQ(stays.size(), 14u);
  EXPECT_EQ(stays.front(), 14);
  EXPECT_EQ(stays.back(), 27);
  EXPECT_EQ(exits, std::vector<int>{28});
}

TEST_F(PhysicsTest, OverlapIsExactForRotatedShapes) {
  // A unit box turned 45 degrees about Y reaches 0.707 along X and Z at its corners only; its
  // bounds reach 0.707 everywhere, so near the bounds' corner the shapes do not touch.
  GameObject* diamond = Make("diamond", {0, 0, 0}, true);
  diamond->transform()->SetEulerAngles({0, 45, 0});
  GameObject* rig = GameObject::Create("rig");
  rig->AddComponent<SphereCollider>()->radius = 0.1f;
  rig->AddComponent<Rigidbody>()->isKinematic = true;
  rig->AddComponent<Probe>();
  // The turned box covers |x| + |z| < 0.707. Here the sum is 1.2, which puts the centre about 0.35
  // from the nearest face, more than the radius of 0.1.
  rig->transform()->SetPosition({0.6f, 0, 0.6f});  // inside the bounds, outside the box
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:diamond"), 0u);
  // The sum is now 0.6, below 0.707, so the sphere's centre itself lies inside the box.
  rig->transform()->SetPosition({0.6f, 0, 0});  // inside the box, near its X corner
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:diamond"), 1u);
  // Same for two boxes, where axis-aligned ones may skip the narrowphase.
  rig->GetComponent<SphereCollider>()->SetEnabled(false);
  // Half of 0.4 is 0.2, which puts the near corner at 0.6 - 0.2 = 0.4 on both axes. The sum 0.8
  // still exceeds 0.707, so the boxes are apart although their bounds overlap.
  rig->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};  // nearest corner at 0.4, 0.4
  rig->transform()->SetPosition({0.6f, 0, 0.6f});
  Journal().clear();
  Step();
  // Checks two things at once: the new box does not pair on bounds alone, and the sphere disabled
  // during its overlap leaves no exit line.
  EXPECT_TRUE(Journal().empty());
  // Unturned, the box reaches 0.5 on both axes and the rig's corner at 0.4 is inside it.
  diamond->transform()->SetEulerAngles({0, 0, 0});  // now its box is its bounds
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:diamond"), 1u);
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsFireNothing) {
  struct Case {
    const char* name;
    bool disableCollider;  // else deactivate the object
  };
  for (const Case& c : {Case{"disabled collider", true}, Case{"inactive object", false}}) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    GameObject* trig = Make("trig", {0, 0, 0}, true);
    GameObject* rig = Make("rig", {0.2f, 0, 0}, false, BodyKind::Kinematic);
    // The argument says whether the trigger is off, so it is negated for both setters: off(true)
    // disables the collider or deactivates the object, depending on the case.
    auto off = [&](bool value) {
      if (c.disableCollider) {
        trig->GetComponent<BoxCollider>()->SetEnabled(!value);
      } else {
        trig->SetActive(!value);
      }
    };
    off(true);
    Step(3);
    EXPECT_TRUE(Journal().empty());

    // Switched on while overlapping: one enter.
    off(false);
    Step();
    EXPECT_EQ(CountOf("rig.TriggerEnter:trig"), 1u);
    // Switched off while overlapping: the pair just ends, with no exit, no stay.
    Journal().clear();
    off(true);
    Step(2);
    EXPECT_TRUE(Journal().empty());
    // And on again: a fresh enter.
    off(false);
    Step();
    EXPECT_EQ(CountOf("rig.TriggerEnter:trig"), 1u);
    EXPECT_EQ(CountOf("trig.TriggerEnter:rig"), 1u);
    Object::Destroy(trig);
    Object::Destroy(rig);
    Frame();
  }
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirRigidbodyObjectToo) {
  GameObject* body = GameObject::Create("body");
  auto* rb = body->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  body->AddComponent<Probe>();
  // Neither child has a Rigidbody of its own; both belong to the one on the parent.
  GameObject* part = GameObject::Create("part", body->transform());
  part->AddComponent<BoxCollider>();
  part->AddComponent<Probe>();
  // A trigger on the same body overlapping its own solid part never pairs with it.
  GameObject* own = GameObject::Create("own", body->transform());
  own->AddComponent<BoxCollider>()->isTrigger = true;
  own->AddComponent<Probe>();
  // The zone overlaps both children, which gives two pairs. Each pair is reported to the child's
  // object, to the body above it and to the zone.
  Make("zone", {0.3f, 0, 0}, true);
  Step();
  EXPECT_EQ(CountOf("part.TriggerEnter:zone"), 1u);
  EXPECT_EQ(CountOf("body.TriggerEnter:zone"), 2u);  // through part and through own
  EXPECT_EQ(CountOf("own.TriggerEnter:zone"), 1u);
  EXPECT_EQ(CountOf("zone.TriggerEnter:part"), 1u);
  EXPECT_EQ(CountOf("zone.TriggerEnter:own"), 1u);
  EXPECT_EQ(CountOf("own.TriggerEnter:part"), 0u);
  EXPECT_EQ(part->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
}

// A rig moved by code along a winding path at the fixed step, like the runner.
struct PathRunner : MonoBehaviour {
  float z = -2.0f;
  void FixedUpdate() override {
    z += 10.0f * Time::fixedDeltaTime;
    transform()->SetPosition({0.3f * std::sin(z * 0.2f), 0.5f, z});
  }
};

TEST_F(PhysicsTest, KinematicRunnerCrossesTwentyTriggersInOrder) {
  // Gates sit at z = 3, 6, ... 60 and are 1 deep, leaving 2 m clear between neighbours. The runner
  // is out of one gate before it reaches the next, which gives the strict enter, exit order
  // expected below.
  for (int i = 0; i < 20; ++i) {
    GameObject* g =
        Make("g" + std::to_string(i), {0, 0.5f, 3.0f * static_cast<float>(i + 1)}, true);
    g->GetComponent<BoxCollider>()->size = {4, 2, 1};
  }
  GameObject* runner = GameObject::Create("runner");
  runner->AddComponent<CapsuleCollider>()->radius = 0.3f;
  runner->AddComponent<Rigidbody>()->isKinematic = true;
  runner->AddComponent<PathRunner>();
  runner->AddComponent<Probe>();
  // Starting at z = -2, the run ends near 68, past the last gate at 60, so the last exit is
  // recorded too.
  Frame(350);  // 70 m at 10 m/s

  std::vector<std::string> seen;
  // Searching backwards from position 0 can match at the start only, so this is a prefix test. It
  // drops the stay lines and the gates' own lines and keeps the order of the rest.
  for (const std::string& line : Journal())
    if (line.rfind("runner.TriggerEnter", 0) == 0 || line.rfind("runner.TriggerExit", 0) == 0)
      seen.push_back(line);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    expected.push_back("runner.TriggerEnter:g" + std::to_string(i));
    expected.push_back("runner.TriggerExit:g" + std::to_string(i));
  }
  EXPECT_EQ(seen, expected);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(CountOf("g" + std::to_string(i) + ".TriggerEnter:runner"), 1u);
    EXPECT_EQ(CountOf("g" + std::to_string(i) + ".TriggerExit:runner"), 1u);
  }
}

TEST_F(PhysicsTest, IgnoreCollisionSuppressesAPair) {
  GameObject* trig = Make("trig", {0, 0, 0}, true);
  GameObject* rig = Make("rig", {0.2f, 0, 0}, false, BodyKind::Kinematic);
  auto* a = trig->GetComponent<BoxCollider>();
  auto* b = rig->GetComponent<BoxCollider>();
  Physics::IgnoreCollision(a, b);
  // Asked with the arguments swapped: the setting belongs to the pair, whichever collider is named
  // first.
  EXPECT_TRUE(Physics::GetIgnoreCollision(b, a));
  Step(3);
  EXPECT_TRUE(Journal().empty());
  Physics::IgnoreCollision(a, b, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(a, b));
  Step();
  // The two have overlapped all along, so lifting the ignore starts the pair with an enter on the
  // next step.
  EXPECT_EQ(CountOf("rig.TriggerEnter:trig"), 1u);

  // Solid pairs: an ignored falling box passes through the ground, silently.
  GameObject* ground = Make("ground", {20, 0, 0}, false);
  ground->GetComponent<BoxCollider>()->size = {10, 1, 10};
  GameObject* box = Make("box", {20, 2, 0}, false, BodyKind::Dynamic);
  box->GetComponent<Rigidbody>()->useGravity = true;
  Physics::IgnoreCollision(ground->GetComponent<BoxCollider>(), box->GetComponent<BoxCollider>());
  Journal().clear();
  // 60 steps are 1.2 s, a free fall of about 7 m at normal gravity, so the box ends near y = -5.
  // Had it been stopped by the ground it would rest near y = 1.
  Step(60);
  EXPECT_LT(box->transform()->position().y, -2.0f);
  EXPECT_EQ(CountOf("box.CollisionEnter:ground"), 0u);
}

// --- rigid bodies ----------------------------------------------------------------------------

TEST_F(PhysicsTest, FallingBodyLandsOnAStaticBoxWithOneEnter) {
  GameObject* ground = Make("ground", {0, 0, 0}, false);
  ground->GetComponent<BoxCollider>()->size = {10, 1, 10};  // top at y = 0.5
  GameObject* ball = GameObject::Create("ball");
  ball->transform()->SetPosition({0, 3, 0});
  ball->AddComponent<SphereCollider>();
  auto* rb = ball->AddComponent<Rigidbody>();
  auto* probe = ball->AddComponent<Probe>();
  Step(10);
  EXPECT_LT(ball->transform()->position().y, 3.0f);  // falling under gravity
  EXPECT_LT(rb->velocity().y, -1.0f);
  // The 2 m drop takes about 0.64 s, some 32 steps, so most of the 150 steps are spent resting.
  // That is why well over 50 stays are expected, along with a single enter and no exit.
  Step(140);

  // Resting height is the ground's top at 0.5 plus the sphere's radius of 0.5.
  EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.05f);
  EXPECT_EQ(CountOf("ball.CollisionEnter:ground"), 1u);
  EXPECT_EQ(CountOf("ground.CollisionEnter:ball"), 1u);
  EXPECT_EQ(CountOf("ball.CollisionExit:ground"), 0u);
  EXPECT_GT(CountOf("ball.CollisionStay:ground"), 50u);
  // Seen from the ball: the ground comes up at it, and the contact normal points up.
  const Collision& hit = probe->lastEnter;
  EXPECT_EQ(hit.gameObject, ground);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // The relative velocity is the other side's minus the ball's own. The ball lands at about -6.3
  // m/s on a still ground, so the value is positive.
  EXPECT_GT(hit.relativeVelocity.y, 4.0f);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_GT(hit.contacts[0].normal.y, 0.9f);
  EXPECT_NEAR(hit.contacts[0].point.y, 0.5f, 0.1f);
}

TEST_F(PhysicsTest, ExplosionPushesBodiesAwayWithFalloff) {
  struct Case {
    const char* name;
    Vector3 at;
    float expectedSpeed;  // impulse 100 on 1 kg: 100 * (1 - distance to surface / 10)
    Vector3 away;
  };
  // Distances run to the sphere's surface, 0.5 nearer than its centre: 2 gives 1.5 and a speed of
  // 85, 4 gives 3.5 and 65, and 11 gives 10.5, beyond the radius of 10, so no push.
  const std::vector<Case> cases = {
      {"near", {2, 0, 0}, 85.0f, {1, 0, 0}},
      {"far", {0, 0, -4}, 65.0f, {0, 0, -1}},
      {"outside the radius", {0, 11, 0}, 0.0f, {0, 1, 0}},
  };
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create(c.name);
    go->transform()->SetPosition(c.at);
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    // Stored in the order of the cases, since the check below uses one index for both lists.
    bodies.push_back(rb);
  }
  Step();
  for (Rigidbody* rb : bodies)
    rb->AddExplosionForce(100.0f, {0, 0, 0}, 10.0f, 0.0f, ForceMode::Impulse);
  Step();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Vector3 v = bodies[i]->velocity();
    EXPECT_NEAR(v.magnitude(), cases[i].expectedSpeed, 0.5f);
    // A body that was not pushed has no direction of travel to compare.
    if (cases[i].expectedSpeed > 0) {
      EXPECT_GT(Vector3::Dot(v.normalized(), cases[i].away), 0.99f);
    }
  }
  // An upwards modifier lowers the apparent centre, so the push also lifts.
  bodies[0]->SetVelocity({});
  bodies[0]->transform()->SetPosition({2, 0, 0});
  bodies[0]->AddExplosionForce(100.0f, {0, 0, 0}, 10.0f, 1.0f, ForceMode::Impulse);
  Step();
  // With the centre lowered to y = -1 the push points along (2, 1, 0), so about 0.45 of it goes
  // upwards, far more than the 10 asked for.
  EXPECT_GT(bodies[0]->velocity().y, 10.0f);
}

TEST_F(PhysicsTest, FieldChangesTakeEffectAtTheNextStep) {
  // A kinematic prop is knocked away once it stops being kinematic (the detector case).
  GameObject* prop = Make("prop", {0, 0, 0}, false, BodyKind::Kinematic);
  auto* rb = prop->GetComponent<Rigidbody>();
  rb->AddForce({0, 0, -300});  // ignored: still kinematic
  Step();
  EXPECT_EQ(prop->transform()->position(), Vector3::zero());
  rb->isKinematic = false;
  // The same push as the one ignored above. A result of -6 and not -12 shows that the earlier
  // force was dropped, not saved up.
  rb->AddForce(Vector3::back() * 300.0f);
  Step();
  EXPECT_NEAR(rb->velocity().z, -6.0f, 0.01f);  // 300 N on 1 kg for 0.02 s

  // Growing a trigger, or turning a solid into one, starts a pair.
  GameObject* zone = Make("zone", {5, 0, 0}, true);
  Make("rig", {7, 0, 0}, false, BodyKind::Kinematic);
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:zone"), 0u);
  // The zone's edge moves from 5.5 to 7, past the rig's near face at 6.5.
  zone->GetComponent<BoxCollider>()->size = {4, 1, 1};
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:zone"), 1u);
  zone->GetComponent<BoxCollider>()->size = {1, 1, 1};
  // Size 1 times scale 4 covers the same space as size 4 did. Both changes happen between two
  // steps, so the pair carries on with a stay.
  zone->transform()->SetLocalScale({4, 1, 1});  // the scale counts as well
  Journal().clear();
  Step();
  EXPECT_EQ(CountOf("rig.TriggerStay:zone"), 1u);
  // Losing the trigger flag ends the pair with an exit, unlike disabling a collider, which ends it
  // silently.
  zone->GetComponent<BoxCollider>()->isTrigger = false;  // static solid + kinematic: nothing
  Step();
  EXPECT_EQ(CountOf("rig.TriggerExit:zone"), 1u);
}

TEST_F(PhysicsTest, ShapesFollowTheLossyScale) {
  struct Case {
    const char* name;
    Vector3 scale;
    Vector3 euler;
    Vector3 size;  // expected bounds size
  };
  GameObject* parent = GameObject::Create("parent");
  GameObject* go = GameObject::Create("shape", parent->transform());
  auto* box = go->AddComponent<BoxCollider>();
  box->size = {1, 2, 3};
  auto* sphere = go->AddComponent<SphereCollider>();
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->direction = 0;
  capsule->height = 4;
  // The parent's scale applies along the child's own axes before the turn: box size (1, 2, 3)
  // times (2, 1, 1) is (2, 2, 3), and 90 degrees about Y swaps X and Z to give (3, 2, 2). A
  // capsule's width takes the larger of its two cross scales. Its length cannot fall below its
  // width: 4 * 0.2 = 0.8 is less than 1, so it becomes a ball of size 1.
  const std::vector<std::pair<Collider*, Case>> cases = {
      {box, {"box, parent scale", {2, 1, 1}, {0, 0, 0}, {2, 2, 3}}},
      {box, {"box, turned about Y", {2, 1, 1}, {0, 90, 0}, {3, 2, 2}}},
      {sphere, {"sphere takes the largest axis", {1, 3, 1}, {0, 0, 0}, {3, 3, 3}}},
      {capsule, {"capsule along X", {1, 1, 1}, {0, 0, 0}, {4, 1, 1}}},
      {capsule, {"capsule scaled across", {1, 2, 1}, {0, 0, 0}, {4, 2, 2}}},
      {capsule, {"capsule shorter than wide is a ball", {0.2f, 1, 1}, {0, 0, 0}, {1, 1, 1}}},
  };
  for (const auto& [collider, c] : cases) {
    SCOPED_TRACE(c.name);
    parent->transform()->SetLocalScale(c.scale);
    go->transform()->SetLocalEulerAngles(c.euler);
    // Read with no step in between, so bounds must follow transform changes at once.
    Vector3 size = collider->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
  }
  // Bullet gets the same shapes: the scaled capsule is hit by a ray at its scaled radius.
  parent->transform()->SetLocalScale({1, 2, 1});
  go->transform()->SetLocalEulerAngles({0, 0, 0});
  // All three shapes share one object. Left enabled, the box would stop the ray first at y = 2,
  // and the sphere, also scaled to radius 1, would tie with the capsule.
  box->SetEnabled(false);
  sphere->SetEnabled(false);
  EXPECT_EQ(box->bounds().size(), Vector3::zero());  // disabled: empty bounds
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider, capsule);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, MovingAnAncestorMovesItsColliders) {
  GameObject* level = GameObject::Create("level");
  GameObject* segment = GameObject::Create("segment", level->transform());
  GameObject* zone = Make("zone", {0, 0, 0}, true);
  zone->transform()->SetParent(segment->transform());
  Make("rig", {5, 0, 0}, false, BodyKind::Kinematic);
  Step();
  EXPECT_TRUE(Journal().empty());
  level->transform()->SetPosition({5, 0, 0});  // two levels up
  Step();
  EXPECT_EQ(CountOf("rig.TriggerEnter:zone"), 1u);
  // The zone shrinks to a width of 0.1 about x = 5, still inside the rig's box, so the pair must
  // survive the change.
  segment->transform()->SetLocalScale({0.1f, 0.1f, 0.1f});  // still overlapping, smaller
  Step();
  EXPECT_EQ(CountOf("rig.TriggerExit:zone"), 0u);
  GameObject* elsewhere = GameObject::Create("elsewhere");
  elsewhere->transform()->SetPosition({-20, 0, 0});
  // The zone's local position is zero, so under the new parent it lands at x = -20, far from the
  // rig. The collider is still live, so this is a real separation and reports an exit.
  zone->transform()->SetParent(elsewhere->transform(), false);  // keeps its local pose
  Step();
  EXPECT_EQ(CountOf("rig.TriggerExit:zone"), 1u);
}

// --- queries ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderItIsAllowedTo) {
  Make("trigger", {0, 0, 3}, true);
  Make("near", {0, 0, 5}, false);
  GameObject* far = Make("far", {0, 0, 10}, false);
  far->layer = 8;
  GameObject* body = Make("body", {0, 0, 15}, false, BodyKind::Dynamic);

  struct Case {
    const char* name;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
  };
  const std::vector<Case> cases = {
      {"triggers count by default", INFINITY, -1, QueryTriggerInteraction::UseGlobal, "trigger",
       2.5f},
      {"triggers skipped", INFINITY, -1, QueryTriggerInteraction::Ignore, "near", 4.5f},
      {"layer mask", INFINITY, 1 << 8, QueryTriggerInteraction::UseGlobal, "far", 9.5f},
      {"default layer only", INFINITY, 1 << 0, QueryTriggerInteraction::Ignore, "near", 4.5f},
      {"too short", 2.0f, -1, QueryTriggerInteraction::UseGlobal, nullptr, 0.0f},
      {"nothing on the mask", INFINITY, 1 << 3, QueryTriggerInteraction::UseGlobal, nullptr, 0.0f},
  };
  // No step yet: queries still see colliders enabled since the last one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 2 on purpose. The distances must still come out in world units, so
    // the ray has to normalise it; the overload without a hit is then asked with a unit direction
    // and must agree.
    bool any = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(any, c.expected != nullptr);
    EXPECT_EQ(any, Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers));
    // Also skips a case whose result was unexpected, as there would be no collider or no name to
    // compare.
    if (!any || !c.expected) continue;
    EXPECT_EQ(hit.collider->name(), c.expected);
    // The ray starts at the origin along Z, so distance and z are the same number: the near face,
    // half a unit before the box's centre.
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
  Physics::queriesHitTriggers = false;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "near");
  // The flag is static and outlasts this test's engine, so it is put back for whatever runs next.
  Physics::queriesHitTriggers = true;

  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> names;
  for (const RaycastHit& h : all) names.push_back(h.collider->name());
  // Compared without sorting: hits must come back nearest first.
  EXPECT_EQ(names, (std::vector<std::string>{"trigger", "near", "far", "body"}));
  EXPECT_EQ(all.back().rigidbody, body->GetComponent<Rigidbody>());

  // A ray that starts inside a collider does not see it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "far");
  // A zero direction finds nothing.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero(), hit));
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersTouchingIt) {
  Make("a", {1, 0, 0}, false);
  GameObject* b = Make("b", {0, 0, 2.2f}, true);
  b->layer = 4;
  Make("far", {6, 0, 0}, false);
  Step();
  // Sorts the names so that the checks do not depend on the order in which the query returns
  // colliders.
  auto names = [](std::vector<Collider*> found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  // What counts is the nearest surface, not the centre: "b" is centred at 2.2 but its face is at
  // 1.7, inside the radius of 2, while "far" begins at 5.5.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.0f)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.0f, 1 << 4)),
            (std::vector<std::string>{"b"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2.0f, -1, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"a"}));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.3f).empty());
}

// --- changes from inside callbacks -----------------------------------------------------------

struct Eater : MonoBehaviour {
  enum class Mode { DestroyOther, DestroyOwnCollider, DeactivateOther };
  Mode mode = Mode::DestroyOther;
  void OnTriggerEnter(Collider* other) override {
    Journal().push_back("eat:" + other->name());
    switch (mode) {
      case Mode::DestroyOther:
        Object::Destroy(other->gameObject());
        break;
      case Mode::DestroyOwnCollider:
        Object::Destroy(GetComponent<BoxCollider>());
        break;
      case Mode::DeactivateOther:
        other->gameObject()->SetActive(false);
        break;
    }
  }
};

TEST_F(PhysicsTest, ChangingTheWorldInsideTriggerEnterIsSafe) {
  for (Eater::Mode mode :
       {Eater::Mode::DestroyOther, Eater::Mode::DestroyOwnCollider, Eater::Mode::DeactivateOther}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Journal().clear();
    GameObject* player = Make("player", {0, 0, 0}, true, BodyKind::Kinematic);
    player->AddComponent<Eater>()->mode = mode;
    // Held through Ref and not as raw pointers because in DestroyOther mode the foods are gone
    // before the cleanup below names them again.
    Ref<GameObject> food1 = Make("food1", {0.5f, 0, 0}, false);
    Ref<GameObject> food2 = Make("food2", {-0.5f, 0, 0}, false);
    // The first frame's step delivers the enters, the second frame carries out the destroys they
    // asked for, and the third shows that nothing follows.
    Frame(3);
    // Both foods were entered in the same step; both sides got their callback, even after an
    // earlier callback removed a collider; nothing exits.
    EXPECT_EQ(CountOf("eat:food1"), 1u);
    EXPECT_EQ(CountOf("eat:food2"), 1u);
    EXPECT_EQ(CountOf("food1.TriggerEnter:player"), 1u);
    EXPECT_EQ(CountOf("food2.TriggerEnter:player"), 1u);
    for (const std::string& line : Journal())
      EXPECT_EQ(line.find("Exit"), std::string::npos) << line;
    if (mode == Eater::Mode::DestroyOther) {
      EXPECT_EQ(physics.colliderCount(), 1u);
    }
    // Holds in all three modes, since each one removes or switches off one side of both pairs.
    EXPECT_EQ(physics.triggerPairCount(), 0u);
    Object::Destroy(player);
    Object::Destroy(food1);
    Object::Destroy(food2);
    Frame();
    // Proves that nothing is left over to overlap the next mode's objects at the same positions.
    EXPECT_EQ(physics.colliderCount(), 0u);
  }
}

}  // namespace
