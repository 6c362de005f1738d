// game/runner: the scenes of the game, their build order, and the rule that picks the next one.
//
// Contract
// - SceneBuildOrder() lists every scene by build index; index 0 is the loader scene, which the
//   game starts in. Build indices of the list are stable: the scene-load counter and "load the
//   scene with build index 0" depend on them.
// - The rule itself (which step follows a win or a loss) and the template wrap live in
//   game/core/progress.h; they are named here too for the scenes' callers.
// - ApplySceneStep performs a step: for NextRunnerLevel it first advances the runner template
//   index, wrapping at the number of runner level templates (the level-id list), then requests
//   the load.
// - ContinueFromPlaceholder(scene) is what the "Continue" button of a scene that is not built
//   yet does: the runner and transform placeholders play as a win of that level, the boss
//   placeholders as a finished fight, every other one returns to the runner scene.
#pragma once

#include <string>
#include <vector>

#include "game/core/progress.h"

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

using progress::NextRunnerLevelIndex;
using progress::NextSceneAfterBossWin;
using progress::NextSceneAfterRunnerLoss;
using progress::NextSceneAfterRunnerWin;
using progress::NextSceneAfterTransformWin;
using progress::SceneStep;
using progress::StepName;

// The scene a step loads.
const char* SceneNameOf(SceneStep step);
// Performs a step (see the contract).
void ApplySceneStep(SceneStep step);

void ContinueFromPlaceholder(const std::string& sceneName);

}  // namespace gs
