/*
 * Builds small scenes through the engine's public API, steps the engine in fixed time slices and
 * compares what comes out with values worked out by hand. RenderTest draws into an offscreen GL
 * window: a test sets up objects, Frame steps the engine and reads the picture back, and Px
 * samples that copy. WindowLoopTest pushes real SDL events and lets WindowLoop::Step carry them
 * into the engine, while RenderModelTest checks cameras, materials, meshes, fog and poses without
 * opening a window. RenderSettings and Screen are static state shared by the tests, so the
 * fixtures reset or restore them around each test.
 */
#include "engine/render/render.h"

#include <SDL2/SDL.h>  // SDL is private to gs_engine; its headers sit in SDL2/
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/input/input.h"
#include "engine/render/pose.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/window_loop.h"
#include "engine/ui/ui.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

// Sums of this step carry no rounding error, so time limits turn into whole frame counts: 16 steps
// are exactly 0.25 s and 8 are exactly 0.125 s.
constexpr double kDt = 1.0 / 64.0;  // exact in binary
constexpr int kW = 360;
constexpr int kH = 640;

// Takes the largest difference over red, green and blue, so a tolerance bounds each channel
// separately. Alpha is ignored.
float Diff(Color a, Color b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

std::string Show(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Light shining straight along +Z and no ambient: a face turned to a camera looking along +Z
// shows exactly its material colour.
void FrontLightNoAmbient() {
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  RenderSettings::ambientLight = Color::black();
}

// The colour goes through material(), which gives this renderer its own copy. Writing to the
// shared default material instead would tint the other primitives too.
GameObject* ColoredPrimitive(PrimitiveType type, Color c, Vector3 pos, Vector3 scale = Vector3::one()) {
  GameObject* go = CreatePrimitive(type);
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->GetComponent<MeshRenderer>()->material()->color = c;
  return go;
}

// Cameras get the MainCamera tag unless told otherwise, because Camera::main() looks at tagged
// cameras only. Pass another tag to get a camera that can render without being the main one.
Camera* MakeCamera(Vector3 pos, Vector3 euler = Vector3::zero(), std::string tag = "MainCamera") {
  GameObject* go = GameObject::Create("Camera");
  go->tag = std::move(tag);
  go->transform()->SetPosition(pos);
  go->transform()->SetEulerAngles(euler);
  return go->AddComponent<Camera>();
}

// A full-screen canvas at the reference resolution of the test window.
Canvas* MakeCanvas() {
  GameObject* go = GameObject::Create("Canvas");
  Canvas* c = go->AddComponent<Canvas>();
  c->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  return c;
}

// The object is created under the canvas's transform, and the position and size are in canvas
// units. With a reference resolution equal to the window size, as MakeCanvas sets it, one unit is
// one pixel.
GameObject* UiChild(Canvas* canvas, const std::string& name, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, canvas->transform());
  RectTransform* rt = RectTransform::Of(go);
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return go;
}

// An offscreen window (SDL_VIDEODRIVER=offscreen unless the caller set a driver), a GL renderer
// and an engine. Skips when no GL context can be made at all.
class RenderTest : public ::testing::Test {
 protected:
  // A skip raised here keeps the test body from running, but TearDown still runs, so gl_.Close()
  // is also reached after an Open that did not succeed. Settings are reset first so that a test
  // starts from the defaults whatever ran before it.
  void SetUp() override {
    RenderSettings::Reset();
    engine_ = std::make_unique<Engine>();
    std::string why;
    if (!gl_.Open(kW, kH, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(Screen::width, kW);
    ASSERT_EQ(Screen::height, kH);
  }

  // The renderer goes before the engine, the reverse of the order in SetUp.
  void TearDown() override {
    gl_.Close();
    engine_.reset();
    RenderSettings::Reset();
  }

  // One engine frame (which renders) read back.
  void Frame() {
    // The step draws and Read then copies the picture, so Px shows the last Frame() call and not a
    // bare engine_->Frame(kDt) made after it. A failed assertion returns from this helper alone;
    // the test body carries on.
    engine_->Frame(kDt);
    ASSERT_TRUE(gl_.Read());
    ASSERT_EQ(gl_.width(), kW);
    ASSERT_EQ(gl_.height(), kH);
  }

  // The pixel at engine screen coordinates (origin bottom-left).
  Color Px(float x, float y) const { return gl_.Px(x, y); }
  Color Center() const { return Px(kW / 2.0f, kH / 2.0f); }

  std::unique_ptr<Engine> engine_;
  OffscreenGl gl_;
};

// ---------------------------------------------------------------------------------------------
// 3D pass.

TEST_F(RenderTest, SkyGradientAboveAndBelowAndARedCubeInTheMiddle) {
  // Sky and ground get clearly different colours, so a gradient drawn upside down would fail both
  // edge checks below.
  auto sky = Material::Create("Sky", Color(0.1f, 0.2f, 0.9f));
  sky->SetColor("_GroundColor", Color(0.9f, 0.8f, 0.1f));
  RenderSettings::skybox = sky;
  FrontLightNoAmbient();
  MakeCamera({0, 0, -5});
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, 0});
  Frame();

  // The top row looks 30 degrees up (fov 60): all sky colour; the bottom row all ground colour.
  EXPECT_LT(Diff(Px(kW / 2.0f, kH - 1.0f), sky->color), 0.02f) << Show(Px(kW / 2.0f, kH - 1.0f));
  EXPECT_LT(Diff(Px(kW / 2.0f, 0.0f), sky->GetColor("_GroundColor")), 0.02f);
  EXPECT_LT(Diff(Center(), Color::red()), 0.02f) << Show(Center());
}

TEST_F(RenderTest, SolidColorCameraShowsItsBackground) {
  Camera* cam = MakeCamera({0, 0, -5});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.2f, 0.6f, 0.4f);
  Frame();
  EXPECT_LT(Diff(Px(5, 5), cam->backgroundColor), 0.01f);
  EXPECT_LT(Diff(Px(kW - 5.0f, kH - 5.0f), cam->backgroundColor), 0.01f);
}

// The mesh shading: colour * (hemisphere ambient + light * wrapped diffuse) + emission, plus a rim
// that is zero on a face seen head-on (every face below is).
constexpr float kWrap = 0.3f;
// These repeat the shading constants the expected colours are built from, so a change to the mesh
// shading has to be mirrored here. The red ambient of a vertical face under 0.1 ambient light is
// 0.1 * (1.1 + 0.7) / 2 = 0.09.
const Color kSkyAmbient(1.1f, 1.1f, 1.15f), kGroundAmbient(0.7f, 0.62f, 0.5f);
// Shifts the cosine so that light reaches past 90 degrees and clamps the rest to zero. A cosine of
// 0.5 gives 0.8 / 1.3 = 0.615, that of 100 degrees (-0.174) still gives about 0.097, and -1 gives
// 0.
float Wrapped(float cosAngle) { return std::max((cosAngle + kWrap) / (1.0f + kWrap), 0.0f); }

TEST_F(RenderTest, WrappedDiffuseHemisphereAmbientAndEmission) {
  // The light comes in 60 degrees off the face normal; the face is vertical, so its ambient is
  // half way between the sky's and the ground's.
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({0.0f, 60.0f, 0.0f});
  sun->AddComponent<Light>()->intensity = 1.0f;
  RenderSettings::ambientLight = Color(0.1f, 0.1f, 0.1f);
  MakeCamera({0, 0, -5});
  const Color base(0.8f, 0.4f, 0.2f);
  GameObject* cube = ColoredPrimitive(PrimitiveType::Cube, base, {0, 0, 0});
  // Predicts the centre pixel from the formula above. For a cosine of 0.5 and no emission the red
  // channel is 0.8 * (0.09 + 0.615), about 0.564.
  auto expected = [&](float cosAngle, Color emission) {
    const float d = Wrapped(cosAngle);
    return Color(base.r * (0.1f * (kSkyAmbient.r + kGroundAmbient.r) / 2 + d) + emission.r,
                 base.g * (0.1f * (kSkyAmbient.g + kGroundAmbient.g) / 2 + d) + emission.g,
                 base.b * (0.1f * (kSkyAmbient.b + kGroundAmbient.b) / 2 + d) + emission.b);
  };
  Frame();
  EXPECT_LT(Diff(Center(), expected(0.5f, Color::black())), 0.02f) << Show(Center());

  std::shared_ptr<Material> m = cube->GetComponent<MeshRenderer>()->material();
  // A colour alone must not change the picture: the material emits only once the _EMISSION keyword
  // is enabled, which the next two checks show in turn.
  m->emissionColor = Color(0.0f, 0.3f, 0.0f);
  Frame();
  EXPECT_LT(Diff(Center(), expected(0.5f, Color::black())), 0.02f) << "emission needs its keyword";
  m->EnableKeyword("_EMISSION");
  engine_->Frame(kDt);
  Frame();
  EXPECT_LT(Diff(Center(), expected(0.5f, m->emissionColor)), 0.02f) << Show(Center());

  // Lit from slightly behind (100 degrees off), the face is still not ambient-only.
  m->DisableKeyword("_EMISSION");
  sun->transform()->SetEulerAngles({0.0f, 100.0f, 0.0f});
  Frame();
  EXPECT_LT(Diff(Center(), expected(std::cos(100.0f * Mathf::Deg2Rad), Color::black())), 0.02f)
      << Show(Center());
  // A cosine of -1 clamps the diffuse part to zero, so the right side is the ambient-only red, 0.8
  // * 0.09 = 0.072, plus a margin. The wrapped light should bring the face to about 0.15, clear of
  // the 0.122 needed.
  EXPECT_GT(Center().r, expected(-1.0f, Color::black()).r + 0.05f) << "the shadow side is wrapped";
}

