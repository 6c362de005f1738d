/*
 * Turns a chosen step into a scene load. SceneNameOf maps the step to a name and ApplySceneStep
 * requests that scene, moving the runner template index on first when the step calls for it.
 * ContinueFromPlaceholder feeds win counts from progress into the next-scene rule and passes the
 * result to ApplySceneStep.
 */
#include "game/runner/scene_rule.h"

#include "engine/core/core.h"
#include "game/core/progress.h"
#include "game/runner/game_manager.h"

namespace gs {

const std::vector<std::string>& SceneBuildOrder() {
  // Built on the first call and shared by reference afterwards. Position is the build index, so
  // kBossScene is 3, and an entry inserted before it would shift every later one.
  static const std::vector<std::string> order = {
      kLoaderScene,   kRunnerScene, kTransformScene, kBossScene,      kTransformBossScene,
      kDefenceScene,  kSwapScene,   kMarketScene,    kLeftoverScene1, kLeftoverScene3,
  };
  return order;
}

const char* SceneNameOf(SceneStep step) {
  switch (step) {
    case SceneStep::Transform:
      return kTransformScene;
    case SceneStep::Boss:
      return kBossScene;
    // Both steps load the runner scene; they differ only in ApplySceneStep, where NextRunnerLevel
    // also advances the index.
    case SceneStep::NextRunnerLevel:
    case SceneStep::Runner:
      break;
  }
  return kRunnerScene;
}

void ApplySceneStep(SceneStep step) {
  if (step == SceneStep::NextRunnerLevel) {
    const int levels = static_cast<int>(Gorgostomp::LevelPrefabManager::Instance().levelIdList.size());
    progress::AdvanceRunnerLevel(progress::CurrentScene(), levels);
  }
  eng::SceneManager::LoadScene(SceneNameOf(step));
}

void ContinueFromPlaceholder(const std::string& sceneName) {
  if (sceneName == kRunnerScene) {
    ApplySceneStep(NextSceneAfterRunnerWin(progress::CountRunnerWin()));
  } else if (sceneName == kTransformScene) {
    // The transform HUD wraps the template index at its template count; no templates exist yet.
    progress::SetCurrentSceneNumber(progress::CurrentSceneNumber() + 1);
    // The count is raised inside the argument, so the rule decides on the value that includes this
    // win.
    ApplySceneStep(NextSceneAfterTransformWin(progress::CountTransformWin()));
  } else if (sceneName == kBossScene || sceneName == kTransformBossScene) {
    ApplySceneStep(NextSceneAfterBossWin());
  } else {
    ApplySceneStep(SceneStep::Runner);
  }
}

}  // namespace gs
