/*
 * Fills the engine's registries in one pass: the prefab and template groups come first, then a
 * builder for each scene name in gs::SceneBuildOrder(), and last that same order goes to the scene
 * manager. The scene builders are only handed over here, not run. Which builder a name gets is
 * decided by comparing it with the gs:: scene constants.
 */
#include "game/content/content.h"

#include <string>

#include "game/ads/ad_request_panel.h"
#include "game/content/boss_scene.h"
#include "game/content/defense_scene.h"
#include "game/content/idfa_prompt.h"
#include "game/content/levels.h"
#include "game/content/market_scene.h"
#include "game/content/runner_scene.h"
#include "game/content/swap_scene.h"
#include "game/content/transform_levels.h"
#include "game/content/transform_scene.h"
#include "game/runner/scene_rule.h"
#include "game/ui/pg_board.h"

namespace gs::content {

void RegisterAll() {
  RegisterRunnerPrefabs();
  RegisterTransformPrefabs();
  RegisterLevelTemplatesOnDemand();
  RegisterTransformLevelTemplatesOnDemand();
  Morvik::RegisterAdPanelTemplates();
  RegisterMarketCards();
  Gorgostomp::RegisterPgBoardTemplates();
  RegisterIDFAPromptTemplate();

  for (const std::string& name : gs::SceneBuildOrder()) {
    if (name == gs::kLoaderScene) {
      eng::SceneManager::Register(name, BuildLoaderScene);
    } else if (name == gs::kRunnerScene) {
      eng::SceneManager::Register(name, BuildRunnerScene);
    } else if (name == gs::kBossScene) {
      eng::SceneManager::Register(name, BuildBossScene);
    } else if (name == gs::kTransformScene) {
      eng::SceneManager::Register(name, BuildTransformScene);
    } else if (name == gs::kTransformBossScene) {
      eng::SceneManager::Register(name, BuildTransformBossScene);
    } else if (name == gs::kDefenceScene) {
      eng::SceneManager::Register(name, BuildDefenseScene);
    } else if (name == gs::kSwapScene) {
      eng::SceneManager::Register(name, BuildSwapScene);
    } else if (name == gs::kMarketScene) {
      eng::SceneManager::Register(name, BuildMarketScene);
    } else {
      // A name that matches no constant above still gets a builder. The lambda copies name because
      // the loop's reference ends with the loop, while the scene manager keeps the builder for
      // later.
      eng::SceneManager::Register(name, [name] { BuildPlaceholderScene(name); });
    }
  }
  eng::SceneManager::SetBuildOrder(gs::SceneBuildOrder());
}

}  // namespace gs::content
