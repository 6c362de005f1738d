// game/ui: Gorgostomp::KeyManagerUI, the HUD key bar.
//
// Contract
// - One bar per scene. When it wakes and no bar is registered it becomes Instance, refreshes
//   (UpdateKeyCount) and listens to PGBoard::OnUpdateKey (UpdateKeyCount) and to
//   Wall::OnKeyCollected (CollectKey, the key wall's reward) until it is destroyed. A bar woken
//   while another is registered destroys its own object and listens to nothing.
// - KeyBarSetActive(action): _isKeyCollectionEnabled = action; shows or hides the bar's first
//   child (the visible bar), when it has one.
// - UpdateKeyCount: txtKeyCount shows the stored count (PGBoard::getUnlockedKeysAmount); slot k
//   of keyIconList shows activeKeySprite when k < count, else deActiveKeySprite.
// - CollectKey: nothing while collection is disabled. Otherwise the key is stored at once
//   (min(count + 1, 3), written without raising OnUpdateKey), so a scene change or a kill
//   during the flight loses nothing and the level end already counts it; one trace event
//   "game" "key_collected" {keys, capped}. Then the board's key icon
//   (PgBoardLoader::GetKeyIconPrefab) is spawned under the bar at keyFlyFrom and moves, in
//   kKeyFlySeconds with the tween's default ease, onto keyFlyDesTr (its centre); when it
//   arrives PGBoard::OnUpdateKey is raised (the bar refreshes) and the icon is destroyed.
//   Without the icon or the destination the event is raised at once (one log line).
//   flyingIcons() counts the icons in the air.
// - Missing widgets (no text, empty slot list, null sprites) are skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

inline constexpr float kKeyFlySeconds = 1.0f;

class KeyManagerUI : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<KeyManagerUI> Instance;

  std::vector<eng::Ref<eng::Image>> keyIconList;
  std::shared_ptr<eng::Sprite> activeKeySprite;
  std::shared_ptr<eng::Sprite> deActiveKeySprite;
  eng::Ref<eng::Text> txtKeyCount;
  eng::Ref<eng::RectTransform> keyFlyDesTr;
  // Where a collected key's icon appears, in the bar's local space (centre anchored).
  eng::Vector2 keyFlyFrom{0.0f, 0.0f};
  bool _isKeyCollectionEnabled = true;

  void Awake() override;
  void OnDestroy() override;

  void KeyBarSetActive(bool action);
  void CollectKey();
  void UpdateKeyCount();

  int flyingIcons() const { return flying_; }

 private:
  bool registered_ = false;
  int flying_ = 0;
};

}  // namespace Gorgostomp
