// game/runner/transform: Gorgostomp::DTEndSceneUI, the transform runner's end screen.
//
// Contract
// - Start: as EndSceneUI (game/runner/screens/end_scene.h) with the transform run's reward
//   (runReward, unset reads 0, until the transform coin store exists) and DTCurrencySlot.
// - Reset1: stores the active scene's build index in "SaveScene"; if the remembered scene is
//   "S Main 3" loads "S Main 1", else the scene at the next build index. Reload: reloads the
//   active scene.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class DTEndSceneUI : public eng::MonoBehaviour {
 public:
  eng::Scene currentScene;
  eng::Ref<eng::Text> CoinText;
  std::function<int()> runReward;

  void Start() override;

  void Reset1();
  void Reload();
};

}  // namespace Gorgostomp
