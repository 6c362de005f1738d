/*
 * Shows a failure screen when a level is lost and restarts play from its retry button. Both
 * screens hide themselves in Start and wait for their mode's fail event. The runner's retry asks
 * gs::NextSceneAfterRunnerLoss for the scene, while the transform twin reloads the active one.
 */
#include "game/ui/level_fail.h"

#include "engine/tween/tween.h"
#include "game/runner/game_manager.h"
#include "game/runner/scene_rule.h"
#include "game/ui/currency_slot.h"

namespace Gorgostomp {

void LevelFailUI::Start() {
  gameObject()->SetActive(false);
  // Subscribing before the hide would lose the handler to OnDisable, and a failed level would show
  // nothing.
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

void DTLevelFailUi::Start() {
  gameObject()->SetActive(false);
  DTLevelEvents::OnLevelFailEvent.Add(this, &DTLevelFailUi::EnableUi);
  if (RetryButton) RetryButton->onClick.AddListener(this, &DTLevelFailUi::Reset);
}

void DTLevelFailUi::OnDestroy() {
  DTLevelEvents::OnLevelFailEvent.Remove(this, &DTLevelFailUi::EnableUi);
}

void DTLevelFailUi::EnableUi() {
  gameObject()->SetActive(true);
}

void DTLevelFailUi::Reset() {
  eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

}  // namespace Gorgostomp
