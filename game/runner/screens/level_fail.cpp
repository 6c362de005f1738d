#include "game/runner/screens/level_fail.h"

#include "engine/tween/tween.h"
#include "game/runner/game_manager.h"
#include "game/runner/scene_rule.h"

namespace Gorgostomp {

void LevelFailUI::Start() {
  gameObject()->SetActive(false);
  GameManager::OnLevelFailEvent.Add(this, &LevelFailUI::EnableObject);
  if (RetryButton) RetryButton->onClick.AddListener(this, &LevelFailUI::Reload);
}

// Start hides the screen before it subscribes, so this only drops a subscription made earlier.
void LevelFailUI::OnDisable() {
  GameManager::OnLevelFailEvent.Remove(this, &LevelFailUI::EnableObject);
}

void LevelFailUI::OnDestroy() {
  GameManager::OnLevelFailEvent.Remove(this, &LevelFailUI::EnableObject);
}

void LevelFailUI::EnableObject() {
  gameObject()->SetActive(true);
}

void LevelFailUI::Reload() {
  eng::DOTween::KillAll();
  eng::SceneManager::LoadScene(gs::SceneNameOf(gs::NextSceneAfterRunnerLoss()));
}

}  // namespace Gorgostomp
