// game/defense: dino_defense::SpawnerBars, the HUD's two spawner hit-point bars.
//
// Contract
// - Every frame: each bar's fill is its spawner's health over the most health it has shown
//   (0 once the spawner is gone), and its label reads the health. A missing bar or label is
//   skipped. No allocation unless a number changed.
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace dino_defense {

class playerControllerSpawner;
class enemySpawner;

class SpawnerBars : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Image> playerFill;
  eng::Ref<eng::Text> playerText;
  eng::Ref<eng::Image> enemyFill;
  eng::Ref<eng::Text> enemyText;

  void Update() override;

 private:
  struct Shown {
    int max = 0;
    int last = -1;
  };
  static void Show(int health, Shown& shown, eng::Image* fill, eng::Text* text);
  Shown player_;
  Shown enemy_;
};

}  // namespace dino_defense
