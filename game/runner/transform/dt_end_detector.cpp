/*
 * Ends a run when the detector touches an "EndIt" marker, and ties the camera to the player's
 * speed boost event. The trigger plays the marker effects, flags the game as over and starts a
 * coroutine that brings up the completion panel.
 */
#include "game/runner/transform/dt_end_detector.h"

#include "engine/core/trace.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/end_of_run.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_ui_manager.h"

namespace Gorgostomp {

void DTEndDetector::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "EndIt") return;
  DTGameManager* gm = DTGameManager::Instance.get();
  if (!gm) {
    eng::Log::Warn("DTEndDetector: an \"EndIt\" marker without a level manager; ignored");
    return;
  }
  DTUiManager* hud = DTUiManager::InScene();
  PlayEndMarker(other, gm->PivotParent.get(), EndParticle.get(),
                hud ? hud->TapFastPanel.get() : nullptr);
  gm->IsGameOver = true;
  StartCoroutine(EndAfterDelay());
}

eng::Routine DTEndDetector::EndAfterDelay() {
  if (DTGameManager* gm = DTGameManager::Instance.get()) gm->GameEnd = true;
  co_await eng::Wait(0.7f);
  // The HUD is looked up after the wait, so one that vanished meanwhile is simply skipped.
  if (DTUiManager* hud = DTUiManager::InScene(); hud && hud->CompleteUI) hud->CompleteUI->SetActive(true);
}

void DTCameraController::Start() {
  DTCollsion* col = player ? player->GetComponent<DTCollsion>() : nullptr;
  if (!col) {
    // Covers both an unset player and one without a DTCollsion.
    if (eng::GameObject* tagged = eng::GameObject::FindWithTag("Player"))
      col = tagged->GetComponent<DTCollsion>();
  }
  if (!col) return;
  col->OnSpeedBoost.Add(this, &DTCameraController::EnableWrapSpeed);
  // Remembered so that OnDestroy unsubscribes from this same object even if player is reassigned
  // later.
  subscribedTo_ = col;
}

void DTCameraController::OnDestroy() {
  if (auto* col = dynamic_cast<DTCollsion*>(subscribedTo_.get())) col->OnSpeedBoost.RemoveAll(this);
}

void DTCameraController::MoveCamY() { eng::DOLocalMoveY(transform(), 20.0f, 1.0f); }

}  // namespace Gorgostomp
