// HapticController on the real vibration door with a recording device: the Type table, Init,
// and the HUD toggle in the real runner scene turning vibrations off across a relaunch.
#include "game/services/haptic_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "game/core/progress.h"
#include "game/runner/game_manager.h"
#include "platform/haptics/haptics.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"

namespace {

using Morvik::HapticController;
using Type = Morvik::HapticController::Type;

// Plugs a recording device into the process's vibration door for one test.
struct RecordingDoor {
  RecordingDoor() {
    plat::Haptics::Shared().UseDevice(std::make_unique<plat::RecordingHapticDevice>(state));
  }
  ~RecordingDoor() { plat::Haptics::Shared().UseDevice(nullptr); }
  const std::vector<int>& rumbles() const { return state->rumbles; }
  std::shared_ptr<plat::RecordingHapticDevice::Shared> state =
      std::make_shared<plat::RecordingHapticDevice::Shared>();
};

class HapticControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    eng::Settings::Set("haptics.gamepad", "false");  // no SDL device in the test process
    sim_ = std::make_unique<Sim>();
  }
  std::unique_ptr<Sim> sim_;
  RecordingDoor door_;
};

TEST_F(HapticControllerTest, EachTypePlaysItsVibration) {
  const struct {
    Type type;
    std::vector<int> rumbles;  // what the device receives at once
  } cases[] = {
      {Type::Light, {20}},   {Type::Medium, {30}},  {Type::Heavy, {40}},   {Type::Soft, {17}},
      {Type::Rigid, {45}},   {Type::Success, {50}}, {Type::Warning, {40}}, {Type::Fail, {50}},
  };
  for (const auto& c : cases) {
    door_.state->rumbles.clear();
    HapticController::PlayHaptic(c.type);
    EXPECT_EQ(door_.rumbles(), c.rumbles) << static_cast<int>(c.type);
  }
  // Fail is a pattern: its second 50 ms comes 100 ms later, not at once.
  EXPECT_EQ(plat::Haptics::Shared().pendingSteps(), 1u);
}

TEST_F(HapticControllerTest, WarningAndHeavyGiveTheSamePulse) {
  HapticController::PlayHaptic(Type::Warning);
  HapticController::PlayHaptic(Type::Heavy);
  ASSERT_EQ(door_.rumbles().size(), 2u);
  EXPECT_EQ(door_.rumbles()[0], 40);
  EXPECT_EQ(door_.rumbles()[0], door_.rumbles()[1]);
}

TEST_F(HapticControllerTest, TapPlaysTheDefaultShortVibrationWhateverTheStrength) {
  HapticController::PlayTapHaptic(0.0f);
  HapticController::PlayTapHaptic(0.9f);
  EXPECT_EQ(door_.rumbles(), (std::vector<int>{HapticController::kTapMs, HapticController::kTapMs}));
}

TEST_F(HapticControllerTest, TheRicherEngineOperationsDoNothing) {
  HapticController::StartHapticEngine();
  HapticController::GenerateHapticFromPattern("-.-");
  HapticController::PlayCustomHaptic(1.0f, 1.0f, 0.5, 0.0);
  HapticController::PlayDiscreteHaptic(1.0f, 1.0f, 0.0);
  HapticController::PlayContinuousHaptic(1.0f, 1.0f, 0.5, 0.0);
  EXPECT_TRUE(door_.rumbles().empty());
}

TEST_F(HapticControllerTest, ASecondInitDoesNothing) {
  HapticController::Init();
  HapticController& h = HapticController::Shared();
  EXPECT_TRUE(h.initialised);
  EXPECT_TRUE(h.HapticEnabled);
  // A choice stored after the first Init is not read again by a second one.
  gs::progress::SetHapticsEnabled(false);
  HapticController::Init();
  EXPECT_TRUE(h.HapticEnabled);
}

TEST_F(HapticControllerTest, DisabledPlaysNothing) {
  HapticController::Shared().HapticEnabled = false;
  EXPECT_TRUE(HapticController::ShouldReturn("test"));
  HapticController::PlayHaptic(Type::Heavy);
  HapticController::PlayTapHaptic(1.0f);
  EXPECT_TRUE(door_.rumbles().empty());
}

class HapticsToggleTest : public gs::testing::RunnerSceneTest {
 protected:
  void SetUp() override {
    RunnerSceneTest::SetUp();
    eng::Settings::Set("haptics.gamepad", "false");
  }
  bool Shown(const char* name) {
    eng::GameObject* go = sim.Find(name);
    return go && go->activeInHierarchy();
  }
  RecordingDoor door_;
};

TEST_F(HapticsToggleTest, TurningItOffStopsVibrationsAndSurvivesARelaunch) {
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  // On by default: the "VIB ON" icon (the button that turns it off) shows.
  EXPECT_TRUE(Shown("disable"));
  EXPECT_FALSE(Shown("enable"));
  HapticController::PlayHaptic(Type::Light);
  EXPECT_EQ(door_.rumbles().size(), 1u);

  ASSERT_TRUE(sim.ClickButton("disable"));
  EXPECT_TRUE(Shown("enable"));
  EXPECT_FALSE(HapticController::Shared().HapticEnabled);
  HapticController::PlayHaptic(Type::Light);
  Gorgostomp::GameManager::Instance->LevelFail();
  EXPECT_EQ(door_.rumbles().size(), 1u);

  sim.Relaunch();
  gs::testing::RegisterRunnerTestScene();
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  EXPECT_TRUE(Shown("enable"));
  EXPECT_FALSE(Shown("disable"));
  HapticController::PlayHaptic(Type::Heavy);
  EXPECT_EQ(door_.rumbles().size(), 1u);

  ASSERT_TRUE(sim.ClickButton("enable"));
  HapticController::PlayHaptic(Type::Heavy);
  EXPECT_EQ(door_.rumbles(), (std::vector<int>{20, 40}));
}

}  // namespace
