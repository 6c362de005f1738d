/*
 * Keeps the failure screen hidden until the level-fail event shows it, and lets the retry button
 * reload the scene being played.
 */
#include "game/runner/transform/dt_level_fail.h"

#include "game/runner/transform/dt_level_events.h"

namespace Gorgostomp {

void DTLevelFailUi::Start() {
  gameObject()->SetActive(false);
  DTLevelEvents::OnLevelFailEvent.Add(this, &DTLevelFailUi::EnableUi);
  if (RetryButton) RetryButton->onClick.AddListener(this, &DTLevelFailUi::Reset);
}

void DTLevelFailUi::OnDestroy() {
  // The event is static, so a handler left behind would outlive this object.
  DTLevelEvents::OnLevelFailEvent.Remove(this, &DTLevelFailUi::EnableUi);
}

void DTLevelFailUi::EnableUi() {
  gameObject()->SetActive(true);
}

void DTLevelFailUi::Reset() {
  eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

}  // namespace Gorgostomp
