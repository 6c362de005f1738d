/*
 * Sends the boss panel's continue and retry actions to the transform mode's own scenes.
 */
#include "game/runner/transform/dt_boss_ui.h"

#include "engine/core/core.h"
#include "game/runner/scene_rule.h"

namespace Gorgostomp {

void DTBossUi::LoadMainScene() {
  eng::SceneManager::LoadScene(gs::kTransformScene);
}

void DTBossUi::Reset() {
  eng::SceneManager::LoadScene(gs::kTransformBossScene);
}

}  // namespace Gorgostomp