// With ambient light only, a face looking up gets the sky's share and one looking down the
// ground bounce's.
TEST_F(RenderTest, AmbientComesFromTheSkyAboveAndTheGroundBelow) {
  struct Face {
    const char* name;
    float cameraY, pitch;
    Color tint;
  };
  // Zero intensity takes the diffuse term out of the sum, leaving material colour times ambient
  // times tint.
  GameObject::Create("Sun")->AddComponent<Light>()->intensity = 0.0f;
  RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.5f);
  const Color base(0.9f, 0.9f, 0.9f);
  ColoredPrimitive(PrimitiveType::Cube, base, {0, 0, 0});
  Camera* cam = MakeCamera({0, 0, 0});
  // A pitch of 90 looks straight down on the top face and -90 straight up at the bottom one, so
  // the tint comes purely from one side. The expected red is 0.9 * 0.5 * 1.1 = 0.495 on top and
  // 0.9 * 0.5 * 0.7 = 0.315 below.
  for (const Face& f : {Face{"top", 5, 90, kSkyAmbient}, Face{"bottom", -5, -90, kGroundAmbient}}) {
    SCOPED_TRACE(f.name);
    cam->transform()->SetPosition({0, f.cameraY, 0});
    cam->transform()->SetEulerAngles({f.pitch, 0, 0});
    engine_->Frame(kDt);
    Frame();
    const Color want(base.r * 0.5f * f.tint.r, base.g * 0.5f * f.tint.g, base.b * 0.5f * f.tint.b);
    EXPECT_LT(Diff(Center(), want), 0.02f) << Show(Center());
  }
}

struct FogCase {
  const char* name;
  FogMode mode;
  // Density is used by the two exponential modes, start and end by the linear one. The cases leave
  // the values their mode does not use at zero.
  float density;
  float start;
  float end;
};

TEST_F(RenderTest, FogThickensWithDistanceAsEachModeSays) {
  const std::vector<FogCase> cases = {
      {"linear", FogMode::Linear, 0.0f, 2.0f, 60.0f},
      {"exponential", FogMode::Exponential, 0.05f, 0.0f, 0.0f},
      {"exponential squared", FogMode::ExponentialSquared, 0.04f, 0.0f, 0.0f},
  };
  FrontLightNoAmbient();
  // The camera sits at the origin, which is why the length of a point's position serves below as
  // its distance from the eye.
  Camera* cam = MakeCamera({0, 0, 0});
  // Two identical white cubes, one near and one far; each sampled at the middle of its face.
  GameObject* nearCube = ColoredPrimitive(PrimitiveType::Cube, Color::white(), {-1.0f, 0, 6.0f});
  GameObject* farCube = ColoredPrimitive(PrimitiveType::Cube, Color::white(), {6.0f, 0, 30.0f});
  const Color fog(0.1f, 0.7f, 0.2f);
  for (const FogCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings::fog = true;
    RenderSettings::fogColor = fog;
    RenderSettings::fogMode = c.mode;
    RenderSettings::fogDensity = c.density;
    RenderSettings::fogStartDistance = c.start;
    RenderSettings::fogEndDistance = c.end;
    engine_->Frame(kDt);
    Frame();
    Color seen[2];
    float factor[2];
    GameObject* cubes[2] = {nearCube, farCube};
    for (int i = 0; i < 2; ++i) {
      // The face turned to the camera lies half a unit nearer than the cube's centre, and its
      // middle is the point sampled. The near one is (-1, 0, 5.5), about 5.59 away; the far one is
      // (6, 0, 29.5), about 30.1 away.
      const Vector3 face = cubes[i]->transform()->position() - Vector3(0, 0, 0.5f);
      const Vector3 s = cam->WorldToScreenPoint(face);
      seen[i] = Px(s.x, s.y);
      factor[i] = RenderSettings::FogFactor(face.magnitude());
      // A factor of 1 means no fog and 0 means fog colour alone, hence the order of the Lerp
      // arguments. In the linear case the near cube gets (60 - 5.59) / 58 = 0.94 and the far one
      // (60 - 30.1) / 58 = 0.52. The distance is measured along the ray to the point, not as depth
      // along the view axis.
      const Color expected = Color::Lerp(fog, Color::white(), factor[i]);
      EXPECT_LT(Diff(seen[i], expected), 0.02f) << "cube " << i << " " << Show(seen[i]);
    }
    EXPECT_LT(factor[1], factor[0]);
    EXPECT_LT(Diff(seen[1], fog), Diff(seen[0], fog)) << "the far cube is closer to the fog colour";
  }
  // The same scene is drawn again with the last case's mode and density still set, so the flag by
  // itself has to switch the fog off.
  RenderSettings::fog = false;
  engine_->Frame(kDt);
  Frame();
  const Vector3 s = cam->WorldToScreenPoint(farCube->transform()->position() - Vector3(0, 0, 0.5f));
  EXPECT_LT(Diff(Px(s.x, s.y), Color::white()), 0.02f) << "fog off";
}

TEST_F(RenderTest, HundredIdenticalCubesAreOneInstancedDraw) {
  FrontLightNoAmbient();
  MakeCamera({0, 0, -30});
  for (int i = 0; i < 100; ++i) {
    // Five colours: colour is per instance, so it does not split the batch.
    static const Color kColors[] = {Color::red(), Color::green(), Color::blue(), Color::white(), Color::gray()};
    // The grid runs from -7 to 6.5 on both axes. At this camera distance the narrow window shows
    // about 9.6 units to either side at the cubes' front faces, so no cube is culled and the
    // instance count can be exactly 100.
    ColoredPrimitive(PrimitiveType::Cube, kColors[i % 5],
                     {static_cast<float>(i % 10) * 1.5f - 7.0f, static_cast<float>(i / 10) * 1.5f - 7.0f, 0});
  }
  Frame();
  // Kept by value, so this frame's counts stay put while later frames are rendered.
  const RenderStats cubesOnly = gl_.renderer().stats();
  EXPECT_EQ(cubesOnly.instances, 100);
  EXPECT_EQ(cubesOnly.drawCalls, 2) << "the sky and one instanced draw";

  for (int i = 0; i < 100; ++i) {
    // There are ten positions for a hundred spheres, so ten overlap at each. Objects hidden behind
    // others still count as instances, and the row stays below the cubes but inside the view.
    ColoredPrimitive(PrimitiveType::Sphere, Color::yellow(), {static_cast<float>(i % 10) - 5.0f, -9.0f, 0});
  }
  engine_->Frame(kDt);
  Frame();
  EXPECT_EQ(gl_.renderer().stats().instances, 200);
  EXPECT_EQ(gl_.renderer().stats().drawCalls, 3) << "a second mesh is one more draw";
  EXPECT_EQ(gl_.renderer().drawCallsLastFrame(), gl_.renderer().stats().drawCalls);
}

TEST_F(RenderTest, ObjectsOutsideTheViewAreNotDrawn) {
  // The camera looks along +Z from z = -10, so the cube at the origin is the one object in view.
  // The other three each miss for a different reason, and a count of 2 or more means one of those
  // tests failed.
  MakeCamera({0, 0, -10});
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, 0});
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, -20});     // behind the camera
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {500, 0, 0});     // far to the side
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, 2000});    // past the far plane
  Frame();
  EXPECT_EQ(gl_.renderer().stats().instances, 1);
}

