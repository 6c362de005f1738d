#include "game/runner/end_of_run.h"

#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"

namespace Gorgostomp {

void EndDetector::OnTriggerEnter(eng::Collider* other) {
  if (!other || other->gameObject()->tag != "EndIt") return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    eng::Log::Warn("EndDetector: an \"EndIt\" marker without a level manager; ignored");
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
  if (UiManager* hud = UiManager::s_Instance.get(); hud && hud->TapFastPanel) {
    hud->TapFastPanel->SetActive(false);
  }
  eng::GameEvent("end_marker").Emit();
  StartCoroutine(EndAfterDelay());
}

eng::Routine EndDetector::EndAfterDelay() {
  co_await eng::Wait(0.7f);
  if (GameManager* gm = GameManager::Instance.get()) gm->GameEndUi();
}

}  // namespace Gorgostomp
