// game/runner: the scenes of the game, their build order, and the rule that picks the next one.
//
// Contract
// - SceneBuildOrder() lists every scene by build index; index 0 is the loader scene, which the
//   game starts in. Build indices of the list are stable: the scene-load counter and "load the
//   scene with build index 0" depend on them.
// - The rule works on "current_scene_text", the number of finished levels (shown to the player
//   as that number + 1). After a won runner level the count has already been raised by one;
//   with k = count + 1: k a multiple of 4 -> the boss fight, else k a multiple of 3 -> the
//   transform runner, else the next runner level. After a won transform level (count raised):
//   count + 1 a multiple of 4 -> the boss fight, else the runner scene with its template index
//   unchanged. After a boss fight: the next runner level. A lost runner level reloads the runner.
// - The functions are pure; ApplySceneStep performs a step (writes prefs and requests the load).
// - ContinueFromPlaceholder(scene) is what the "Continue" button of a scene that is not built
//   yet does: the runner and transform placeholders play as a win of that level, the boss
//   placeholders as a finished fight, every other one returns to the runner scene.
#pragma once

#include <string>
#include <vector>

namespace gs {

inline constexpr const char* kLoaderScene = "Loader";
inline constexpr const char* kRunnerScene = "Gorgostomp";
inline constexpr const char* kTransformScene = "DinoTransform";
inline constexpr const char* kBossScene = "Boss";
inline constexpr const char* kTransformBossScene = "DTBoss";
inline constexpr const char* kDefenceScene = "Dino_defense";
inline constexpr const char* kSwapScene = "Swap Dino";
inline constexpr const char* kMarketScene = "Market";
inline constexpr const char* kLeftoverScene1 = "S Main 1";
inline constexpr const char* kLeftoverScene3 = "S Main 3";

const std::vector<std::string>& SceneBuildOrder();

enum class SceneStep {
  NextRunnerLevel,  // advance "current_scene", then load the runner scene
  Runner,           // load the runner scene with the counters as they are
  Transform,        // load the transform runner
  Boss,             // load the boss fight
};

SceneStep NextSceneAfterRunnerWin(int currentSceneText);
SceneStep NextSceneAfterTransformWin(int currentSceneText);
SceneStep NextSceneAfterBossWin();
SceneStep NextSceneAfterRunnerLoss();

// The scene a step loads.
const char* SceneNameOf(SceneStep step);
// "next_runner_level", "runner", "transform", "boss" (trace and test output).
const char* StepName(SceneStep step);

// The runner's next template index: current + 1, or 2 once that reaches levelCount.
int NextRunnerLevelIndex(int current, int levelCount);
// Number of runner level templates (ids "101" .. "120").
inline constexpr int kRunnerLevelCount = 20;

// Performs a step: for NextRunnerLevel first stores the next "current_scene".
void ApplySceneStep(SceneStep step);

void ContinueFromPlaceholder(const std::string& sceneName);

}  // namespace gs