// A unit-radius sphere of many triangles, red above the equator and blue below (vertex colours).
std::shared_ptr<Mesh> DetailedTwoToneSphere() {
  // This makes 33 rings of 65 points and an index list of 32 * 64 * 2 = 4096 triangles. The last
  // point of a ring repeats the first at an angle of 2 pi, so the seam closes without wrapping
  // indices.
  constexpr int kRings = 32, kSegments = 64;
  MeshData d;
  for (int i = 0; i <= kRings; ++i) {
    const float theta = Mathf::PI * static_cast<float>(i) / kRings;
    for (int j = 0; j <= kSegments; ++j) {
      const float phi = 2.0f * Mathf::PI * static_cast<float>(j) / kSegments;
      // The point has length one, so the same vector serves as position and as outward normal.
      const Vector3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      d.vertices.push_back(p);
      d.normals.push_back(p);
      d.uvs.push_back({0, 0});
      // Rings 0 to 15 are red and rings 16 to 32 blue. The equator itself, ring 16, is blue, so
      // the colours blend in the strip just above it.
      d.colors.push_back(i * 2 < kRings ? Color::red() : Color::blue());
    }
  }
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      // Here a is a point on ring i and b the one below it on the next ring, 65 vertices further
      // on. For i = 1 and j = 0 that is a = 65 and b = 130.
      const uint32_t a = static_cast<uint32_t>(i * (kSegments + 1) + j), b = a + kSegments + 1;
      // Two triangles per cell, wound clockwise as seen from outside, which is the front side in
      // this engine. In the top strip a and a + 1 both lie on the pole, so the first triangle of a
      // cell there has no area.
      d.indices.insert(d.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  return Mesh::FromData(std::move(d), "DetailedSphere");
}

struct DetailCase {
  float distance;
  bool coarser;  // drawn with fewer triangles than the mesh has
};

TEST_F(RenderTest, FarDetailedMeshesDrawFewerTrianglesWithTheSameSilhouetteAndColours) {
  const std::shared_ptr<Mesh> sphere = DetailedTwoToneSphere();
  FrontLightNoAmbient();
  Camera* cam = MakeCamera({0, 0, -5});
  // A black background lets the coverage count below treat any pixel that is not nearly black as
  // part of the ball.
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  GameObject* go = GameObject::Create("Ball");
  go->AddComponent<MeshFilter>()->mesh = sphere;
  go->AddComponent<MeshRenderer>();
  // The nearest case must keep the full triangle count and the other two must draw less than half
  // of it. All three then go through the same outline and colour checks, so a simplified mesh may
  // not shrink, bulge or lose its vertex colours.
  for (const DetailCase& c : {DetailCase{4.0f, false}, DetailCase{30.0f, true}, DetailCase{70.0f, true}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    cam->transform()->SetPosition({0, 0, -c.distance});
    Frame();
    const RenderStats& stats = gl_.renderer().stats();
    ASSERT_EQ(stats.instances, 1);
    if (c.coarser) EXPECT_LT(stats.triangles, sphere->triangleCount() / 2);
    else EXPECT_EQ(stats.triangles, sphere->triangleCount());

    // The disc it covers on screen: fov 60 over kH pixels.
    const float radiusPx = (kH * 0.5f) * std::tan(std::asin(1.0f / c.distance)) / std::tan(Mathf::PI / 6.0f);
    int covered = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (Diff(Px(static_cast<float>(x), static_cast<float>(y)), Color::black()) > 0.05f) ++covered;
      }
    }
    const float disc = Mathf::PI * radiusPx * radiusPx;
    // The tolerance is relative to the disc. At distance 70 the disc has about 197 pixels, so the
    // count may be off by about 39.
    EXPECT_NEAR(static_cast<float>(covered), disc, disc * 0.2f);
    const float cx = kW / 2.0f, cy = kH / 2.0f;
    // Sampling half a radius from the centre stays clear of both the outline and the strip at the
    // equator where red and blue mix.
    const Color top = Px(cx, cy + radiusPx * 0.5f), bottom = Px(cx, cy - radiusPx * 0.5f);
    EXPECT_GT(top.r, top.b + 0.4f) << Show(top);
    EXPECT_GT(bottom.b, bottom.r + 0.4f) << Show(bottom);
  }
}

struct QuadSide {
  const char* name;
  Vector3 cameraPos;
  Vector3 cameraEuler;
  bool visible;
};

// The quad faces -Z and is one-sided: wrong winding or culling shows up here.
TEST_F(RenderTest, QuadIsSeenFromTheFrontOnly) {
  const std::vector<QuadSide> cases = {
      {"front", {0, 0, -3}, {0, 0, 0}, true},
      {"back", {0, 0, 3}, {0, 180, 0}, false},
  };
  auto sky = Material::Create("Sky", Color(0, 0, 1));
  sky->SetColor("_GroundColor", Color(0, 0, 1));
  RenderSettings::skybox = sky;
  FrontLightNoAmbient();
  // This replaces the black ambient set by the helper on the line before. The quad would then be
  // bright from behind as well, so a missing quad means it was culled and not merely unlit.
  RenderSettings::ambientLight = Color::white();  // lit from both sides alike
  ColoredPrimitive(PrimitiveType::Quad, Color(1, 0, 0), {0, 0, 0}, {2, 2, 2});
  Camera* cam = MakeCamera({0, 0, 0});
  for (const QuadSide& c : cases) {
    SCOPED_TRACE(c.name);
    cam->transform()->SetPosition(c.cameraPos);
    cam->transform()->SetEulerAngles(c.cameraEuler);
    engine_->Frame(kDt);
    Frame();
    // Sky and ground are the same blue, so where the quad is not drawn the centre is blue
    // whichever half of the sky lies behind it.
    const bool red = Center().r > 0.5f && Center().b < 0.5f;
    EXPECT_EQ(red, c.visible) << Show(Center());
  }
}

TEST_F(RenderTest, MirroredObjectsKeepTheirFrontFaces) {
  FrontLightNoAmbient();
  MakeCamera({0, 0, -5});
  // A scale of -1 on one axis reverses the winding of the triangles on screen. Culling by winding
  // without allowing for that would drop the faces turned to the camera and show the cube from
  // inside.
  ColoredPrimitive(PrimitiveType::Cube, Color::green(), {0, 0, 0}, {-1, 1, 1});
  Frame();
  EXPECT_LT(Diff(Center(), Color::green()), 0.02f) << Show(Center());
}

TEST_F(RenderTest, TextureRowsAndOffsetFollowTheOriginalUvConvention) {
  // A 1x2 sprite: top row red, bottom row blue. uv (0,0) is the bottom-left of the image.
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "TwoRows";
  sprite->width = 1;
  sprite->height = 2;
  // Four bytes per pixel, red first, with the top row stored first: one red pixel, then one blue.
  sprite->pixels = {255, 0, 0, 255, 0, 0, 255, 255};
  FrontLightNoAmbient();
  MakeCamera({0, 0, -3});
  GameObject* quad = ColoredPrimitive(PrimitiveType::Quad, Color::white(), {0, 0, 0}, {2, 2, 2});
  std::shared_ptr<Material> m = quad->GetComponent<MeshRenderer>()->material();
  m->mainTexture = sprite;
  Frame();
  // A quad of side 2 seen from 3 units away reaches about 185 pixels above and below the centre.
  // Points 100 pixels out therefore fall well inside the upper and the lower half, at v of about
  // 0.77 and 0.23.
  const Color top = Px(kW / 2.0f, kH / 2.0f + 100.0f), bottom = Px(kW / 2.0f, kH / 2.0f - 100.0f);
  EXPECT_GT(top.r, 0.9f) << Show(top);
  EXPECT_GT(bottom.b, 0.9f) << Show(bottom);

  // At the upper point v goes from 0.77 to 1.27, which has to wrap round to 0.27 to land in the
  // blue row. Clamped texture coordinates would leave the upper half red.
  m->SetTextureOffset("_MainTex", {0.0f, 0.5f});  // shifts the image by half: rows swap
  engine_->Frame(kDt);
  Frame();
  EXPECT_GT(Px(kW / 2.0f, kH / 2.0f + 100.0f).b, 0.9f);
  EXPECT_GT(Px(kW / 2.0f, kH / 2.0f - 100.0f).r, 0.9f);
}

