// The runner's world objects built by the level factories, with real physics: a "Player" box is
// moved through them and the objects' own reactions are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/content/level_objects.h"
#include "game/runner/game_manager.h"
#include "game/runner/storage_manager.h"
#include "game/runner/world/egg.h"
#include "game/runner/world/enemy.h"
#include "game/runner/world/gate.h"
#include "game/runner/world/gate_trigger.h"
#include "game/runner/world/gem.h"
#include "game/runner/world/gun.h"
#include "game/runner/world/gun_gate.h"
#include "game/runner/world/popup.h"
#include "game/runner/world/wall.h"
#include "tests/support/sim.h"

namespace {

using namespace Gorgostomp;
using gs::content::LevelObject;
using gs::content::ObjectKind;

// Puts each runner world object into a simulated scene, brings a tagged player box or a bullet to
// it, and checks what the object does. Most objects come from the level factory through Make; the
// gun rig, the bridge trigger, the priced gate and the popup are set up inside their tests.
// Contact tests first step with the player away from the object, then teleport it inside and step
// again, so the contact begins at a known moment. Results are read from colliders, renderers,
// active flags, animator history, recorded audio and events. GameManager and Wall events are
// static and shared by all tests, so the fixture clears them afterwards.
constexpr float kRoadWidth = 4.0f;

// The angle between two rotations, in degrees.
float TurnDegrees(eng::Quaternion a, eng::Quaternion b) {
  // q and -q describe the same rotation, so the sign of the dot product is dropped. The cap at 1
  // keeps acos from returning NaN when rounding gives a value just above 1.
  const float d = std::min(1.0f, std::fabs(eng::Quaternion::Dot(a, b)));
  // The dot product of unit quaternions is the cosine of half the angle, hence the doubling;
  // 57.29578 turns radians into degrees. For a quarter turn the dot is 0.7071, acos gives 0.7854,
  // and the result is 90.
  return 2.0f * std::acos(d) * 57.29578f;
}

// Searches the recorded calls instead of the animator's present state, so a test can ask some
// steps after the trigger was set.
bool Triggered(const eng::Animator* anim, const std::string& name) {
  for (const eng::AnimatorCall& call : anim->history())
    if (call.kind == eng::AnimatorCallKind::Trigger && call.name == name) return true;
  return false;
}

class WorldObjectsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // These events are static and outlive the fixture. A handler left behind, for example when an
    // ASSERT ends a test early, could otherwise be called later with references to dead locals.
    GameManager::OnGameStartEvent.Clear();
    GameManager::OnGFightStartEvent.Clear();
    Wall::OnKeyCollected.Clear();
  }

  // Builds one object as a level would and returns the object itself, not the spot it is made
  // under. The gun argument matters to gun gates; other callers leave the default.
  eng::GameObject* Make(ObjectKind kind, const std::string& name, eng::Vector3 at,
                        gs::content::GunType gun = gs::content::GunType::Bzooka) {
    LevelObject object;
    object.kind = kind;
    object.name = name;
    // The sign follows the kind: a bad gate gets -3, all other kinds get 3.
    object.value = kind == ObjectKind::GateBad ? -3 : 3;
    object.gunType = gun;
    eng::GameObject* go = nullptr;
    // The spot gets its position before the factory runs under it. The lambda fills go by
    // reference, so the pointer is ready only once BuildTree has run it.
    eng::BuildTree([&] {
      eng::GameObject* spot = eng::GameObject::Create("Spot " + name);
      spot->transform()->SetPosition(at);
      go = gs::content::MakeLevelObject(object, kRoadWidth, spot->transform());
    });
    return go;
  }

  // A player body as the physics sees it: a tagged kinematic trigger box.
  eng::GameObject* Player(eng::Vector3 at) {
    eng::GameObject* go = eng::GameObject::Create("Player");
    go->tag = "Player";
    go->transform()->SetPosition(at);
    go->AddComponent<eng::BoxCollider>()->isTrigger = true;
    auto* body = go->AddComponent<eng::Rigidbody>();
    // Kinematic and without gravity, the body stays exactly where SetPosition puts it between
    // steps.
    body->isKinematic = true;
    body->useGravity = false;
    return go;
  }

  eng::GameObject* Bullet(eng::Vector3 at) {
    // The template has to be registered before Find can return it.
    RegisterBulletTemplate();
    return eng::Instantiate(eng::Templates::Find(kBulletTemplate), at);
  }

  // Owns the running world for one test. Objects can be destroyed while it steps, so tests that
  // expect this hold an eng::Ref, which turns false, instead of a raw pointer.
  Sim sim;
};

