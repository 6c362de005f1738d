#include "game/ui/key_manager_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/core/progress.h"
#include "game/runner/world/wall.h"
#include "game/ui/pg_board.h"

namespace Gorgostomp {

void KeyManagerUI::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
  registered_ = true;
  UpdateKeyCount();
  PGBoard::OnUpdateKey.Add(this, &KeyManagerUI::UpdateKeyCount);
  Wall::OnKeyCollected.Add(this, &KeyManagerUI::CollectKey);
}

void KeyManagerUI::OnDestroy() {
  if (!registered_) return;
  PGBoard::OnUpdateKey.Remove(this, &KeyManagerUI::UpdateKeyCount);
  Wall::OnKeyCollected.Remove(this, &KeyManagerUI::CollectKey);
  registered_ = false;
  if (Instance.get() == this) Instance = nullptr;
}

void KeyManagerUI::KeyBarSetActive(bool action) {
  _isKeyCollectionEnabled = action;
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(action);
}

void KeyManagerUI::UpdateKeyCount() {
  const int count = PGBoard::getUnlockedKeysAmount();
  if (txtKeyCount) txtKeyCount->text = std::to_string(count);
  for (size_t k = 0; k < keyIconList.size(); ++k) {
    eng::Image* slot = keyIconList[k].get();
    if (!slot) continue;
    const auto& sprite = static_cast<int>(k) < count ? activeKeySprite : deActiveKeySprite;
    if (sprite) slot->sprite = sprite;
  }
}

void KeyManagerUI::CollectKey() {
  if (!_isKeyCollectionEnabled) return;
  const int before = PGBoard::getUnlockedKeysAmount();
  PGBoard::addUnlockedKeysAmount(1);
  const int after = PGBoard::getUnlockedKeysAmount();
  eng::GameEvent("key_collected")
      .Int("keys", after)
      .Bool("capped", after == before)
      .Emit();

  const eng::Template icon = eng::Templates::Find(keyIconPrefab);
  if (!icon || !keyFlyDesTr) {
    eng::Log::Warn("KeyManagerUI: no key icon template '" + keyIconPrefab +
                   "' or no destination; the count shows at once");
    UpdateKeyCount();
    return;
  }
  eng::GameObject* go = eng::Instantiate(icon, transform(), false);
  if (!go) {
    UpdateKeyCount();
    return;
  }
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  eng::RectTransform* self = eng::RectTransform::Of(gameObject());
  eng::Vector2 target = rt->anchoredPosition;
  self->ScreenPointToLocalPoint(keyFlyDesTr->GetWorldRect().center(), target);
  ++flying_;
  eng::Ref<KeyManagerUI> bar(this);
  eng::Ref<eng::GameObject> iconRef(go);
  eng::DOAnchorPos(rt, target, kKeyFlySeconds).SetTarget(go).OnComplete([bar, iconRef] {
    if (bar) {
      --bar->flying_;
      bar->UpdateKeyCount();
    }
    if (iconRef) eng::Object::Destroy(iconRef.get());
  });
}

}  // namespace Gorgostomp
