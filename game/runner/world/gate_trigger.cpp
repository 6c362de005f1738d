#include "game/runner/world/gate_trigger.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/sound_manager.h"

namespace Gorgostomp {

void GateTrigger::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Player")) return;
  SoundManager* sm = SoundManager::SharedManager();
  if (sm) sm->PlaySFX(sm->ButtonSFX);
  if (transform()->childCount() > 0) eng::DOLocalMoveY(transform()->GetChild(0), -0.315f, 0.1f);
  if (Bridge_Collider) Bridge_Collider->SetActive(false);
  if (!IsGate) {
    if (Bridges) eng::DORotate(Bridges->transform(), eng::Vector3::zero(), 0.2f);
    return;
  }
  if (sm) sm->PlaySFX(sm->GateOpenSFX);
  if (gate1) eng::DOLocalRotate(gate1->transform(), {0.0f, -90.0f, 0.0f}, 0.2f);
  if (gate2) eng::DOLocalRotate(gate2->transform(), {0.0f, 90.0f, 0.0f}, 0.2f);
}

void Gates::Start() {
  if (!CostText) {
    eng::Log::Warn("Gates '" + gameObject()->name + "': no cost label");
    return;
  }
  CostText->text = (GateType == 0 ? "+ $" : "- $") + UICostText;
}

}  // namespace Gorgostomp