TEST_F(WorldObjectsTest, GunGateShowsTheSpriteOfItsType) {
  struct Case {
    gs::content::GunType type;
    int sprite;
  };
  // Sprite order differs from what the type names suggest: MachineGun shows picture 3, while
  // CrazyGun and Jetpack show 1 and 2.
  const std::vector<Case> cases = {{gs::content::GunType::Bzooka, 0},
                                   {gs::content::GunType::MachineGun, 3},
                                   {gs::content::GunType::CrazyGun, 1},
                                   {gs::content::GunType::Jetpack, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    // Gates stand at x = 0, 10, 20 and 30, far wider apart than the road width of 4, since earlier
    // ones stay in the scene.
    const float x = 10.0f * static_cast<float>(n);
    eng::GameObject* go =
        Make(ObjectKind::GunGate, "GunGate" + std::to_string(n), {x, 0, 0}, c.type);
    ++n;
    auto* gate = go->GetComponent<GunGate>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(static_cast<int>(gate->gateType), static_cast<int>(c.type));
    // Fatal on purpose: the loop below indexes 0 to 3 and would run past a shorter list.
    ASSERT_EQ(gate->gunSprites.size(), 4u);
    // Start must pick the picture itself, whatever the factory left showing.
    for (auto& sprite : gate->gunSprites) sprite->SetActive(true);
    sim.Step();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(gate->gunSprites[static_cast<size_t>(i)]->activeSelf(), i == c.sprite) << i;
    EXPECT_EQ(GunGate::SpriteIndexOf(gate->gateType), c.sprite);
  }
}

TEST_F(WorldObjectsTest, GatesCarryTheirTypeAndRaiseTheGunEventOnlyForGunGates) {
  eng::GameObject* good = Make(ObjectKind::GateGood, "Good", {0, 0, 5});
  eng::GameObject* bad = Make(ObjectKind::GateBad, "Bad", {20, 0, 5});
  auto* goodGate = good->GetComponent<Gate>();
  auto* badGate = bad->GetComponent<Gate>();
  ASSERT_TRUE(goodGate && badGate);
  EXPECT_EQ(goodGate->gateType, GateType::Good);
  EXPECT_EQ(badGate->gateType, GateType::Bad);
  EXPECT_EQ(goodGate->DisablePart.get(), good->transform()->Find("DisablePart")->gameObject());

  int raised = 0;
  goodGate->OnGunGateCollsionEvent.Add([&] { ++raised; });
  eng::GameObject* player = Player({0, 1, 0});
  // The player waits 5 units short of the gate, so contact starts with the move below and not at
  // creation.
  sim.Step(2);
  player->transform()->SetPosition({0, 1, 5});
  sim.Step(2);
  EXPECT_EQ(raised, 0);  // a plus gate is no gun gate
  // Retyping the same gate in place shows that the type is looked at on contact, not fixed when
  // the gate is built.
  goodGate->gateType = GateType::Gun;
  // The player has to leave before it can enter again. The count then goes from 0 to exactly 1,
  // although the player stays inside for two steps.
  player->transform()->SetPosition({0, 1, 0});
  sim.Step(2);
  player->transform()->SetPosition({0, 1, 5});
  sim.Step(2);
  EXPECT_EQ(raised, 1);
}

TEST_F(WorldObjectsTest, BulletThatMeetsNothingExpiresAfterItsLifetime) {
  eng::Ref<eng::GameObject> bullet(Bullet({0, 1, 0}));
  ASSERT_TRUE(bullet);
  bullet->GetComponent<Gorgostomp::Bullet>()->_speed = 10.0f;
  // At 10 units per second, 0.2 s carries the bullet about 2 units, comfortably past the 1.5
  // checked below. It must be gone by 0.4 s, so the lifetime lies between the two.
  sim.RunSeconds(0.2);
  ASSERT_TRUE(bullet);
  EXPECT_GT(bullet->transform()->position().z, 1.5f);  // it flew along its forward axis
  sim.RunSeconds(0.2);
  EXPECT_FALSE(bullet);
}

TEST_F(WorldObjectsTest, BulletKillsAnEnemyAndStops) {
  eng::GameObject* enemy = Make(ObjectKind::Enemy, "Enemy", {0, 0, 6});
  auto* model = enemy->transform()->Find("Model")->GetComponent<eng::Animator>();
  // Taken before the shot, as the throw is measured from where the model stood.
  const float modelZ = model->transform()->position().z;
  eng::Ref<eng::GameObject> bullet(Bullet({0, 0.8f, 0}));
  bullet->GetComponent<Gorgostomp::Bullet>()->_speed = 30.0f;
  // At 30 units per second, 0.25 s is enough for 7.5 units, more than the 6 to the enemy.
  sim.RunSeconds(0.25);
  ASSERT_TRUE(bullet);  // deactivated, not yet destroyed
  EXPECT_FALSE(bullet->activeSelf());
  EXPECT_FALSE(enemy->GetComponent<eng::Collider>()->enabled());
  EXPECT_TRUE(Triggered(model, "isDied"));
  // The throw plays out over time: the model ends 3 units further along +z, the way the bullet was
  // flying.
  sim.RunSeconds(1.6);
  EXPECT_NEAR(model->transform()->position().z, modelZ + 3.0f, 0.05f);  // thrown back
}

TEST_F(WorldObjectsTest, EnemyChargesThePlayerItSees) {
  eng::GameObject* enemy = Make(ObjectKind::Enemy, "Enemy", {0, 0, 20});
  auto* model = enemy->transform()->Find("Model")->GetComponent<eng::Animator>();
  eng::GameObject* player = Player({0, 1, 0});
  // At a distance of 20 the enemy must not react yet.
  sim.Step(2);
  EXPECT_FALSE(Triggered(model, "Attack"));
  player->transform()->SetPosition({0, 1, 14});  // inside the sense range, not at the body
  sim.Step(2);
  EXPECT_TRUE(Triggered(model, "Attack"));
  // The sense collider goes off with the first sighting, so it cannot set off a second charge.
  EXPECT_FALSE(enemy->transform()->Find("Sense")->GetComponent<eng::Collider>()->enabled());
  // By now the charge is over and the model stands at the player's z of 14, having come 6 units
  // from 20.
  sim.RunSeconds(2.2);
  EXPECT_NEAR(model->transform()->position().z, 14.0f, 0.05f);
}

TEST_F(WorldObjectsTest, KilledWallNeedsABulletAndShowsItsBrokenForm) {
  eng::GameObject* wall = Make(ObjectKind::KillerWall, "KillerWall", {0, 0, 6});
  // Child 0 is the broken form, hidden until a bullet hits.
  eng::GameObject* broken = wall->transform()->GetChild(0)->gameObject();
  eng::GameObject* player = Player({0, 1, 0});
  player->transform()->SetPosition({0, 1, 6});
  sim.Step(2);
  EXPECT_FALSE(broken->activeSelf());  // touching it does not break it
  // No _speed is set here, so the template's own speed has to cover the 3 units to the wall within
  // 0.15 s.
  eng::Ref<eng::GameObject> bullet(Bullet({0, 1.2f, 3}));
  sim.RunSeconds(0.15);
  EXPECT_TRUE(broken->activeSelf());
  EXPECT_FALSE(wall->GetComponent<eng::MeshRenderer>()->enabled());
  EXPECT_FALSE(wall->GetComponent<eng::Collider>()->enabled());
  // On impact the bullet is only switched off; the object still exists, as it does after hitting
  // an enemy.
  ASSERT_TRUE(bullet);
  EXPECT_FALSE(bullet->activeSelf());
}

TEST_F(WorldObjectsTest, KeyWallFormAndKeyFollowTheStoredLevel) {
  struct Case {
    int storedLevel;
    const char* name;
    bool keyForm;  // child 0 shown at start
    int keys;
  };
  // Name and stored level decide together. "Wall 9" at level 3 shows child 0 and gives a key, at
  // level 0 it does neither, and "Wall 7" at level 3 shows child 0 but gives no key.
  const std::vector<Case> cases = {
      {0, "Wall 9", false, 0}, {3, "Wall 9", true, 1}, {3, "Wall 7", true, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.storedLevel));
    // Stored before the wall is built, so the value is there by the time the wall reads it.
    eng::PlayerPrefs::SetInt("current_scene", c.storedLevel);
    int keys = 0;
    const uint64_t id = Wall::OnKeyCollected.Add([&] { ++keys; });
    const float x = 30.0f * static_cast<float>(n);
    ++n;
    eng::GameObject* go = Make(ObjectKind::EndWall, c.name, {x, 0, 0});
    auto* wall = go->GetComponent<Wall>();
    ASSERT_NE(wall, nullptr);
    sim.Step();
    eng::Transform* t = go->transform();
    EXPECT_EQ(t->GetChild(0)->gameObject()->activeSelf(), c.keyForm);
    // Only a key wall is checked for having child 1 as the alternative to child 0.
    if (wall->IsKeyWall()) {
      EXPECT_EQ(t->GetChild(1)->gameObject()->activeSelf(), !c.keyForm);
    }

    // Counted before the break, so the loop checks each original child, including child 0, which
    // gets a collider and a body even though it is hidden.
    const int children = t->childCount();
    // Breaks the wall at once: the key event and the physics parts are checked without a step in
    // between.
    wall->EnableRb();
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(t->GetChild(0)->gameObject()->activeSelf());
    for (int i = 0; i < children; ++i) {
      eng::GameObject* piece = t->GetChild(i)->gameObject();
      EXPECT_NE(piece->GetComponent<eng::BoxCollider>(), nullptr) << i;
      EXPECT_NE(piece->GetComponent<eng::Rigidbody>(), nullptr) << i;
    }
    sim.RunSeconds(1.1);
    EXPECT_EQ(t->childCount(), 0);  // every piece gone a second later
    // The handler refers to this pass's keys variable, which dies at the end of the loop body.
    Wall::OnKeyCollected.Remove(id);
  }
}

