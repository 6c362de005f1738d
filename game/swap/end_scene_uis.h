// game/swap: dino_swap::EndSceneUIS, on the score screen: starts the count-up when it opens.
//
// Contract
// - OnEnable runs UI::CurrentScoreUpdater (when there is a UI).
// - Reload reloads the current scene.
// - Main thread only.
#pragma once

#include "engine/core/core.h"

namespace dino_swap {

class EndSceneUIS : public eng::MonoBehaviour {
 public:
  void OnEnable() override;
  void Reload();
};

}  // namespace dino_swap
