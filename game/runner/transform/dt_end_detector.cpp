#include "game/runner/transform/dt_end_detector.h"

#include "engine/core/trace.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_ui_manager.h"

namespace Gorgostomp {

namespace {
DTUiManager* Hud() {
  return DTUiManager::IsInstanceNull() ? eng::FindObjectOfType<DTUiManager>()
                                       : DTUiManager::Instance();
}
}  // namespace

void DTEndDetector::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "EndIt") return;
  DTGameManager* gm = DTGameManager::Instance.get();
  if (!gm) {
    eng::Log::Warn("DTEndDetector: an \"EndIt\" marker without a level manager; ignored");
    return;
  }
  other->SetEnabled(false);
  if (eng::Camera* main = eng::Camera::main()) {
    eng::DOShakePosition(main->transform(), 1.0f, 0.1f, 10, 90.0f, false, true);
  }
  if (eng::GameObject* pivot = gm->PivotParent.get()) {
    eng::Transform* t = pivot->transform();
    if (t->childCount() > 1) t->GetChild(1)->SetParent(nullptr);
    eng::DOLocalRotate(t, {-40.0f, -20.0f, 20.0f}, 0.3f);
  }
  if (EndParticle) EndParticle->Play();
  if (DTUiManager* hud = Hud(); hud && hud->TapFastPanel) hud->TapFastPanel->SetActive(false);
  eng::GameEvent("end_marker").Emit();
  gm->IsGameOver = true;
  StartCoroutine(EndAfterDelay());
}

eng::Routine DTEndDetector::EndAfterDelay() {
  if (DTGameManager* gm = DTGameManager::Instance.get()) gm->GameEnd = true;
  co_await eng::Wait(0.7f);
  if (DTUiManager* hud = Hud(); hud && hud->CompleteUI) hud->CompleteUI->SetActive(true);
}

void DTCameraController::Start() {
  DTCollsion* col = player ? player->GetComponent<DTCollsion>() : nullptr;
  if (!col) {
    if (eng::GameObject* tagged = eng::GameObject::FindWithTag("Player"))
      col = tagged->GetComponent<DTCollsion>();
  }
  if (!col) return;
  col->OnSpeedBoost.Add(this, &DTCameraController::EnableWrapSpeed);
  subscribedTo_ = col;
}

void DTCameraController::OnDestroy() {
  if (auto* col = dynamic_cast<DTCollsion*>(subscribedTo_.get())) col->OnSpeedBoost.RemoveAll(this);
}

void DTCameraController::MoveCamY() { eng::DOLocalMoveY(transform(), 20.0f, 1.0f); }

}  // namespace Gorgostomp