TEST_F(WorldObjectsTest, EggStaysStillAndSilentUntilTheRunStarts) {
  eng::Audio::ClearRecorded();
  eng::GameObject* egg = Make(ObjectKind::Egg, "Egg", {0, 0, 0});
  sim.Step();
  // The one baseline for both turn checks: nearly no turn before the start event, more than 10
  // degrees after it.
  const eng::Quaternion before = egg->transform()->rotation();
  sim.RunSeconds(0.5);
  for (const eng::AudioPlayRecord& play : eng::Audio::Recorded()) EXPECT_NE(play.source, "Egg");
  EXPECT_FALSE(egg->GetComponent<Rotator>()->enabled());
  EXPECT_FALSE(egg->GetComponent<eng::AudioSource>()->enabled());
  EXPECT_LT(TurnDegrees(before, egg->transform()->rotation()), 0.01f);

  eng::Audio::ClearRecorded();
  // The event alone wakes the egg; nothing else in the test enables its Rotator or AudioSource.
  GameManager::OnGameStartEvent.Invoke();
  sim.RunSeconds(0.5);
  EXPECT_TRUE(egg->GetComponent<eng::AudioSource>()->enabled());
  // Its chirp, once, as the run starts.
  int chirps = 0;
  for (const eng::AudioPlayRecord& play : eng::Audio::Recorded()) chirps += play.source == "Egg";
  EXPECT_EQ(chirps, 1);
  EXPECT_GT(TurnDegrees(before, egg->transform()->rotation()), 10.0f);

  // A destroyed egg leaves the event.
  const size_t handlers = GameManager::OnGameStartEvent.count();
  eng::Object::Destroy(egg);
  sim.Step();
  // The egg object accounts for two handlers, and both must go when it is destroyed. The count is
  // compared after a step, once the destruction has gone through.
  EXPECT_EQ(GameManager::OnGameStartEvent.count(), handlers - 2);
}

