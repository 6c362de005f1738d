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

}  // namespace
