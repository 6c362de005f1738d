/*
 * Mirrors both spawners' health into bars and labels, with one Shown record per side remembering
 * the peak and the last value drawn.
 */
#include "game/defense/spawner_bars.h"

#include <algorithm>
#include <string>

#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/player_controller_spawner.h"

namespace dino_defense {

void SpawnerBars::Show(int health, Shown& shown, eng::Image* fill, eng::Text* text) {
  health = std::max(health, 0);
  // The peak is the full bar: after 10, a health of 7 fills 0.7.
  shown.max = std::max(shown.max, health);
  // last starts at -1, so even a first health of 0 is drawn.
  if (health == shown.last) return;
  shown.last = health;
  if (fill) fill->SetFillAmount(shown.max > 0 ? static_cast<float>(health) / shown.max : 0.0f);
  if (text) text->text = std::to_string(health);
}

void SpawnerBars::Update() {
  GameManager_def* gm = GameManager_def::Current();
  if (!gm) return;
  Show(gm->playerSpawner ? gm->playerSpawner->health : 0, player_, playerFill.get(),
       playerText.get());
  Show(gm->enemySpawnerRef ? gm->enemySpawnerRef->health : 0, enemy_, enemyFill.get(),
       enemyText.get());
}

}  // namespace dino_defense
