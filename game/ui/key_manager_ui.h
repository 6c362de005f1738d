// game/ui: Gorgostomp::KeyManagerUI, the HUD key bar.
//
// Contract (this issue: only the switch the level-end screens use; the keys issue adds the rest)
// - Instance is the bar of the current scene (set when it wakes, cleared when destroyed).
// - KeyBarSetActive(action): _isKeyCollectionEnabled = action; shows or hides the bar's first
//   child (the visible bar), when it has one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class KeyManagerUI : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<KeyManagerUI> Instance;

  bool _isKeyCollectionEnabled = true;

  void Awake() override;
  void OnDestroy() override;

  void KeyBarSetActive(bool action);
};

}  // namespace Gorgostomp
