/*
 * Small HUD reactions, chiefly the failure warning: one event shakes the camera, triggers the fade
 * and, after a short wait, runs the level-fail callback.
 */
#include "game/runner/transform/dt_hud_components.h"

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

namespace Gorgostomp {

void DTHomeButton::home() {
  eng::SceneManager::LoadScene("Gorgostomp");
}

void DTFadeScript::Start() {
  if (warningEvent) {
    warningEvent->Add(this, &DTFadeScript::OnWarning);
    subscribed_ = true;
  }
}

void DTFadeScript::OnDestroy() {
  if (subscribed_ && warningEvent) warningEvent->Remove(this, &DTFadeScript::OnWarning);
  subscribed_ = false;
}

void DTFadeScript::OnWarning() {
  if (eng::Camera* cam = eng::Camera::main()) {
    eng::DOShakePosition(cam->transform(), 0.2f, 3.0f, 10, 90.0f, false, true);
  }
  if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetTrigger("Fade");
  StartCoroutine(FailRoutine());
}

eng::Routine DTFadeScript::FailRoutine() {
  // The ref is tested again after the wait, since the object may be destroyed in those 0.3 s; the
  // callback is then dropped.
  eng::Ref<DTFadeScript> self(this);
  co_await eng::Wait(0.3f);
  if (self && self->levelFail) self->levelFail();
}

void DTTapFastPanel::EnableConfetti() {
  gameObject()->SetActive(false);
}

}  // namespace Gorgostomp