TEST_F(RenderTest, AHigherDepthCameraTakesOverTheView) {
  FrontLightNoAmbient();
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, 0});
  ColoredPrimitive(PrimitiveType::Cube, Color::blue(), {100, 0, 0});
  MakeCamera({0, 0, -5});
  Camera* boss = MakeCamera({100, 0, -5});
  boss->depth = 1.0f;
  // Inactive from before the first frame, so the picture has to come from the first camera despite
  // this one's higher depth.
  boss->gameObject()->SetActive(false);
  Frame();
  EXPECT_LT(Diff(Center(), Color::red()), 0.02f);

  boss->gameObject()->SetActive(true);
  engine_->Frame(kDt);
  Frame();
  EXPECT_EQ(Camera::main(), boss);
  EXPECT_LT(Diff(Center(), Color::blue()), 0.02f);
}

TEST_F(RenderTest, AnimatorHitFlashesRedWithoutMovingTheObject) {
  FrontLightNoAmbient();
  MakeCamera({0, 0, -5});
  GameObject* model = GameObject::Create("Dino");
  Animator* anim = model->AddComponent<Animator>();
  GameObject* body = ColoredPrimitive(PrimitiveType::Cube, Color::white(), {0, 0, 0});
  body->transform()->SetParent(model->transform());
  Frame();
  EXPECT_LT(Diff(Center(), Color::white()), 0.02f);
  anim->SetTrigger("Hit");
  // One step after the trigger the cube must already look red: green falls below 0.3 while red
  // stays high, and the check on the position shows that the effect lives in the drawing and not
  // in the transform.
  Frame();
  EXPECT_GT(Center().r, 0.9f);
  EXPECT_LT(Center().g, 0.3f) << "red flash " << Show(Center());
  EXPECT_EQ(body->transform()->position(), Vector3::zero());
  // With the step inside the next Frame() this is 31 steps, about 0.48 s, after which the flash
  // has to be gone.
  for (int i = 0; i < 30; ++i) engine_->Frame(kDt);
  Frame();
  EXPECT_LT(Diff(Center(), Color::white()), 0.02f) << "the flash is over";
}

TEST_F(RenderTest, ParticlesAreOneDrawPerSystem) {
  Camera* cam = MakeCamera({0, 0, -5});
  Frame();
  // What the scene costs with no particles in it. Comparing against this count keeps the check
  // independent of how the background is drawn.
  const int base = gl_.renderer().stats().drawCalls;
  std::vector<ParticleSystem*> systems;
  BuildTree([&] {
    for (int i = 0; i < 2; ++i) {
      GameObject* go = GameObject::Create("Sparks");
      go->transform()->SetPosition({static_cast<float>(i) - 0.5f, 0, 0});
      systems.push_back(go->AddComponent<ParticleSystem>());
      ParticleSystem* ps = systems.back();
      ps->startColor = Color::yellow();
      ps->startSpeed = 0.0f;
      ps->startSize = 0.5f;
      ps->burstCount = 20;
    }
  });
  Frame();
  // Two systems with a burst of 20 each add two draw calls, not forty.
  EXPECT_EQ(gl_.renderer().stats().drawCalls, base + 2);
  ASSERT_GT(systems[0]->particleCount(), 0);
  // The position is read from the live particle instead of being assumed to equal the emitter's,
  // so the check holds wherever the system put it.
  const Vector3 s = cam->WorldToScreenPoint(systems[0]->particles()[0].position);
  EXPECT_GT(Px(s.x, s.y).r, 0.8f) << "the particle shows " << Show(Px(s.x, s.y));
  EXPECT_LT(Px(s.x, s.y).b, 0.3f);
}

TEST_F(RenderTest, TextMeshDrawsWorldText) {
  // Sky and ground are both pure black, so any bright pixel counted below belongs to the text, and
  // the corner can be compared with exactly zero.
  auto sky = Material::Create("Sky", Color::black());
  sky->SetColor("_GroundColor", Color::black());
  RenderSettings::skybox = sky;
  MakeCamera({0, 0, -5});
  GameObject* label = GameObject::Create("Gate");
  TextMesh* tm = label->AddComponent<TextMesh>();
  tm->text = "+3";
  tm->fontSize = 40;
  tm->characterSize = 0.5f;
  tm->color = Color::white();
  Frame();
  int ink = 0;
  for (int y = kH / 2 - 80; y < kH / 2 + 80; ++y) {
    // Counts the bright pixels in a 240 by 160 box around the centre; each comparison adds 0 or 1.
    for (int x = kW / 2 - 120; x < kW / 2 + 120; ++x) ink += Px(static_cast<float>(x), static_cast<float>(y)).r > 0.5f;
  }
  EXPECT_GT(ink, 300) << "the label's strokes are drawn around the object";
  EXPECT_EQ(Px(5, 5).r, 0.0f) << "and nowhere else";
}

// ---------------------------------------------------------------------------------------------
// UI pass.

struct FillCase {
  const char* name;
  Image::FillMethod method;
  // Holds an enumerator of Image whose meaning depends on the fill method, so the same number
  // stands for different edges or corners in different rows of the table.
  int origin;
  bool clockwise;
  float amount;
  float area;                          // expected fraction of the rect filled
  std::vector<Vector2> filled, empty;  // probes in the rect's unit square (v up)
};

TEST_F(RenderTest, FilledImagesCoverTheirFillAmount) {
  // Clockwise from the bottom means towards the left edge first. A fill of 0.375 sweeps 135
  // degrees, past the left edge up to the top-left corner, and covers three of the square's eight
  // equal wedges, which is why the expected area equals the amount. Radial 90 at 0.5 sweeps from
  // the left edge to the diagonal and fills the upper-left triangle.
  const std::vector<FillCase> cases = {
      {"horizontal 0.3", Image::FillMethod::Horizontal, Image::OriginLeft, true, 0.3f, 0.3f,
       {{0.05f, 0.5f}, {0.28f, 0.5f}}, {{0.32f, 0.5f}, {0.9f, 0.5f}}},
      {"horizontal from the right", Image::FillMethod::Horizontal, Image::OriginRight, true, 0.3f, 0.3f,
       {{0.95f, 0.5f}}, {{0.5f, 0.5f}}},
      {"vertical 0.5", Image::FillMethod::Vertical, Image::OriginBottom, true, 0.5f, 0.5f,
       {{0.5f, 0.2f}}, {{0.5f, 0.8f}}},
      {"radial 360 clockwise from the bottom", Image::FillMethod::Radial360, Image::Origin360Bottom, true,
       0.375f, 0.375f, {{0.25f, 0.25f}, {0.1f, 0.6f}}, {{0.4f, 0.9f}, {0.75f, 0.25f}, {0.75f, 0.75f}}},
      {"radial 360 counter-clockwise", Image::FillMethod::Radial360, Image::Origin360Bottom, false,
       0.25f, 0.25f, {{0.75f, 0.25f}}, {{0.25f, 0.25f}, {0.5f, 0.9f}}},
      {"radial 180", Image::FillMethod::Radial180, Image::Origin180Bottom, true, 0.5f, 0.5f,
       {{0.2f, 0.5f}}, {{0.8f, 0.5f}}},
      {"radial 90", Image::FillMethod::Radial90, Image::Origin90BottomLeft, true, 0.5f, 0.5f,
       {{0.2f, 0.8f}}, {{0.8f, 0.2f}}},
      {"radial full", Image::FillMethod::Radial360, Image::Origin360Top, true, 1.0f, 1.0f,
       {{0.02f, 0.02f}, {0.98f, 0.98f}}, {}},
      {"empty", Image::FillMethod::Radial360, Image::Origin360Top, true, 0.0f, 0.0f, {}, {{0.5f, 0.5f}}},
  };
  Camera* cam = MakeCamera({0, 0, -5});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  Canvas* canvas = MakeCanvas();
  GameObject* bar = UiChild(canvas, "Bar", {0, 0}, {200, 200});
  Image* img = bar->AddComponent<Image>();
  img->type = Image::Type::Filled;
  img->color = Color::white();
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    engine_->Frame(kDt);
    Frame();
    // The bar is 200 by 200 and centred, so this is its bottom-left corner in screen pixels. The
    // unit-square probes are scaled from the same corner.
    const float x0 = kW / 2.0f - 100.0f, y0 = kH / 2.0f - 100.0f;
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
      // The added half samples pixel centres. Of the 40000 pixels a fill of 0.3 should light 60
      // columns, 12000 pixels, and the tolerance of 0.01 allows 400 either way, which is two
      // columns.
      for (int x = 0; x < 200; ++x) lit += Px(x0 + x + 0.5f, y0 + y + 0.5f).r > 0.5f;
    }
    EXPECT_NEAR(lit / 40000.0f, c.area, 0.01f);
    for (Vector2 p : c.filled) EXPECT_GT(Px(x0 + p.x * 200, y0 + p.y * 200).r, 0.5f) << p.x << "," << p.y;
    for (Vector2 p : c.empty) EXPECT_LT(Px(x0 + p.x * 200, y0 + p.y * 200).r, 0.5f) << p.x << "," << p.y;
  }
}

