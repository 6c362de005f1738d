// The transform runner's twins of the runner's world objects and its gem, in a mini transform
// scene with real physics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/runner/game_manager.h"
#include "game/runner/sound_manager.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "tests/game/runner/transform/dt_scene.h"

namespace {

using namespace Gorgostomp;
using gs::testing::DTScene;

class DTWorldTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gs::testing::ResetDTState();
    // ResetDTState clears only the transform events; the other runner's start event is static too,
    // so handlers left on it would reach the next test.
    GameManager::OnGameStartEvent.Clear();
  }

  Sim sim;
};

TEST_F(DTWorldTest, EggWaitsForTheTransformRunToStart) {
  DTScene scene(sim);
  eng::GameObject* eggGo = nullptr;
  eng::BuildTree([&] {
    eggGo = eng::GameObject::Create("Egg");
    eggGo->AddComponent<Rotator>();
    eggGo->AddComponent<eng::AudioSource>();
    eggGo->AddComponent<DTEgg>();
  });
  // A frame passes so that the egg starts and holds its rotator still; the checks below then show
  // which start event lets it go.
  sim.Step();
  EXPECT_FALSE(eggGo->GetComponent<Rotator>()->enabled());
  GameManager::OnGameStartEvent.Invoke();  // the other runner's start is not this one's
  EXPECT_FALSE(eggGo->GetComponent<Rotator>()->enabled());
  scene.Start();
  EXPECT_TRUE(eggGo->GetComponent<Rotator>()->enabled());
  EXPECT_TRUE(eggGo->GetComponent<eng::AudioSource>()->enabled());
}

TEST_F(DTWorldTest, GemCountsOnceIntoTheRunsCoins) {
  DTScene scene(sim);
  // The gem gets no special tag, so the collection must come from the DTGem component added in the
  // next line.
  eng::GameObject* gem = scene.Place("Untagged", 3.0f);
  eng::BuildTree([&] { gem->AddComponent<DTGem>(); });
  // The storage manager is a shared instance whose total can carry over from another test, so the
  // count starts from a known 0.
  DTStorageManager::Instance()->RewardValue = 0;
  scene.Start();
  // The gem's box reaches from 2.75 to 3.25, so at z 4 the player's origin is past it and a second
  // count would already show.
  ASSERT_TRUE(scene.RunTo(4.0f));
  EXPECT_EQ(DTStorageManager::Instance()->RewardValue, 1);
  // The collider is off as soon as the gem is taken, which keeps a further contact from counting.
  // The object itself stays for a moment and is then removed, hence the wait for its name
  // "Untagged@3".
  EXPECT_FALSE(gem->GetComponent<eng::Collider>()->enabled());
  EXPECT_FALSE(gem->GetComponent<eng::MeshRenderer>()->enabled());
  EXPECT_TRUE(sim.RunUntil([&] { return !eng::GameObject::Find("Untagged@3"); }, 2.0));
}

TEST_F(DTWorldTest, TransformSoundsLoadInTheirOrderAndLiveBesideTheRunnersManager) {
  DTScene scene(sim);
  DTSoundManager* sound = DTSoundManager::SharedManager();
  ASSERT_NE(sound, nullptr);
  const std::vector<std::string> order = {
      "Tap", "Booost", "EOL", "Death", "Stone", "FruitCollect", "DiamondCollect", "Evolve", "Kill",
      "WallHit", "EnemyHitPlayer", "SuperLaser", "BatBlade", "SizeUp", "Webshoot", "PlusGlass",
      "MinusGate", "Gungate", "GunShot", "Attack", "ButtonSFX", "GateOpenSFX", "HitByEnemySFX",
      "ClimbSound", "FinalPortal"};
  // The sizes are asserted first because the loop uses one index for both lists.
  ASSERT_EQ(DTSoundManager::ClipSlots().size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const DTSoundManager::ClipSlot& slot = DTSoundManager::ClipSlots()[i];
    EXPECT_EQ(slot.name, order[i]);
    // Each slot pairs a clip name with a pointer to the member that holds the clip, so reading
    // through it checks that the clip landed in the field of its own slot.
    const DTSoundManager::Clip& clip = sound->*slot.member;
    ASSERT_NE(clip, nullptr) << slot.name;
    EXPECT_GT(clip->length, 0.0f) << slot.name;
  }
  // Each manager keeps its own single instance: a runner manager does not replace it, and a
  // second transform one removes itself.
  eng::GameObject* runnerGo = nullptr;
  eng::GameObject* secondGo = nullptr;
  eng::BuildTree([&] {
    runnerGo = eng::GameObject::Create("RunnerSound");
    runnerGo->AddComponent<eng::AudioSource>();
    runnerGo->AddComponent<SoundManager>();
    secondGo = eng::GameObject::Create("SecondDTSound");
    secondGo->AddComponent<eng::AudioSource>();
    secondGo->AddComponent<DTSoundManager>();
  });
  // The duplicate removes itself only once it has run, so the instances are compared after a
  // frame. The first transform manager must still be the shared one, and the runner's has its own.
  sim.Step();
  EXPECT_EQ(DTSoundManager::SharedManager(), sound);
  EXPECT_EQ(SoundManager::SharedManager(), runnerGo->GetComponent<SoundManager>());
  EXPECT_EQ(eng::GameObject::Find("SecondDTSound"), nullptr);
}

}  // namespace
