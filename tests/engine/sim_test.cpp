/*
 * Runs a simulated engine and checks what carries over between scenes, input and launches. Tests
 * register scene builders by name, load one through Sim, then step frames, tap the screen or
 * relaunch and look at the outcome. Registration has to come before the load that names the scene.
 */
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "tests/support/sim.h"

using namespace eng;

namespace {

TEST(SimTest, PrefsWrittenAfterASceneLoadCallPersistAcrossALaunch) {
  SceneManager::Register("sim-a", [] { GameObject::Create("a"); });
  SceneManager::Register("sim-b", [] { GameObject::Create("b"); });
  Sim sim;
  ASSERT_TRUE(sim.LoadScene("sim-a"));
  struct Writer : MonoBehaviour {
    // Both calls fall in one Update, so the write has to outlast the scene change as well as the
    // relaunch. Destroying the component keeps it from asking for the load again.
    void Update() override {
      SceneManager::LoadScene("sim-b");
      PlayerPrefs::SetInt("after_load", 7);  // same frame, after the load call
      Object::Destroy(this);
    }
  };
  GameObject::Create("w")->AddComponent<Writer>();
  sim.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "sim-b");
  sim.Relaunch();
  EXPECT_EQ(PlayerPrefs::GetInt("after_load", 0), 7);
}

TEST(SimTest, ATapOnTheScreenClicksTheButtonUnderIt) {
  SceneManager::Register("sim-ui", [] {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform::Of(canvas)->Stretch();
    auto* button = GameObject::Create("Play", canvas->transform());
    auto* rt = RectTransform::Of(button);
    // Only the size is set, so the test leans on the default placement at the canvas centre:
    // 360,640 falls inside the 200x100 area and 20,20 far outside it.
    rt->sizeDelta = {200, 100};
    button->AddComponent<Image>();
    button->AddComponent<Button>();
  });
  Sim sim;
  ASSERT_TRUE(sim.LoadScene("sim-ui"));
  int clicks = 0;
  sim.Find("Play")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  sim.Tap({360, 640});  // the centre of a 720x1280 screen
  EXPECT_EQ(clicks, 1);
  sim.Tap({20, 20});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(sim.ClickButton("Play"));
  EXPECT_EQ(clicks, 2);
}

// Scenes and templates belong to the engine they were registered with; what is registered while
// no engine runs goes to the next one, and a relaunch registers its content again.
TEST(SimTest, ANewEngineStartsWithOnlyWhatWasRegisteredSinceTheLastOneEnded) {
  SceneManager::Register("before-engine", [] { GameObject::Create("early"); });
  Templates::Register("before-engine-t", [] { return GameObject::Create("t"); });
  int contentRuns = 0;
  // The callback runs once while the Sim is built and again in Relaunch, which is why "content" is
  // the one scene still registered after the relaunch.
  Sim sim({.content = [&] {
    ++contentRuns;
    SceneManager::Register("content", [] { GameObject::Create("c"); });
  }});
  EXPECT_EQ(contentRuns, 1);
  EXPECT_TRUE(SceneManager::HasScene("before-engine"));
  EXPECT_TRUE(Templates::Find("before-engine-t"));
  SceneManager::Register("during-engine", [] {});
  SceneManager::SetBuildOrder({"content"});
  ASSERT_TRUE(sim.LoadScene("before-engine"));
  EXPECT_NE(sim.Find("early"), nullptr);

  sim.Relaunch();
  EXPECT_EQ(contentRuns, 2);
  EXPECT_TRUE(SceneManager::HasScene("content"));
  for (const char* gone : {"before-engine", "during-engine"}) {
    EXPECT_FALSE(SceneManager::HasScene(gone)) << gone;
  }
  EXPECT_FALSE(Templates::Find("before-engine-t"));
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 0) << "the build order went too";
  ASSERT_TRUE(sim.LoadScene("content"));
  EXPECT_NE(sim.Find("c"), nullptr);
}

}  // namespace
