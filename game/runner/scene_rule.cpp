#include "game/runner/scene_rule.h"

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"

namespace gs {

const std::vector<std::string>& SceneBuildOrder() {
  static const std::vector<std::string> order = {
      kLoaderScene,   kRunnerScene, kTransformScene, kBossScene,      kTransformBossScene,
      kDefenceScene,  kSwapScene,   kMarketScene,    kLeftoverScene1, kLeftoverScene3,
  };
  return order;
}

SceneStep NextSceneAfterRunnerWin(int currentSceneText) {
  const int k = currentSceneText + 1;
  if ((k & 3) == 0) return SceneStep::Boss;
  if (k % 3 == 0) return SceneStep::Transform;
  return SceneStep::NextRunnerLevel;
}

SceneStep NextSceneAfterTransformWin(int currentSceneText) {
  return ((currentSceneText + 1) & 3) == 0 ? SceneStep::Boss : SceneStep::Runner;
}

SceneStep NextSceneAfterBossWin() { return SceneStep::NextRunnerLevel; }

SceneStep NextSceneAfterRunnerLoss() { return SceneStep::Runner; }

const char* SceneNameOf(SceneStep step) {
  switch (step) {
    case SceneStep::Transform:
      return kTransformScene;
    case SceneStep::Boss:
      return kBossScene;
    case SceneStep::NextRunnerLevel:
    case SceneStep::Runner:
      break;
  }
  return kRunnerScene;
}

const char* StepName(SceneStep step) {
  switch (step) {
    case SceneStep::NextRunnerLevel:
      return "next_runner_level";
    case SceneStep::Runner:
      return "runner";
    case SceneStep::Transform:
      return "transform";
    case SceneStep::Boss:
      return "boss";
  }
  return "runner";
}

int NextRunnerLevelIndex(int current, int levelCount) {
  const int next = current + 1;
  return next >= levelCount ? 2 : next;
}

void ApplySceneStep(SceneStep step) {
  if (step == SceneStep::NextRunnerLevel) {
    const int current = eng::PlayerPrefs::GetInt("current_scene", 0);
    eng::PlayerPrefs::SetInt("current_scene", NextRunnerLevelIndex(current, kRunnerLevelCount));
  }
  eng::SceneManager::LoadScene(SceneNameOf(step));
}

void ContinueFromPlaceholder(const std::string& sceneName) {
  using eng::PlayerPrefs;
  if (sceneName == kRunnerScene) {
    const int count = PlayerPrefs::GetInt("current_scene_text", 0) + 1;
    PlayerPrefs::SetInt("current_scene_text", count);
    ApplySceneStep(NextSceneAfterRunnerWin(count));
  } else if (sceneName == kTransformScene) {
    // The transform HUD wraps the template index at its template count; no templates exist yet.
    PlayerPrefs::SetInt("current_scene_number", PlayerPrefs::GetInt("current_scene_number", 0) + 1);
    PlayerPrefs::SetInt("current_scene_no_text",
                        PlayerPrefs::GetInt("current_scene_no_text", 0) + 1);
    const int count = PlayerPrefs::GetInt("current_scene_text", 0) + 1;
    PlayerPrefs::SetInt("current_scene_text", count);
    ApplySceneStep(NextSceneAfterTransformWin(count));
  } else if (sceneName == kBossScene || sceneName == kTransformBossScene) {
    ApplySceneStep(NextSceneAfterBossWin());
  } else {
    ApplySceneStep(SceneStep::Runner);
  }
}

}  // namespace gs
