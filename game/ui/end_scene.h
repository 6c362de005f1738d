// game/ui: Gorgostomp::EndSceneUI, the end screen that pays the run and moves on.
//
// Contract
// - Start: currentScene = the active scene; CoinText shows the run reward R (the coin store's
//   RewardValue); R is added to "LifeTimeScore"; the first CurrencySlot found is refreshed.
// - An absent text or slot is skipped.
// - DTEndSceneUI: the same with the transform run's reward (runReward, unset reads 0, until the
//   transform coin store exists) and DTCurrencySlot. Reset1: stores the active scene's build index
//   in "SaveScene"; if the remembered scene is "S Main 3" loads "S Main 1", else the scene at the
//   next build index. Reload: reloads the active scene.
#pragma once

#include <functional>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class EndSceneUI : public eng::MonoBehaviour {
 public:
  eng::Scene currentScene;
  eng::Ref<eng::Text> CoinText;

  void Start() override;
};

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