TEST_F(WorldObjectsTest, GemIsCollectedOnceAndGoneASecondLater) {
  eng::Ref<eng::GameObject> gem(Make(ObjectKind::Gem, "Gem", {0, 0, 5}));
  eng::GameObject* player = Player({0, 1, 0});
  sim.Step(2);
  player->transform()->SetPosition({0, 0.8f, 5});
  sim.Step(2);
  ASSERT_TRUE(gem);
  EXPECT_FALSE(gem->GetComponent<eng::Collider>()->enabled());
  EXPECT_FALSE(gem->GetComponent<eng::MeshRenderer>()->enabled());
  // The reward reads 1 although Make gave the object a value of 3.
  EXPECT_EQ(StorageManager::Instance()->RewardValue, 1);
  // Leaving and coming back would be a second contact, but the collider is already off, so the
  // reward stays at 1.
  player->transform()->SetPosition({0, 1, 0});
  sim.Step(2);
  player->transform()->SetPosition({0, 0.8f, 5});
  sim.Step(2);
  EXPECT_EQ(StorageManager::Instance()->RewardValue, 1);  // once only
  sim.RunSeconds(1.1);
  EXPECT_FALSE(gem);
}

TEST_F(WorldObjectsTest, GunFiresOnEnableAndOnItsDelayUntilTheFight) {
  eng::GameObject* holder = eng::GameObject::Create("Holder");
  GunManager* guns = BuildGunRig(holder->transform());
  sim.Step();
  // Counts the bullets present at the moment of each call, so expired ones drop out.
  auto bullets = [] { return eng::FindObjectsOfType<Gorgostomp::Bullet>().size(); };
  EXPECT_EQ(bullets(), 0u);

  guns->ReturnActivatedGun(1);
  Gun* gun = guns->guns[1]->GetComponent<Gun>();
  // Set after activation, so it affects only the shots that follow the one fired on enable.
  gun->_delay = 0.1f;
  EXPECT_EQ(bullets(), 1u);  // the shot on enable
  for (int i = 0; i < 4; ++i) EXPECT_EQ(guns->guns[static_cast<size_t>(i)]->activeSelf(), i == 1);
  // With a delay of 0.1 s there is time for further shots. The check is only a lower bound because
  // bullets also expire.
  sim.RunSeconds(0.25);
  EXPECT_GE(bullets(), 2u);
  EXPECT_TRUE(gun->canShoot);

  GameManager::OnGFightStartEvent.Invoke();
  // canShoot drops inside Invoke itself; no step is needed.
  EXPECT_FALSE(gun->canShoot);
  sim.RunSeconds(0.4);  // every bullet has expired and no new one came
  EXPECT_EQ(bullets(), 0u);

  // The rig has four guns, so 7 is out of range; the call still switches off gun 1, which was
  // active.
  guns->ReturnActivatedGun(7);  // bad index: all off, no crash
  for (auto& g : guns->guns) EXPECT_FALSE(g->activeSelf());
}

