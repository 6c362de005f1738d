/*
 * Plays the closing sequence when the trigger meets an end marker, then passes the level end to
 * the game manager. The trigger handler gathers the manager's and the HUD's pieces, gives them to
 * the shared sequence function, and leaves the delayed ending to a coroutine.
 */
#include "game/runner/end_of_run.h"

#include "engine/core/trace.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"

namespace Gorgostomp {

void PlayEndMarker(eng::Collider* marker, eng::GameObject* pivot, eng::ParticleSystem* particle,
                   eng::GameObject* tapFastPanel) {
  if (marker) marker->SetEnabled(false);
  if (eng::Camera* main = eng::Camera::main()) {
    eng::DOShakePosition(main->transform(), 1.0f, 0.1f, 10, 90.0f, false, true);
  }
  if (pivot) {
    eng::Transform* t = pivot->transform();
    // Index 1 is the second child, hence the count check. It is detached before the turn starts,
    // so the rotation does not carry it along.
    if (t->childCount() > 1) t->GetChild(1)->SetParent(nullptr);
    eng::DOLocalRotate(t, {-40.0f, -20.0f, 20.0f}, 0.3f);
  }
  if (particle) particle->Play();
  if (tapFastPanel) tapFastPanel->SetActive(false);
  eng::GameEvent("end_marker").Emit();
}

void EndDetector::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "EndIt") return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    eng::Log::Warn("EndDetector: an \"EndIt\" marker without a level manager; ignored");
    return;
  }
  UiManager* hud = UiManager::s_Instance.get();
  PlayEndMarker(other, gm->PivotParent.get(), EndParticle.get(),
                hud ? hud->TapFastPanel.get() : nullptr);
  StartCoroutine(EndAfterDelay());
}

eng::Routine EndDetector::EndAfterDelay() {
  co_await eng::Wait(0.7f);
  // The manager is looked up again because the one found at the trigger may be gone after the
  // wait.
  if (GameManager* gm = GameManager::Instance.get()) gm->GameEndUi();
}

}  // namespace Gorgostomp
