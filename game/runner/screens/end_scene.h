// game/runner/screens: Gorgostomp::EndSceneUI, the end screen that pays the run and moves on.
//
// Contract
// - Start: currentScene = the active scene; CoinText shows the run reward R (the coin store's
//   RewardValue); R is added to "LifeTimeScore"; the first CurrencySlot found is refreshed.
// - An absent text or slot is skipped.
// - The transform twin is DTEndSceneUI (game/runner/transform/dt_end_scene.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class EndSceneUI : public eng::MonoBehaviour {
 public:
  eng::Scene currentScene;
  eng::Ref<eng::Text> CoinText;

  void Start() override;
};

}  // namespace Gorgostomp
