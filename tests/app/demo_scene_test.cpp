/*
 * Runs the demo scene on a real engine at a fixed step of 1/60 second and checks it from two
 * sides. Positions are sampled directly from the scene objects, while game events are read back
 * from the trace file once the engine is gone. The trace must therefore be opened before the
 * engine starts and closed before it is read.
 */
#include "app/demo_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tween.h"
#include "tests/support/temp_dir.h"

namespace {

using Json = nlohmann::json;

// Runs the demo for a few seconds with the trace open, and keeps its game events.
class AppDemoScene : public ::testing::Test {
 protected:
  void Run(double seconds) {
    ASSERT_TRUE(eng::Trace::Open(dir_.file("t.jsonl")));
    {
      eng::EngineConfig config;
      config.openPrefs = false;
      eng::Engine engine(config);
      gs::app::RegisterDemoScene();
      ASSERT_TRUE(engine.LoadFirstScene(gs::app::kDemoSceneName));
      eng::GameObject* player = eng::GameObject::Find("Player");
      eng::GameObject* marker = eng::GameObject::Find("Marker");
      ASSERT_NE(player, nullptr);
      ASSERT_NE(marker, nullptr);
      const double dt = 1.0 / 60.0;
      // Adding 0.5 before the cast rounds to the nearest frame, so a quotient slightly under a
      // whole number does not lose one: 3 seconds gives 180 frames.
      for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
        engine.Frame(dt);
        const float y = marker->transform()->position().y;
        markerLow_ = std::min(markerLow_, y);
        markerHigh_ = std::max(markerHigh_, y);
      }
      playerZ_ = player->transform()->position().z;
    }
    eng::Trace::Close();
    std::ifstream in(dir_.file("t.jsonl"));
    std::string line;
    while (std::getline(in, line)) {
      // With exceptions turned off, a malformed line yields a discarded value, which is not an
      // object and is skipped.
      Json j = Json::parse(line, nullptr, false);
      if (j.is_object() && j["kind"] == "game") events_.push_back(j);
    }
  }

  std::vector<int64_t> Values(const std::string& name, const std::string& field) const {
    std::vector<int64_t> out;
    for (const Json& j : events_) {
      // A missing field becomes -1, so it shows up as a mismatch in the expected list.
      if (j.value("name", "") == name) out.push_back(j.value(field, int64_t{-1}));
    }
    return out;
  }

  TempDir dir_{"gs-app-demo"};
  std::vector<Json> events_;
  float playerZ_ = 0.0f;
  // Both extremes start far outside the marker's range, so the first sample replaces them.
  float markerLow_ = 1e9f;
  float markerHigh_ = -1e9f;
};

TEST_F(AppDemoScene, PlayerPassesEveryGateOnceAndTheClockTicks) {
  Run(3.0);
  EXPECT_NEAR(playerZ_, gs::app::kDemoSpeed * 3.0f, 0.1f);
  EXPECT_EQ(Values("demo_trigger", "count"), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Values("demo_tick", "n"), (std::vector<int64_t>{1, 2}));
  // Three seconds cover the way up, the way down and part of the next climb.
  EXPECT_NEAR(markerLow_, 1.0f, 0.01f);
  EXPECT_NEAR(markerHigh_, 1.0f + gs::app::kDemoBobHeight, 0.01f);
}

}  // namespace
