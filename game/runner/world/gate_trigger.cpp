/*
 * Opens the way when the player steps on a plate, by turning a bridge or swinging two gate leaves,
 * and writes the price label of a gate. The tween targets are fixed poses, so a second entry
 * replays the sounds but ends in the same place.
 */
#include "game/runner/world/gate_trigger.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "game/runner/sound_manager.h"

namespace Gorgostomp {

void GateTrigger::OnTriggerEnter(eng::Collider* other) {
  if (!other || !other->CompareTag("Player")) return;
  PlayButton();
  if (transform()->childCount() > 0) eng::DOLocalMoveY(transform()->GetChild(0), -0.315f, 0.1f);
  if (Bridge_Collider) Bridge_Collider->SetActive(false);
  if (!IsGate) {
    if (Bridges) eng::DORotate(Bridges->transform(), eng::Vector3::zero(), 0.2f);
    return;
  }
  PlayGateOpen();
  if (gate1) eng::DOLocalRotate(gate1->transform(), {0.0f, -90.0f, 0.0f}, 0.2f);
  if (gate2) eng::DOLocalRotate(gate2->transform(), {0.0f, 90.0f, 0.0f}, 0.2f);
}

void GateTrigger::PlayButton() {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->ButtonSFX);
}

void GateTrigger::PlayGateOpen() {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->GateOpenSFX);
}

void Gates::Start() {
  if (!CostText) {
    eng::Log::Warn("Gates '" + gameObject()->name + "': no cost label");
    return;
  }
  // A UICostText of "50" gives "+ $50" for type 0 and "- $50" for any other; Cost is not read
  // here.
  CostText->text = (GateType == 0 ? "+ $" : "- $") + UICostText;
}

}  // namespace Gorgostomp
