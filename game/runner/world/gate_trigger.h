// game/runner/world: GateTrigger (bridge and door pressure plates), Gates (priced gate label)
// and DownGrade (data only).
//
// Contract
// - GateTrigger: a collider tagged "Player" entering plays ButtonSFX, moves child 0 (the plate)
//   to local height -0.315 over 0.1 s and deactivates Bridge_Collider. IsGate false turns
//   Bridges to rotation (0, 0, 0) over 0.2 s; true plays GateOpenSFX and turns gate1 to local
//   rotation (0, -90, 0) and gate2 to (0, 90, 0) over 0.2 s. Null references are skipped. The
//   two sounds go through PlayButton / PlayGateOpen (a twin, DTGateTrigger, plays its own).
// - Gates::Start sets CostText to "+ $" + UICostText when GateType is 0, "- $" + UICostText
//   otherwise.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class TextMesh;
}

namespace Gorgostomp {

class GateTrigger : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> Bridges, Bridge_Collider, gate1, gate2;
  bool IsGate = false;

  void OnTriggerEnter(eng::Collider* other) override;

 protected:
  // The two sounds, from the runner's sound manager (a twin plays its own manager's).
  virtual void PlayButton();
  virtual void PlayGateOpen();
};

class Gates : public eng::MonoBehaviour {
 public:
  int GateType = 0;
  int Cost = 0;
  std::string UICostText;
  eng::Ref<eng::TextMesh> CostText;
  int id = 0;

  void Start() override;
};

class DownGrade : public eng::MonoBehaviour {
 public:
  int DownGradeAmmount = 0;
  int Cost = 0;
};

}  // namespace Gorgostomp