TEST_F(RenderTest, UiDrawsInOrderWithGroupAlphaAndSprites) {
  Camera* cam = MakeCamera({0, 0, -5});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  Canvas* canvas = MakeCanvas();
  GameObject* back = UiChild(canvas, "Back", {0, 0}, {200, 200});
  back->AddComponent<Image>()->color = Color::red();
  // The front square covers 0 to 100 pixels right of the centre and the back one -100 to 100. The
  // probe at -80 thus sees the back alone, and the one at +50 sees both.
  GameObject* front = UiChild(canvas, "Front", {50, 0}, {100, 100});
  Image* frontImg = front->AddComponent<Image>();
  frontImg->sprite = Sprite::Solid(Color(0, 1, 0), 4, 4, "Green");
  front->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Frame();
  EXPECT_LT(Diff(Px(kW / 2.0f - 80, kH / 2.0f), Color::red()), 0.02f);
  // Later items draw on top, blended by the group's alpha.
  EXPECT_LT(Diff(Px(kW / 2.0f + 50, kH / 2.0f), Color(0.5f, 0.5f, 0.0f)), 0.03f)
      << Show(Px(kW / 2.0f + 50, kH / 2.0f));
  EXPECT_LT(Diff(Px(5, 5), Color::black()), 0.01f);
}

TEST_F(RenderTest, TextDrawsFromCachedGlyphsWithoutUploadsWhenTheLabelChanges) {
  Camera* cam = MakeCamera({0, 0, -5});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  Canvas* canvas = MakeCanvas();
  GameObject* go = UiChild(canvas, "Score", {0, 0}, {300, 80});
  Text* text = go->AddComponent<Text>();
  text->fontSize = 40;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::white();
  // This first label contains each digit, the space and the letters of "Score", so it puts in the
  // atlas every glyph the changing labels below will use.
  text->text = "0123456789 Score";
  Frame();
  // Counts bright pixels in an 80-pixel-high band around the middle, for columns from x0 up to but
  // not including x1.
  auto inkIn = [&](float x0, float x1) {
    int ink = 0;
    for (int y = kH / 2 - 40; y < kH / 2 + 40; ++y) {
      for (float x = x0; x < x1; x += 1.0f) ink += Px(x, static_cast<float>(y)).r > 0.5f;
    }
    return ink;
  };
  EXPECT_GT(inkIn(kW / 2.0f - 150, kW / 2.0f + 150), 200) << "the label is drawn";
  // The counter is a running total, not a per-frame figure, so an equal value after the loop means
  // that no glyph was uploaded in between.
  const int64_t uploads = gl_.renderer().stats().glyphUploads;
  EXPECT_GT(uploads, 0);

  for (int i = 0; i < 60; ++i) {
    // The number runs from 9876 down to 7693, so it stays at four digits while the text changes on
    // each pass.
    text->text = "Score " + std::to_string(9876 - i * 37);
    engine_->Frame(kDt);
    Frame();
  }
  EXPECT_EQ(gl_.renderer().stats().glyphUploads, uploads) << "every glyph was already in the atlas";

  // Alignment: a short left-aligned label inks the left part of its rect only.
  text->text = "11";
  text->alignment = TextAnchor::MiddleLeft;
  engine_->Frame(kDt);
  Frame();
  // The rect is 300 wide and centred, so its left edge is 150 pixels left of the middle. Two
  // narrow digits must leave ink in its first 50 pixels and none in the part starting 20 pixels
  // right of the middle.
  EXPECT_GT(inkIn(kW / 2.0f - 150, kW / 2.0f - 100), 20);
  EXPECT_EQ(inkIn(kW / 2.0f + 20, kW / 2.0f + 150), 0);
}

TEST_F(RenderTest, GlyphsTheFontLacksFallBackToAPlainGlyph) {
  Camera* cam = MakeCamera({0, 0, -5});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  Canvas* canvas = MakeCanvas();
  Text* text = UiChild(canvas, "Label", {0, 0}, {300, 80})->AddComponent<Text>();
  text->fontSize = 40;
  text->alignment = TextAnchor::MiddleCenter;
  text->text = "?";
  Frame();
  // A copy of the whole picture, because the next Frame() reads a new one. The comparison below is
  // exact, byte for byte, so the fallback must match in place and size as well as in shape.
  std::vector<uint8_t> question = gl_.pixels();
  text->text = "\xE4\xB8\xAD";  // a CJK character DejaVu Sans does not have
  engine_->Frame(kDt);
  Frame();
  EXPECT_EQ(gl_.pixels(), question) << "drawn as '?'";
  // No particular picture is expected here; the test asks that malformed UTF-8 gets through layout
  // and drawing and that the frame can still be read back.
  text->text = "\xF0\x9F\x92\x8E\xFF";  // an emoji and a stray byte
  engine_->Frame(kDt);
  Frame();
}

TEST_F(RenderTest, VideoFramesShowOnARawImageAndAreCachedPerFrame) {
  MakeCamera({0, 0, -5});
  Canvas* canvas = MakeCanvas();
  GameObject* screen = UiChild(canvas, "Video", {0, 0}, {200, 200});
  screen->AddComponent<RawImage>();
  VideoPlayer* player = screen->AddComponent<VideoPlayer>();
  // Two solid frames at 2.0 per second: red for the first half second and blue for the second.
  player->clip = VideoClip::FromFrames(
      "ad", 2.0, {Sprite::Solid(Color::red(), 8, 8, "f0"), Sprite::Solid(Color::blue(), 8, 8, "f1")});
  player->isLooping = true;
  player->Play();
  Frame();
  EXPECT_LT(Diff(Center(), Color::red()), 0.02f) << Show(Center());
  for (int i = 0; i < 32; ++i) engine_->Frame(kDt);  // half a second: the second frame
  Frame();
  EXPECT_LT(Diff(Center(), Color::blue()), 0.02f) << Show(Center());
  // Taken after both pictures have been on screen, so the cache should already hold them and a
  // later upload would mean that a frame was sent again. The counter is a running total.
  const int64_t uploads = gl_.renderer().stats().textureUploads;
  for (int i = 0; i < 64; ++i) engine_->Frame(kDt);  // a full loop and a half
  EXPECT_EQ(gl_.renderer().stats().textureUploads, uploads) << "looping frames come from the cache";
}

// ---------------------------------------------------------------------------------------------
// Screenshot.

