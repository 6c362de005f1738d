// The transform runner's twins of the runner's world objects and its gem, in a mini transform
// scene with real physics.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/runner/game_manager.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "tests/game/runner/transform/dt_scene.h"

namespace {

using namespace Gorgostomp;
using gs::testing::DTScene;

class DTWorldTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gs::testing::ResetDTState();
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
  eng::GameObject* gem = scene.Place("Untagged", 3.0f);
  eng::BuildTree([&] { gem->AddComponent<DTGem>(); });
  DTStorageManager::Instance()->RewardValue = 0;
  scene.Start();
  ASSERT_TRUE(scene.RunTo(4.0f));
  EXPECT_EQ(DTStorageManager::Instance()->RewardValue, 1);
  EXPECT_FALSE(gem->GetComponent<eng::Collider>()->enabled());
  EXPECT_FALSE(gem->GetComponent<eng::MeshRenderer>()->enabled());
  EXPECT_TRUE(sim.RunUntil([&] { return !eng::GameObject::Find("Untagged@3"); }, 2.0));
}

}  // namespace
