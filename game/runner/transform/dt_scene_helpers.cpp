/*
 * Fills in the transform-mode parts of shared scene helpers, handing each call to a callback, the
 * scene loader or stored progress.
 */
#include "game/runner/transform/dt_scene_helpers.h"

#include "engine/core/log.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"

namespace Gorgostomp {

void DTLoading::LoadGame() {
  if (endScreenReset) {
    endScreenReset();
  } else {
    eng::Log::Warn("DTLoading: no transform end screen to move on with");
  }
}

void DTLevelManager::LoadLastScene() {
  eng::SceneManager::LoadScene(gs::kTransformScene);
}

int DTLevelManagerUI::Count() const {
  return gs::progress::CurrentSceneNoText();
}

// Names the key of the value Count returns, so the two must change together.
const char* DTLevelManagerUI::CountName() const {
  return gs::progress::kCurrentSceneNoTextKey;
}

}  // namespace Gorgostomp