TEST_F(RenderTest, ScreenshotWritesThePngOfTheLastFrame) {
  FrontLightNoAmbient();
  MakeCamera({0, 0, -5});
  ColoredPrimitive(PrimitiveType::Cube, Color::red(), {0, 0, 0});
  Frame();
  TempDir dir;
  // Nothing in the test makes the shots folder, so success here depends on SaveScreenshot creating
  // the missing parent.
  const std::string path = dir.path() + "/shots/frame.png";
  ASSERT_TRUE(SaveScreenshot(path));
  std::string error;
  std::shared_ptr<Sprite> png = Resources::DecodeImageFile(path, &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width, kW);
  EXPECT_EQ(png->height, kH);
  // Rows were flipped to top-first: the pixel near the top is sky, the middle is the cube.
  EXPECT_LT(Diff(png->GetPixel(kW / 2, kH / 2), Color::red()), 0.02f);
  // The decoded image counts rows from the top and the engine counts from the bottom, so row 2 of
  // the file is screen row 640 - 1 - 2 = 637.
  EXPECT_LT(Diff(png->GetPixel(kW / 2, 2), Px(kW / 2.0f, kH - 3.0f)), 0.01f);
  // The parent of this path is the picture just written, a regular file, so the folder cannot be
  // made and the call has to report failure.
  EXPECT_FALSE(SaveScreenshot(dir.path() + "/shots/frame.png/not-a-dir.png"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// The windowed loop: real SDL events through the window's input mapping.

class WindowLoopTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver the caller has already put in the environment. Screen is
  // saved because opening and resizing the window overwrite its static fields.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    savedW_ = Screen::width;
    savedH_ = Screen::height;
    savedSafe_ = Screen::safeArea;
    engine_ = std::make_unique<Engine>();
    options_.window.width = kW;
    options_.window.height = kH;
    options_.window.hidden = true;
    options_.window.vsync = false;
    // A fixed step makes Run() advance by the same amount each frame whatever the real clock says,
    // which is what lets the tests expect exact frame counts.
    options_.fixedDt = kDt;
  }
  void TearDown() override {
    // The loop was built on a reference to the engine, so it has to go first.
    loop_.reset();
    engine_.reset();
    // The setting is global and one test changes it, so it is put back here even when that test
    // ends early.
    Settings::Set("screen.safe_area_top", "0");
    Screen::width = savedW_;
    Screen::height = savedH_;
    Screen::safeArea = savedSafe_;
  }
  // Opens the loop; false (and the test skips) when no GL context can be made.
  bool Open() {
    loop_ = std::make_unique<WindowLoop>(*engine_);
    std::string error;
    if (!loop_->Open(options_, &error)) {
      skipReason_ = error;
      return false;
    }
    return true;
  }
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // error, so anything but 1 fails. The event is copied into the queue; a local variable is
  // enough.
  static void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }
  static void Mouse(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    Push(e);
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<WindowLoop> loop_;
  WindowLoopOptions options_;
  std::string skipReason_;
  int savedW_ = 0, savedH_ = 0;
  Rect savedSafe_;
};

// A macro and not a method, because GTEST_SKIP returns from the function it is written in. It must
// expand in the test body itself to end the test.
#define OPEN_OR_SKIP() \
  if (!Open()) GTEST_SKIP() << "no GL context can be created here: " << skipReason_

TEST_F(WindowLoopTest, AMouseClickOnTheButtonFiresItsOnClick) {
  OPEN_OR_SKIP();
  GameObject* canvasGo = GameObject::Create("Canvas");
  Canvas* canvas = canvasGo->AddComponent<Canvas>();
  canvas->referenceResolution = {static_cast<float>(kW), static_cast<float>(kH)};
  GameObject* go = UiChild(canvas, "Play", {0, 0}, {200, 100});
  go->AddComponent<Image>();
  int clicks = 0;
  go->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  ASSERT_TRUE(loop_->Step(kDt));

  // SDL's y runs down from the top; the button covers the middle of the window.
  struct Click {
    int x, y;
    bool hits;
  };
  // In SDL coordinates the button spans x from 80 to 280 and y from 270 to 370. The points are
  // (20, 20), which is outside, (270, 280), just inside a corner, and (180, 380), 10 pixels below
  // the lower edge.
  for (const Click& c : {Click{20, 20, false}, Click{kW / 2 + 90, kH / 2 - 40, true},
                         Click{kW / 2, kH / 2 + 60, false}}) {
    const int before = clicks;
    Mouse(c.x, c.y, true);
    ASSERT_TRUE(loop_->Step(kDt));
    EXPECT_EQ(clicks, before) << "a click lands on the release";
    Mouse(c.x, c.y, false);
    ASSERT_TRUE(loop_->Step(kDt));
    // The count is read two steps after the release, so it also catches a click that would be
    // reported twice.
    ASSERT_TRUE(loop_->Step(kDt));
    EXPECT_EQ(clicks, before + (c.hits ? 1 : 0)) << c.x << "," << c.y;
  }
}

TEST_F(WindowLoopTest, TypedTextReachesTheFocusedInputField) {
  OPEN_OR_SKIP();
  GameObject* canvasGo = GameObject::Create("Canvas");
  Canvas* canvas = canvasGo->AddComponent<Canvas>();
  GameObject* go = UiChild(canvas, "Name", {0, 0}, {300, 60});
  go->AddComponent<Image>();
  InputField* field = go->AddComponent<InputField>();
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  // Focus is given directly, so the test needs no click and does not depend on where the field is
  // laid out.
  field->ActivateInputField();
  auto key = [](SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    Push(e);
  };
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The text goes in as one SDL event whose last character takes two bytes in UTF-8. Backspace has
  // to remove both; taking off one would leave a broken sequence behind "Rex".
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", "Rex\xC3\xA9");
  Push(text);
  ASSERT_TRUE(loop_->Step(kDt));
  EXPECT_EQ(field->text(), "Rex\xC3\xA9");
  key(SDLK_BACKSPACE, true);
  ASSERT_TRUE(loop_->Step(kDt));
  key(SDLK_BACKSPACE, false);
  ASSERT_TRUE(loop_->Step(kDt));
  EXPECT_EQ(field->text(), "Rex") << "one character, two bytes, removed";
  // Return ends the edit: the listener gets the final text and the field gives up its focus.
  key(SDLK_RETURN, true);
  ASSERT_TRUE(loop_->Step(kDt));
  key(SDLK_RETURN, false);
  ASSERT_TRUE(loop_->Step(kDt));
  EXPECT_EQ(ended, "Rex");
  EXPECT_FALSE(field->isFocused());
}

// Records OnApplicationPause calls.
class PauseProbe : public Behaviour {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(WindowLoopTest, MinimiseAndFocusLossPauseTheEngineAndStopFrames) {
  OPEN_OR_SKIP();
  PauseProbe* probe = GameObject::Create("Probe")->AddComponent<PauseProbe>();
  struct PauseCase {
    const char* name;
    SDL_WindowEventID away, back;
  };
  for (const PauseCase& c : {PauseCase{"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                             PauseCase{"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}}) {
    SCOPED_TRACE(c.name);
    probe->calls.clear();
    ASSERT_TRUE(loop_->Step(kDt));
    WindowEvent(c.away);
    // Time::frameCount stands for the engine's frames. The two steps that follow must return true,
    // so the loop stays alive while away, yet leave this count alone.
    const int before = Time::frameCount;
    ASSERT_TRUE(loop_->Step(kDt));
    ASSERT_TRUE(loop_->Step(kDt));
    EXPECT_TRUE(engine_->paused());
    EXPECT_EQ(Time::frameCount, before) << "no frames while away";
    WindowEvent(c.back);
    ASSERT_TRUE(loop_->Step(kDt));
    EXPECT_FALSE(engine_->paused());
    // The step that receives the event on coming back also runs a frame, so the count rises by
    // exactly one.
    EXPECT_EQ(Time::frameCount, before + 1);
    // One call for leaving and one for returning, although two steps passed in between: the
    // callback reports changes and is not repeated while paused.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
  }
}

TEST_F(WindowLoopTest, QuitEventEndsTheLoop) {
  OPEN_OR_SKIP();
  ASSERT_TRUE(loop_->Step(kDt));
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  // The step that takes the quit event out of the queue is itself the one that returns false.
  EXPECT_FALSE(loop_->Step(kDt));
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(WindowLoopTest, ResizeAndTheSafeAreaSettingReachTheScreen) {
  // Set before the window opens, because the first checks expect the inset right after Open. It
  // comes off the top, and since y runs up from the bottom the area still starts at 0 and is 640 -
  // 40 = 600 high.
  Settings::Set("screen.safe_area_top", "40");
  OPEN_OR_SKIP();
  EXPECT_EQ(Screen::width, kW);
  EXPECT_EQ(Screen::height, kH);
  EXPECT_FLOAT_EQ(Screen::safeArea.height, kH - 40.0f);
  EXPECT_FLOAT_EQ(Screen::safeArea.y, 0.0f);
  // The window is resized behind the loop's back, so the next step has to pick up the new size and
  // recompute the safe area with the same inset: 500 - 40 = 460.
  SDL_SetWindowSize(static_cast<SDL_Window*>(loop_->window().sdlWindow()), 300, 500);
  ASSERT_TRUE(loop_->Step(kDt));
  EXPECT_EQ(Screen::width, 300);
  EXPECT_EQ(Screen::height, 500);
  EXPECT_FLOAT_EQ(Screen::safeArea.width, 300.0f);
  EXPECT_FLOAT_EQ(Screen::safeArea.height, 460.0f);
}

struct LimitCase {
  const char* name;
  // An empty optional means that no such limit is set; each case sets exactly one of the two.
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  double at;
  int64_t expectedFrames;
};

TEST_F(WindowLoopTest, RunStopsAtItsLimitAndAlwaysWritesTheScreenshot) {
  // The step is 1/64 s, so 0.25 s is 16 frames and 0.125 s is 8. The last case asks for its
  // picture at 10 s, long after the run has ended, and still has to produce one.
  const std::vector<LimitCase> cases = {
      {"frames", std::nullopt, 5, 0.0, 5},
      {"seconds, shot on the way", 0.25, std::nullopt, 0.125, 16},
      {"shot due after the end", 0.125, std::nullopt, 10.0, 8},
  };
  TempDir dir;
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old loop goes before the engine it refers to, and a fresh engine keeps objects and time
    // from one case out of the next. The options are filled in before opening, since Open is what
    // receives them.
    loop_.reset();
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    options_.seconds = c.seconds;
    options_.frames = c.frames;
    options_.screenshotAt = c.at;
    options_.screenshotFile = dir.file(std::string(c.name) + ".png");
    OPEN_OR_SKIP();
    MakeCamera({0, 0, -5});
    EXPECT_EQ(loop_->Run(), 0);
    EXPECT_EQ(loop_->framesRun(), c.expectedFrames);
    EXPECT_TRUE(loop_->screenshotTaken());
    EXPECT_TRUE(std::filesystem::exists(options_.screenshotFile));
  }
}

// ---------------------------------------------------------------------------------------------
// The render model, headless.

class RenderModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedW_ = Screen::width;
    savedH_ = Screen::height;
    // Camera projection depends on the screen size, so a fixed 720 by 1280 makes the expected
    // pixel positions constant. No window is needed for that.
    Screen::width = 720;
    Screen::height = 1280;
    RenderSettings::Reset();
  }
  void TearDown() override {
    Screen::width = savedW_;
    Screen::height = savedH_;
    RenderSettings::Reset();
  }
  // Held by value, so it is built with the fixture before SetUp runs and outlives TearDown.
  Engine engine_;
  int savedW_ = 0, savedH_ = 0;
};

