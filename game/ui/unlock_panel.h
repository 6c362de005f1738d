// game/ui: Gorgostomp::UnlockItemWithPercentage, the item-unlock panel shown at the end of a
// runner level.
//
// Contract (this issue: the least the level-end flow needs; the unlock issue adds the item
// packs, the percentage and the reveal video)
// - Init(callback), right after the panel is spawned: keeps the callback and binds btnNext to
//   NextCallBack.
// - NextCallBack: runs the callback once and destroys the panel.
// - InitOnPanel(panel, callback) is what the HUD's unlockPanelInit hook does: Init on the
//   panel's UnlockItemWithPercentage; a panel without one (logged) runs the callback at once, so
//   the level still moves on.
#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class UnlockItemWithPercentage : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Button> btnNext;

  void Init(std::function<void()> callback);
  void NextCallBack();

  static void InitOnPanel(eng::GameObject* panel, std::function<void()> callback);

 private:
  std::function<void()> callback_;
};

}  // namespace Gorgostomp
