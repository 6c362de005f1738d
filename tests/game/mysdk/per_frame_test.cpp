// The per-frame MySDK helpers and DestroyObj on a running engine: the rotator in each of its
// three handlers, the two texture scrollers and the timed self-removal.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "game/mysdk/destroy_obj.h"
#include "game/mysdk/simple_rotator.h"
#include "game/mysdk/uv_panners.h"
#include "tests/support/sim.h"

namespace {

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;

// Drives components that work from the engine's frame loop, with no start call from the test.
// Their fields are set after AddComponent and before the first step, which is when Start and the
// update handlers run. Expected values are mostly speed multiplied by simulated time, so the frame
// count matters.
class PerFrameTest : public ::testing::Test {
 protected:
  Sim sim;
};

TEST_F(PerFrameTest, SimpleRotatorTurnsInTheHandlerItsUpdateTypePicks) {
  struct Case {
    MySDK::eUpdateType type;
    const char* what;
  };
  for (const Case& c : {Case{MySDK::eUpdateType::EveryFrame, "every frame"},
                        Case{MySDK::eUpdateType::PhysicsStep, "every physics step"},
                        Case{MySDK::eUpdateType::AfterFrame, "after the frame"}}) {
    SCOPED_TRACE(c.what);
    GameObject* go = GameObject::Create("Spinner");
    go->transform()->SetLocalEulerAngles({0, 0, 30});  // a tilted object turns about its own Y
    auto* spin = go->AddComponent<MySDK::SimpleRotator>();
    spin->UpdateType = c.type;
    spin->Speed = 45.0f;
    spin->RotationVector = {0, 1, 0};
    sim.RunSeconds(1.0);
    // A turn about the object's own Y leaves its up direction alone, while a turn about the
    // world's Y would swing the tilted axis round.
    const Vector3 up = go->transform()->up();
    EXPECT_NEAR(Vector3::Angle(up, eng::Quaternion::Euler(0, 0, 30) * Vector3::up()), 0.0f, 0.1f)
        << "the local up axis stays put";
    // Tilt first, then 45 degrees about the tilted Y. If two handlers both turned the object it
    // would reach 90 degrees, far outside the 1.5 degree limit, which itself allows about two
    // frames of 0.75 degrees.
    const eng::Quaternion expected =
        eng::Quaternion::Euler(0, 0, 30) * eng::Quaternion::Euler(0, 45, 0);
    EXPECT_LT(eng::Quaternion::Angle(go->transform()->rotation(), expected), 1.5f)
        << "45 degrees a second, counted once";
    spin->SetEnabled(false);
    const eng::Quaternion held = go->transform()->rotation();
    sim.RunSeconds(0.2);
    EXPECT_LT(eng::Quaternion::Angle(go->transform()->rotation(), held), 1e-3f) << "disabled";
    eng::Object::Destroy(go);
    // Lets the removal finish before the next case creates its own spinner.
    sim.Step();
  }
}

TEST_F(PerFrameTest, UVPannerScalesItsOwnCopyOnceAndPansEveryFrame) {
  GameObject* go = eng::CreatePrimitive(eng::PrimitiveType::Quad, "Panned");
  auto shared = go->GetComponent<eng::MeshFilter>()->mesh;
  // Copied by value before the panner starts, so it still holds the unscaled coordinates if the
  // mesh data is changed.
  const std::vector<Vector2> original = shared->data().uvs;
  ASSERT_FALSE(original.empty());
  auto* panner = go->AddComponent<MySDK::UVPanner>();
  panner->UVScale = {2, 3};
  panner->UVPanDirection = {1, 0};
  panner->AnimationSpeed = 0.5f;
  sim.Step();  // Start, then the first pan
  ASSERT_TRUE(panner->m_Mesh);
  EXPECT_NE(panner->m_Mesh, shared) << "its own copy";
  EXPECT_EQ(go->GetComponent<eng::MeshFilter>()->mesh, panner->m_Mesh);
  EXPECT_EQ(shared->data().uvs, original) << "the shared primitive is untouched";
  const float dt = static_cast<float>(sim.dt());
  // The step above has already panned once, so the count starts at 1 and reaches 60.
  int frames = 1;
  sim.Step(59);
  frames += 59;
  const std::vector<Vector2>& uvs = panner->m_Mesh->data().uvs;
  ASSERT_EQ(uvs.size(), original.size());
  for (size_t i = 0; i < uvs.size(); ++i) {
    // Scale comes first, then the pan is added unscaled. After 60 frames at 1/60 s the shift is
    // 0.5, so a coordinate of (1, 1) becomes (2.5, 3).
    EXPECT_NEAR(uvs[i].x, original[i].x * 2 + 0.5f * dt * frames, 1e-3f) << i;
    EXPECT_NEAR(uvs[i].y, original[i].y * 3, 1e-5f) << i << ": scaled once, not every frame";
  }
}

TEST_F(PerFrameTest, UVPannerWithNoMeshDoesNothing) {
  GameObject* go = GameObject::Create("Bare");
  auto* panner = go->AddComponent<MySDK::UVPanner>();
  // Covers Start and the updates after it, each of which has to cope with the absent mesh.
  sim.Step(3);
  EXPECT_FALSE(panner->m_Mesh);
}

TEST_F(PerFrameTest, UVPannerPerformanceMovesTheMaterialOffsetOnly) {
  auto material = eng::Material::Create("Water");
  GameObject* go = eng::CreatePrimitive(eng::PrimitiveType::Quad, "Pan");
  // Kept to show that, unlike UVPanner, this one doesn't swap the mesh for a copy.
  auto mesh = go->GetComponent<eng::MeshFilter>()->mesh;
  auto* panner = go->AddComponent<MySDK::UVPannerPerformance>();
  panner->Material = material;
  panner->AnimationDir = {0, 1};
  panner->AnimationSpeed = 2.0f;
  sim.Step();
  EXPECT_EQ(material->mainTextureOffset, Vector2(0, 0)) << "the first frame writes the start";
  sim.Step(60);
  const float dt = static_cast<float>(sim.dt());
  // The first frame wrote zero, so 61 frames give 60 steps of movement: 2.0 at 1/60 s. The offset
  // is expected to grow past 1 and not wrap.
  EXPECT_NEAR(material->GetTextureOffset("_MainTex").y, 2.0f * 60 * dt, 1e-3f);
  EXPECT_FLOAT_EQ(material->GetTextureOffset("_MainTex").x, 0.0f);
  EXPECT_EQ(go->GetComponent<eng::MeshFilter>()->mesh, mesh);
}

TEST_F(PerFrameTest, DestroyObjRemovesItsObjectAfterTheTimer) {
  GameObject* go = GameObject::Create("Puff");
  // The Ref turns false once the object is gone; the raw pointer could not be tested after that.
  eng::Ref<GameObject> ref = go;
  go->AddComponent<DestroyObj>()->timer = 0.5f;
  sim.RunSeconds(0.4);
  EXPECT_TRUE(ref) << "still there before the timer runs out";
  sim.RunSeconds(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(PerFrameTest, DestroyObjDefaultsToHalfASecond) {
  GameObject* go = GameObject::Create("Puff");
  eng::Ref<GameObject> ref = go;
  // Read straight after creation, before any frame could change it.
  EXPECT_FLOAT_EQ(go->AddComponent<DestroyObj>()->timer, 0.5f);
  sim.RunSeconds(0.6);
  EXPECT_FALSE(ref);
}

}  // namespace