TEST_F(WorldObjectsTest, PropIsKnockedBackByThePlayer) {
  eng::GameObject* prop = Make(ObjectKind::Prop, "Prop", {0, 0, 5});
  auto* body = prop->GetComponent<eng::Rigidbody>();
  eng::GameObject* player = Player({0, 1, 0});
  sim.Step(2);
  EXPECT_TRUE(body->isKinematic);
  player->transform()->SetPosition({0, 0.5f, 5});
  sim.Step(2);
  EXPECT_FALSE(body->isKinematic);
  // With the player far away, z is read and the prop must keep moving toward lower z on its own.
  player->transform()->SetPosition({0, 1, -20});
  const float z = prop->transform()->position().z;
  sim.RunSeconds(0.2);
  EXPECT_LT(prop->transform()->position().z, z);
}

TEST_F(WorldObjectsTest, BridgeAndDoorTriggers) {
  // The same rig runs in both modes; only IsGate differs, and it decides whether the bridge or the
  // doors turn.
  for (bool isGate : {false, true}) {
    SCOPED_TRACE(isGate ? "doors" : "bridge");
    const float x = isGate ? 20.0f : 0.0f;
    eng::GameObject* root = eng::GameObject::Create("Trigger");
    root->transform()->SetPosition({x, 0, 5});
    root->AddComponent<eng::BoxCollider>()->isTrigger = true;
    eng::GameObject* plate = eng::GameObject::Create("Plate", root->transform());
    eng::GameObject* bridge = eng::GameObject::Create("Bridge");
    bridge->transform()->SetEulerAngles({-80, 0, 0});
    eng::GameObject* bridgeCollider = eng::GameObject::Create("BridgeCollider");
    eng::GameObject* left = eng::GameObject::Create("Left");
    eng::GameObject* right = eng::GameObject::Create("Right");
    // The fields are filled before the first step, so the trigger is fully wired when it starts
    // running.
    auto* trigger = root->AddComponent<GateTrigger>();
    trigger->Bridges = bridge;
    trigger->Bridge_Collider = bridgeCollider;
    trigger->gate1 = left;
    trigger->gate2 = right;
    trigger->IsGate = isGate;

    eng::GameObject* player = Player({x, 1, 0});
    sim.Step(2);
    player->transform()->SetPosition({x, 0.5f, 5});
    sim.Step(2);
    sim.RunSeconds(0.3);
    EXPECT_FALSE(bridgeCollider->activeSelf());
    // The plate is not assigned to any field; as a child of the trigger it still sinks by 0.315,
    // in both modes.
    EXPECT_NEAR(plate->transform()->localPosition().y, -0.315f, 1e-3f);
    const float bridgeTilt =
        TurnDegrees(bridge->transform()->rotation(), eng::Quaternion::identity());
    const float doorTurn =
        TurnDegrees(left->transform()->localRotation(), eng::Quaternion::identity());
    // In door mode the bridge keeps its 80 degree tilt and the left door turns 90; in bridge mode
    // the bridge comes down flat and the door stays put.
    if (isGate) {
      EXPECT_GT(bridgeTilt, 70.0f);
      EXPECT_NEAR(doorTurn, 90.0f, 0.5f);
    } else {
      EXPECT_LT(bridgeTilt, 0.5f);
      EXPECT_LT(doorTurn, 0.5f);
    }
    // Removed so that the next pass has only its own player.
    eng::Object::Destroy(player);
    sim.Step();
  }
}

