/*
 * Shows which form a gate side offers and shuts the pair once one side is taken. Start lights the
 * icon for GateType with a random variant and records both choices; Collided later closes this
 * side and, through the parent DTMainGate, its partner.
 */
#include "game/runner/transform/dt_gates.h"

#include "engine/core/core.h"
#include "game/runner/transform/dt_types.h"

namespace Gorgostomp {

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}
}  // namespace

void DTGates::Start() {
  if (GateType < 0 || GateType >= kDTFormCount) return;
  EvolveSystem(GateType);
  SelectedModelNo = GateType;
}

void DTGates::EvolveSystem(int no) {
  // The range is checked before the element is read, so a short icon list or an empty slot only
  // logs.
  if (no < 0 || no >= static_cast<int>(EvolveModelSprites.size()) ||
      !EvolveModelSprites[static_cast<size_t>(no)]) {
    eng::Log::Warn("DTGates '" + gameObject()->name + "': no form icon " + std::to_string(no));
    return;
  }
  eng::GameObject* icon = EvolveModelSprites[static_cast<size_t>(no)].get();
  icon->SetActive(true);
  const int child = eng::Random::Range(0, kDTVariantCount);
  SelectedChildNo = child;
  eng::Transform* t = icon->transform();
  if (child < t->childCount()) {
    t->GetChild(child)->gameObject()->SetActive(true);
  } else {
    eng::Log::Warn("DTGates '" + gameObject()->name + "': form icon " + std::to_string(no) +
                   " has no variant " + std::to_string(child));
  }
}

void DTGates::Collided() {
  Show(_collider, false);
  Show(_gateProperties, false);
  isCollided = true;
  eng::Transform* parent = transform()->parent();
  DTMainGate* pair = parent ? parent->gameObject()->GetComponentInParent<DTMainGate>() : nullptr;
  if (!pair) return;
  // Both triggers go off, so one pair cannot be taken twice. If Gate1 was passed, Gate2 keeps its
  // visible part because its isCollided is still false.
  for (const eng::Ref<DTGates>& side : {pair->Gate1, pair->Gate2}) {
    if (!side) continue;
    Show(side->_collider, false);
    if (side->isCollided) Show(side->_gateProperties, false);
  }
}

}  // namespace Gorgostomp