TEST_F(RenderModelTest, ScreenAndWorldPointsRoundTrip) {
  Camera* cam = MakeCamera({1, 2, -10}, {10, 20, 0});
  cam->fieldOfView = 50.0f;
  const Vector3 ahead = cam->transform()->position() + cam->transform()->forward() * 7.0f;
  const Vector3 s = cam->WorldToScreenPoint(ahead);
  // A point straight ahead lands in the middle of the 720 by 1280 screen, and z carries its
  // distance along the view axis. ScreenToWorldPoint needs that z to undo the projection.
  EXPECT_NEAR(s.x, 360.0f, 1e-2f);
  EXPECT_NEAR(s.y, 640.0f, 1e-2f);
  EXPECT_NEAR(s.z, 7.0f, 1e-4f);
  for (Vector3 world : {Vector3(0, 0, 0), Vector3(3, -1, 5), Vector3(-4, 6, 20)}) {
    const Vector3 screen = cam->WorldToScreenPoint(world);
    const Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_LT(Vector3::Distance(back, world), 1e-3f) << world.x << "," << world.y << "," << world.z;
    const Ray ray = cam->ScreenPointToRay(screen);
    const Vector3 toPoint = (world - ray.origin).normalized();
    // Both vectors have unit length, so a dot product above 0.99999 means that they are less than
    // about 0.26 degrees apart.
    EXPECT_GT(Vector3::Dot(toPoint, ray.direction), 0.99999f) << "the ray passes through the point";
  }
  // The top edge of the screen is half the field of view above the forward axis.
  const Ray top = cam->ScreenPointToRay({360, 1280, 0});
  EXPECT_NEAR(Vector3::Angle(top.direction, cam->transform()->forward()), 25.0f, 1e-2f);
}

TEST_F(RenderModelTest, MainCameraIsTheTaggedEnabledOneWithTheHighestDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera({0, 0, 0});
  Camera* untagged = MakeCamera({0, 0, 0}, {}, "Untagged");
  untagged->depth = 5.0f;
  EXPECT_EQ(Camera::main(), a);
  // rendering() goes by depth without looking at the tag, so the untagged camera at depth 5 wins
  // here while main() passes it over.
  EXPECT_EQ(Camera::rendering(), untagged);
  Camera* b = MakeCamera({0, 0, 0});
  b->depth = 1.0f;
  EXPECT_EQ(Camera::main(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), a);
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // By now one tagged camera is disabled and the other inactive, so the untagged one is the last
  // candidate. A frame is run before looking again, so the removal may take effect during it.
  Object::Destroy(untagged->gameObject());
  engine_.Frame(kDt);
  EXPECT_EQ(Camera::rendering(), nullptr) << "destroyed cameras leave the list";
}

TEST_F(RenderModelTest, RendererMaterialIsACopyMadeOnce) {
  GameObject* a = CreatePrimitive(PrimitiveType::Cube, "A");
  GameObject* b = CreatePrimitive(PrimitiveType::Cube, "B");
  MeshRenderer* ra = a->GetComponent<MeshRenderer>();
  MeshRenderer* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial()) << "primitives share the default material";
  EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh, Mesh::Primitive(PrimitiveType::Cube));
  // The first call clones the shared material and installs the clone in this renderer, so from
  // here on sharedMaterial() returns the clone as well. The other cube keeps the common one.
  std::shared_ptr<Material> own = ra->material();
  own->SetColor("_Color", Color::red());
  EXPECT_EQ(ra->material(), own) << "the copy is made once";
  EXPECT_EQ(own->name, "Default-Material (Instance)");
  EXPECT_EQ(rb->sharedMaterial()->color, Color::white()) << "others keep the shared one";
  EXPECT_EQ(ra->sharedMaterial(), own);

  auto shared = Material::Create("Gold", Color::yellow());
  ra->SetSharedMaterial(shared);
  rb->SetSharedMaterial(shared);
  // Changing the shared object after it was assigned shows through both renderers, because they
  // hold the same material and not copies of it.
  shared->EnableKeyword("_EMISSION");
  shared->SetColor("_EmissionColor", Color(0.5f, 0.5f, 0.0f));
  EXPECT_TRUE(rb->sharedMaterial()->emissionEnabled());
  // Assigning a shared material replaces the earlier private copy, so material() has to clone
  // again, now from "Gold" with the emission colour set above.
  EXPECT_NE(ra->material(), shared);
  EXPECT_EQ(ra->material()->emissionColor, Color(0.5f, 0.5f, 0.0f));
  // Reading a colour that was never set gives black and not an error; a name without a field of
  // its own can still be stored and read back, as the next lines show.
  EXPECT_EQ(shared->GetColor("_Unknown"), Color::black());
  shared->SetColor("_SkyTint", Color::cyan());
  EXPECT_EQ(shared->GetColor("_SkyTint"), Color::cyan());
}

struct PrimitiveCase {
  PrimitiveType type;
  Vector3 size;
};

TEST_F(RenderModelTest, PrimitivesHaveTheOriginalSizesAndFaceOutwards) {
  const std::vector<PrimitiveCase> cases = {
      {PrimitiveType::Cube, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},
      {PrimitiveType::Capsule, {1, 2, 1}},  {PrimitiveType::Cylinder, {1, 2, 1}},
      {PrimitiveType::Plane, {10, 0, 10}},  {PrimitiveType::Quad, {1, 1, 0}},
  };
  for (const PrimitiveCase& c : cases) {
    std::shared_ptr<Mesh> mesh = Mesh::Primitive(c.type);
    SCOPED_TRACE(mesh->name);
    // The same pointer must come back, so changing a primitive's mesh in place would affect all
    // its users.
    EXPECT_EQ(mesh, Mesh::Primitive(c.type)) << "cached";
    EXPECT_LT(Vector3::Distance(mesh->bounds().size(), c.size), 1e-4f);
    EXPECT_LT(mesh->bounds().center.magnitude(), 1e-4f);
    const MeshData& d = mesh->data();
    ASSERT_GT(d.indices.size(), 0u);
    ASSERT_EQ(d.indices.size() % 3, 0u);
    // Clockwise seen from the front: Cross(b - a, c - a) points away from the centre (for the
    // flat ones, along the stored normal).
    int inward = 0;
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const Vector3 a = d.vertices[d.indices[t]], b = d.vertices[d.indices[t + 1]], cc = d.vertices[d.indices[t + 2]];
      const Vector3 front = Vector3::Cross(b - a, cc - a);
      // The summed vertex normals stand for the outward direction. Unlike a direction taken from
      // the centre, this also works for the plane and the quad, whose faces pass through it.
      const Vector3 out = d.normals[d.indices[t]] + d.normals[d.indices[t + 1]] + d.normals[d.indices[t + 2]];
      // Using <= also counts triangles without area, whose cross product is zero, so the
      // primitives may contain none of those either.
      inward += Vector3::Dot(front, out) <= 0.0f;
    }
    EXPECT_EQ(inward, 0);
  }
  EXPECT_GT(Mesh::Primitive(PrimitiveType::Plane)->data().normals[0].y, 0.99f);
  EXPECT_LT(Mesh::Primitive(PrimitiveType::Quad)->data().normals[0].z, -0.99f);
}

