// The glow and scroll effects on a running engine: the breathing steps chosen by the object's
// name, the Halloween blink, stopping when hidden or destroyed, and the sideways scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/fx/material_glow.h"
#include "game/fx/uv_scroll.h"
#include "tests/support/sim.h"

namespace {

using eng::Color;
using eng::GameObject;

// 1/64 s frames add up exactly, so a 0.05 s wait always lasts 4 frames and 0.5 s lasts 32.
constexpr double kDt = 1.0 / 64.0;

class GlowTest : public ::testing::Test {
 protected:
  // A lamp with its own renderer and a glow component on an object named `name`.
  template <class T>
  T* Make(const std::string& name) {
    T* glow = nullptr;
    eng::BuildTree([&] {
      lamp = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Lamp");
      GameObject* holder = GameObject::Create(name, lamp->transform());
      glow = holder->AddComponent<T>();
      glow->lightMaterial = lamp;
    });
    return glow;
  }
  std::shared_ptr<eng::Material> Material() { return lamp->GetComponent<eng::MeshRenderer>()->material(); }
  // The emission colour in the middle of each of the next `steps` steps of `frames` frames,
  // beginning with the first step after Start.
  std::vector<Color> Sample(int steps, int frames) {
    sim.Step();  // Start: the routine waits its first delay
    std::vector<Color> out;
    sim.Step(frames / 2 - 1);
    for (int i = 0; i < steps; ++i) {
      sim.Step(frames);
      out.push_back(Material()->emissionColor);
    }
    return out;
  }

  Sim sim{SimOptions{.dt = kDt}};
  GameObject* lamp = nullptr;
};

TEST_F(GlowTest, Prefix12319FlashesBetweenBlackAndWhiteEveryStep) {
  Make<MaterialGlow>("12319_Light");
  const std::vector<Color> got = Sample(8, 4);
  const std::vector<float> want = {0, 1, 1, 0, 0, 1, 1, 0};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], Color(want[i], want[i], want[i], 0)) << "step " << i;
  }
}

TEST_F(GlowTest, BreathingClimbsToTheTopAndBack) {
  struct Case {
    const char* name;
    Color base;
    int top;
  };
  for (const Case& c : {Case{"2357 gem", {0.0f, 0.1277957f, 0.1857496f, 0.0f}, 8},
                        Case{"12987", {0.09362745f, 0.09362745f, 0.09362745f, 0.0f}, 3},
                        Case{"11-red", {1.0f, 0.1519028f, 0.0f, 0.0f}, 4}}) {
    SCOPED_TRACE(c.name);
    Make<MaterialGlow>(c.name);
    // 0.15 s is 10 frames (9.6 rounded up).
    const std::vector<Color> got = Sample(2 * c.top + 4, 10);
    std::vector<int> want;
    for (int i = 0; i <= c.top; ++i) want.push_back(i);
    for (int i = c.top; i >= 0; --i) want.push_back(i);
    want.push_back(0);
    want.push_back(1);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const float k = static_cast<float>(want[i]);
      EXPECT_EQ(got[i], Color(c.base.r * k, c.base.g * k, c.base.b * k, 0)) << "step " << i;
    }
    eng::Object::Destroy(lamp);
    sim.Step();
  }
}

TEST_F(GlowTest, ANameWithNoKnownPrefixDoesNothing) {
  for (const char* name : {"Gem", "x2357", "1231", "3802"}) {  // 3802 is the Halloween blink
    SCOPED_TRACE(name);
    Make<MaterialGlow>(name);
    Material()->EnableKeyword("_EMISSION");
    Material()->SetColor("_EmissionColor", Color(0.5f, 0.5f, 0.5f, 1));
    sim.RunSeconds(1.0);
    EXPECT_EQ(Material()->emissionColor, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(Material()->emissionEnabled());
    eng::Object::Destroy(lamp);
    sim.Step();
  }
}

TEST_F(GlowTest, Halloween3802BlinksTheEmissionKeyword) {
  Make<MaterialGlowHalloween>("3802 pumpkin");
  Material()->EnableKeyword("_EMISSION");
  sim.Step();  // Start: switched off at once
  EXPECT_FALSE(Material()->emissionEnabled());
  std::vector<bool> got;
  sim.Step(15);
  for (int i = 0; i < 5; ++i) {
    sim.Step(32);
    got.push_back(Material()->emissionEnabled());
  }
  EXPECT_EQ(got, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(GlowTest, HalloweenBreathingPatterns) {
  Make<MaterialGlowHalloween>("3905");
  const std::vector<Color> got = Sample(12, 10);
  const float b = 0.08193418f;
  EXPECT_EQ(got[0], Color(0, 0, 0, 0));
  EXPECT_EQ(got[10], Color(10 * b, 10 * b, 10 * b, 0)) << "top step 10";
  EXPECT_EQ(got[11], Color(10 * b, 10 * b, 10 * b, 0)) << "shown twice";
}

TEST_F(GlowTest, HidingOrDestroyingStopsTheGlow) {
  MaterialGlow* glow = Make<MaterialGlow>("12319");
  sim.Step(6);
  glow->gameObject()->SetActive(false);
  const Color held = Material()->emissionColor;
  sim.RunSeconds(0.5);
  EXPECT_EQ(Material()->emissionColor, held) << "hidden: no more steps";
  glow->gameObject()->SetActive(true);
  sim.RunSeconds(0.5);
  EXPECT_EQ(Material()->emissionColor, held) << "the routine starts only at Start";

  MaterialGlow* other = Make<MaterialGlow>("12319 b");
  sim.Step(6);
  eng::Object::Destroy(other->gameObject());
  sim.RunSeconds(0.5);  // nothing left running on the lamp's material
  SUCCEED();
}

TEST_F(GlowTest, AMissingRendererLogsAndDoesNothing) {
  eng::BuildTree([] { GameObject::Create("12319 alone")->AddComponent<MaterialGlow>(); });
  sim.RunSeconds(0.3);
  SUCCEED();
}

TEST_F(GlowTest, UvScrollSlidesTheMainTextureSideways) {
  GameObject* road = eng::CreatePrimitive(eng::PrimitiveType::Quad, "Road");
  auto* scroll = road->AddComponent<UvScroll>();
  scroll->scrollSpeed = 0.25f;
  sim.RunSeconds(2.0);
  const eng::Vector2 offset =
      road->GetComponent<eng::MeshRenderer>()->material()->GetTextureOffset("_MainTex");
  EXPECT_NEAR(offset.x, -eng::Time::time * 0.25f, 1e-4f);
  EXPECT_LT(offset.x, -0.45f);
  EXPECT_FLOAT_EQ(offset.y, 0.0f);
  EXPECT_EQ(scroll->rend.get(), road->GetComponent<eng::MeshRenderer>());
}

}  // namespace
