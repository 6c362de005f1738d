// game/runner/transform: the small scene helpers of the transform runner.
//
// Contract
// - DTSceneLoadCounter: the same body as SceneLoadCounter (game/runner/scene_helpers.h), its own
//   single instance.
// - DTLoading: the timed loading bar; its LoadGame calls endScreenReset (the transform end
//   screen's move to the next scene), set by the scene builder; without one it logs a warning.
// - DTLevelManager::LoadLastScene loads "DinoTransform".
// - DTLevelManagerUI draws the level map from "current_scene_no_text" (default 0).
#pragma once

#include <functional>

#include "game/runner/scene_helpers.h"

namespace Gorgostomp {

class DTSceneLoadCounter : public SceneLoadCounterOf<DTSceneLoadCounter> {};

class DTLoading : public TimedLoadingBar {
 public:
  std::function<void()> endScreenReset;

  void LoadGame() override;
};

class DTLevelManager : public eng::MonoBehaviour {
 public:
  static void LoadLastScene();
};

class DTLevelManagerUI : public LevelMapUI {
 protected:
  int Count() const override;
  const char* CountName() const override;
};

}  // namespace Gorgostomp