TEST_F(RenderModelTest, FromDataRepairsWhatItCanAndComputesNormals) {
  MeshData d;
  d.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  // Of the seven indices, the second group refers to vertex 7 where the highest is 2, and the last
  // index starts a group that is never completed. One triangle has to remain.
  d.indices = {0, 1, 2, 0, 1, 7, 2};  // a good triangle, one pointing past the vertices, a stray index
  std::shared_ptr<Mesh> mesh = Mesh::FromData(d, "Road");
  EXPECT_EQ(mesh->triangleCount(), 1);
  // The input had no normals or uvs; both arrays must be filled up to one entry per vertex.
  ASSERT_EQ(mesh->data().normals.size(), 3u);
  ASSERT_EQ(mesh->data().uvs.size(), 3u);
  // (0,0,0) -> (0,1,0) -> (1,0,0) is clockwise seen from -Z.
  EXPECT_LT(mesh->data().normals[0].z, -0.99f);
  const uint64_t v = mesh->version();
  // Replacing the data must change the version even when the new mesh is empty, so a holder of the
  // old number can tell that its copy is stale.
  mesh->SetData(MeshData{});
  EXPECT_NE(mesh->version(), v);
  EXPECT_EQ(mesh->triangleCount(), 0);
}

struct FogFactorCase {
  FogMode mode;
  float density, start, end, distance, expected;
};

TEST_F(RenderModelTest, FogFactorFollowsTheMode) {
  // Linear at distance 20 is (30 - 20) / (30 - 10) = 0.5. The squared mode at 20 is exp(-(0.1 *
  // 20)^2) = exp(-4). The last two cases have start equal to end, where the formula would divide
  // by zero: the factor must jump from 1 before that distance to 0 behind it.
  const std::vector<FogFactorCase> cases = {
      {FogMode::Linear, 0, 10, 30, 5, 1.0f},       {FogMode::Linear, 0, 10, 30, 20, 0.5f},
      {FogMode::Linear, 0, 10, 30, 40, 0.0f},      {FogMode::Exponential, 0.1f, 0, 0, 10, std::exp(-1.0f)},
      {FogMode::ExponentialSquared, 0.1f, 0, 0, 10, std::exp(-1.0f)},
      {FogMode::ExponentialSquared, 0.1f, 0, 0, 20, std::exp(-4.0f)},
      {FogMode::Linear, 0, 10, 10, 9, 1.0f},       {FogMode::Linear, 0, 10, 10, 11, 0.0f},
  };
  EXPECT_EQ(RenderSettings::FogFactor(100.0f), 1.0f) << "fog is off by default";
  RenderSettings::fog = true;
  for (const FogFactorCase& c : cases) {
    RenderSettings::fogMode = c.mode;
    RenderSettings::fogDensity = c.density;
    RenderSettings::fogStartDistance = c.start;
    RenderSettings::fogEndDistance = c.end;
    EXPECT_NEAR(RenderSettings::FogFactor(c.distance), c.expected, 1e-5f)
        << static_cast<int>(c.mode) << " at " << c.distance;
  }
}

TEST_F(RenderModelTest, PoseKindsFromNames) {
  // Matching ignores case and tolerates a prefix or trailing digits, as in "isDied" and
  // "attack01". A run counts as a walk, and a name that fits no kind, or an empty one, gives None.
  const std::vector<std::pair<const char*, PoseKind>> cases = {
      {"Attack", PoseKind::Attack}, {"attack01", PoseKind::Attack}, {"isDied", PoseKind::Death},
      {"Death", PoseKind::Death},   {"Die", PoseKind::Death},       {"Walk", PoseKind::Walk},
      {"Run", PoseKind::Walk},      {"idle01", PoseKind::Idle},     {"Hit", PoseKind::Hit},
      {"Fire", PoseKind::Fire},     {"Fade", PoseKind::None},       {"", PoseKind::None},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(PoseKindOf(name), kind) << name;
}

TEST_F(RenderModelTest, ProceduralPosesFollowTheAnimatorAndNeverMoveTheTransform) {
  GameObject* dino = GameObject::Create("Dino");
  dino->transform()->SetPosition({1, 2, 3});
  Animator* anim = dino->AddComponent<Animator>();
  auto pose = [&] { return ProceduralPose(*anim); };
  auto run = [&](double seconds) {
    // The small slack keeps the loop from adding a step when t lands on the limit: 0.25 s is 16
    // steps.
    for (double t = 0; t < seconds - 1e-9; t += kDt) engine_.Frame(kDt);
  };
  EXPECT_EQ(pose().kind, PoseKind::None);

  anim->Play("Walk");
  run(0.25);
  EXPECT_EQ(pose().kind, PoseKind::Walk);

  anim->SetTrigger("Attack");
  run(0.25);  // mid-lunge
  AnimPose attack = pose();
  EXPECT_EQ(attack.kind, PoseKind::Attack);
  // Transforming the origin yields the offset the pose adds in the object's own space, here more
  // than half a unit forward.
  EXPECT_GT(attack.local.MultiplyPoint3x4(Vector3::zero()).z, 0.5f) << "lunges forward";
  // Three quarters of a second after the trigger the attack is over, and the state that was
  // playing before it has to show again.
  run(0.5);
  EXPECT_EQ(pose().kind, PoseKind::Walk) << "back to the walk after the lunge";

  anim->SetTrigger("Hit");
  engine_.Frame(kDt);
  EXPECT_GT(pose().flash, 0.8f);
  run(0.5);
  EXPECT_EQ(pose().flash, 0.0f);

  anim->SetBool("isDied", true);
  run(1.0);
  const AnimPose dead = pose();
  EXPECT_EQ(dead.kind, PoseKind::Death);
  // MultiplyVector leaves out translation, so this measures the tilt of the pose alone.
  const Vector3 up = dead.local.MultiplyVector(Vector3::up());
  EXPECT_NEAR(Vector3::Angle(up, Vector3::up()), 90.0f, 0.5f) << "lying on its side";

  anim->SetEnabled(false);
  EXPECT_EQ(pose().kind, PoseKind::None);
  // After walking, attacking, being hit and dying, the transform must still hold its starting
  // values: poses are returned as a separate matrix and not written to the object.
  EXPECT_EQ(dino->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(dino->transform()->rotation(), Quaternion::identity());
}

TEST_F(RenderModelTest, RendererCurrentIsTheNewestLiveOne) {
  Renderer* const before = Renderer::Current();  // the engine's own, if it has one
  auto a = std::make_unique<NullRenderer>();
  auto b = std::make_unique<NullRenderer>();
  EXPECT_EQ(Renderer::Current(), b.get());
  // The older renderer goes first, so the record of live renderers cannot be a plain stack that
  // removes the last entry. When b goes too, the current one must be the one from before and not
  // the destroyed a.
  a.reset();  // out of order
  EXPECT_EQ(Renderer::Current(), b.get());
  b->Render();
  EXPECT_EQ(b->drawCallsLastFrame(), 0);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  EXPECT_FALSE(b->ReadPixels(px, w, h));
  TempDir dir;
  // b is still current at this point and has no pixels to give, so the save must fail without
  // leaving an empty file behind.
  EXPECT_FALSE(SaveScreenshot(dir.file("never.png"))) << "a null renderer has no frame";
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.png")));
  b.reset();
  EXPECT_EQ(Renderer::Current(), before);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The Mesa GL driver and its LLVM keep allocations they never free; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  // The LeakSanitizer runtime looks this function up by name, hence the C linkage and its place
  // outside the anonymous namespace. Each line is one pattern, and a leak is ignored when a
  // pattern matches part of a module, function or file name in its stack.
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n";
}
#endif