TEST_F(WorldObjectsTest, PricedGateLabel) {
  for (int type : {0, 1}) {
    eng::GameObject* go = eng::GameObject::Create("Gates");
    auto* label = go->AddComponent<eng::TextMesh>();
    auto* gates = go->AddComponent<Gates>();
    gates->GateType = type;
    gates->UICostText = "250";
    gates->CostText = label;
    // The label is filled in once the component runs, so the fields must be set before this step.
    // Type 0 gives a plus sign, type 1 a minus.
    sim.Step();
    EXPECT_EQ(label->text, type == 0 ? "+ $250" : "- $250");
  }
}

TEST_F(WorldObjectsTest, PopUpRisesFadesAndGoes) {
  RegisterPopUpTemplate();
  eng::Ref<eng::GameObject> popup(
      eng::Instantiate(eng::Templates::Find(kPopUpTemplate), eng::Vector3{0, 2, 0}));
  ASSERT_TRUE(popup);
  auto* label = popup->GetComponentInChildren<eng::TextMesh>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "+");
  sim.Step();
  // Halfway through, the popup has risen more than 0.4 from its start at 2, and its alpha lies
  // around one half.
  sim.RunSeconds(FloatingText::kDuration * 0.5);
  ASSERT_TRUE(popup);
  EXPECT_GT(popup->transform()->position().y, 2.4f);
  EXPECT_LT(label->color.a, 0.75f);
  EXPECT_GT(label->color.a, 0.25f);
  // Brings the total to one and a half durations, past the end, so the popup must have destroyed
  // itself. The label pointer must not be used after this.
  sim.RunSeconds(FloatingText::kDuration);
  EXPECT_FALSE(popup);
}

}  // namespace
