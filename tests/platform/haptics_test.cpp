// The vibration door: pulses and patterns reach a device that behaves like SDL's, every
// vibration is traced, and with no device (or an unplugged one) only the trace sees it.
#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using plat::Haptics;
using plat::RecordingHapticDevice;

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traceFile_ = dir_.file("t.jsonl");
    ASSERT_TRUE(eng::Trace::Open(traceFile_));
    haptics_.SetClock([this] { return now_; });
  }
  void TearDown() override { eng::Trace::Close(); }

  std::shared_ptr<RecordingHapticDevice::Shared> Plug() {
    auto state = std::make_shared<RecordingHapticDevice::Shared>();
    haptics_.UseDevice(std::make_unique<RecordingHapticDevice>(state));
    return state;
  }
  std::vector<gs::testing::Json> Lines() {
    eng::Trace::Flush();
    return gs::testing::ReadTrace(traceFile_).Of("haptics");
  }

  TempDir dir_{"gs-haptics"};
  std::string traceFile_;
  int64_t now_ = 1000;
  Haptics haptics_;
};

TEST_F(HapticsTest, PulsesRumbleTheDeviceAndAreTraced) {
  auto device = Plug();
  haptics_.Pulse(40);
  haptics_.Pulse(-5);  // reads as 0: traced, nothing rumbles
  haptics_.Pulse(17);
  EXPECT_EQ(device->rumbles, (std::vector<int>{40, 17}));
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["ms"], 40);
  EXPECT_EQ(lines[0]["device"], "recording");
  EXPECT_EQ(lines[1]["ms"], 0);
  EXPECT_EQ(lines[2]["ms"], 17);
}

TEST_F(HapticsTest, APatternPlaysItsOnStepsAtTheirMoments) {
  auto device = Plug();
  haptics_.Pattern({0, 50, 50, 50});
  EXPECT_EQ(device->rumbles, (std::vector<int>{50}));  // "off 0" starts the first at once
  now_ += 99;
  haptics_.Tick();
  EXPECT_EQ(device->rumbles.size(), 1u);
  now_ += 1;
  haptics_.Tick();
  EXPECT_EQ(device->rumbles, (std::vector<int>{50, 50}));
  EXPECT_EQ(haptics_.pendingSteps(), 0u);
  haptics_.Tick();
  EXPECT_EQ(device->rumbles.size(), 2u);  // not repeated
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["pattern"], gs::testing::Json::parse("[0,50,50,50]"));
}

TEST_F(HapticsTest, ANewPatternReplacesTheOneStillPlaying) {
  auto device = Plug();
  haptics_.Pattern({10, 30, 10, 30});
  haptics_.Pattern({20, 40});
  now_ += 1000;
  haptics_.Tick();
  EXPECT_EQ(device->rumbles, (std::vector<int>{40}));
}

TEST_F(HapticsTest, WithoutADeviceEveryVibrationIsTracedOnly) {
  haptics_.UseDevice(nullptr);
  EXPECT_FALSE(haptics_.hasDevice());
  haptics_.Pulse(30);
  haptics_.Pattern({0, 50, 50, 50});
  now_ += 200;
  haptics_.Tick();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["ms"], 30);
  EXPECT_EQ(lines[0]["device"], "");
  EXPECT_TRUE(lines[1].contains("pattern"));
}

TEST_F(HapticsTest, AnUnpluggedDeviceIsDroppedAndTheTraceGoesOn) {
  auto device = Plug();
  haptics_.Pattern({0, 20, 100, 20});
  device->attached = false;
  now_ += 500;
  haptics_.Tick();
  EXPECT_FALSE(haptics_.hasDevice());
  haptics_.Pulse(20);
  EXPECT_EQ(device->rumbles, (std::vector<int>{20}));  // only the one before the unplug
  EXPECT_EQ(Lines().size(), 2u);
}

// A run without a window has no event pump that could report a gamepad: starting there must
// not bring up SDL's joystick subsystems (whose device checks poll descriptors every frame).
TEST_F(HapticsTest, AHeadlessStartOpensNoSdlDeviceAndOnlyTraces) {
  haptics_.SetHeadless(true);
  haptics_.Start();
  EXPECT_TRUE(haptics_.started());
  EXPECT_FALSE(haptics_.followsSdlDevices());
  haptics_.Pulse(30);
  haptics_.Tick();
  EXPECT_FALSE(haptics_.hasDevice());
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["device"], "");
}

}  // namespace
