/*
 * Shows the stored key count in the HUD and animates newly collected keys into it. A key wall's
 * event leads to CollectKey, which stores the key first and then flies an icon to the counter; the
 * landing raises PGBoard::OnUpdateKey, and that event brings the bar back to UpdateKeyCount. The
 * stored count is the one source for text and slots, so a refresh can run at any time.
 */
#include "game/ui/key_manager_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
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

// A duplicate bar leaves Awake before registered_ is set, so its destruction returns here and
// touches neither the subscriptions nor the Instance of the bar in use.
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
    // With a count of 2, slots 0 and 1 get the active sprite and slot 2 the inactive one.
    const auto& sprite = static_cast<int>(k) < count ? activeKeySprite : deActiveKeySprite;
    if (sprite) slot->sprite = sprite;
  }
}

void KeyManagerUI::CollectKey() {
  if (!_isKeyCollectionEnabled) return;
  // Stored now, shown when the icon lands: the store is written without the change event.
  const int before = PGBoard::getUnlockedKeysAmount();
  // At the cap the stored count stays as it was, so after equals before and the event reports
  // capped; the icon still flies.
  gs::progress::SetUnlockedKeysAmount(std::min(before + 1, gs::progress::kMaxUnlockedKeys));
  const int after = PGBoard::getUnlockedKeysAmount();
  eng::GameEvent("key_collected").Int("keys", after).Bool("capped", after == before).Emit();

  eng::GameObject* go =
      keyFlyDesTr ? PgBoardLoader::instance().GetKeyIconPrefab(transform()) : nullptr;
  if (!go) {
    eng::Log::Warn("KeyManagerUI: no key icon or no destination; the count shows at once");
    PGBoard::OnUpdateKey.Invoke();
    return;
  }
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->anchoredPosition = keyFlyFrom;
  // Starting from keyFlyFrom leaves a usable target if the conversion writes nothing. The point is
  // converted into the bar's space because the icon is the bar's child.
  eng::Vector2 target = keyFlyFrom;
  eng::RectTransform::Of(gameObject())
      ->ScreenPointToLocalPoint(keyFlyDesTr->GetWorldRect().center(), target);
  ++flying_;
  eng::Ref<KeyManagerUI> bar(this);
  eng::Ref<eng::GameObject> icon(go);
  eng::DOAnchorPos(rt, target, kKeyFlySeconds).SetTarget(go).OnComplete([bar, icon] {
    // The icon leaves the count before the event, so a listener reading flyingIcons() no longer
    // sees it.
    if (bar) --bar->flying_;
    // Everyone who shows the count hears of the landed key (the bar refreshes through it).
    PGBoard::OnUpdateKey.Invoke();
    if (icon) eng::Object::Destroy(icon.get());
  });
}

}  // namespace Gorgostomp
