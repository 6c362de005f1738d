/*
 * Registers a one-object scene, loads it as the first scene and runs three frames, expecting one
 * Update call per frame on its component.
 */
#include <gtest/gtest.h>

#include "engine/runtime/runtime.h"

using namespace eng;

namespace {
struct Counter : MonoBehaviour {
  int updates = 0;
  void Update() override { ++updates; }
};
}  // namespace

TEST(CoreSmoke, UpdatesRun) {
  Engine engine;
  SceneManager::Register("smoke", [] { GameObject::Create("a")->AddComponent<Counter>(); });
  ASSERT_TRUE(engine.LoadFirstScene("smoke"));
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(FindObjectOfType<Counter>()->updates, 3);
}
