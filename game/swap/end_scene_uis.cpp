/*
 * Starts the score count-up whenever the score screen is enabled, and can replay the scene.
 */
#include "game/swap/end_scene_uis.h"

#include "game/swap/ui.h"

namespace dino_swap {

void EndSceneUIS::OnEnable() {
  if (UI* ui = UI::Current()) ui->CurrentScoreUpdater();
}

void EndSceneUIS::Reload() {
  eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

}  // namespace dino_swap
