#include "game/ui/key_manager_ui.h"

#include "engine/core/game_object.h"

namespace Gorgostomp {

void KeyManagerUI::Awake() {
  Instance = this;
}

void KeyManagerUI::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void KeyManagerUI::KeyBarSetActive(bool action) {
  _isKeyCollectionEnabled = action;
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(action);
}

}  // namespace Gorgostomp
