// game/ui: the skin shop panel (PanelShop), its item buttons (ShopItem), the 3D preview's
// manager (RenderTextManager) and ClassExtension::GetAllChildren.
//
// Contract
// - PanelShop, when it wakes: hides the key bar and the start screen (StartUI, shown again on
//   close), switches the fog off (remembering the old
//   setting) and spawns renderTexContainerPrefab at the scene root. Start: fades its canvas
//   group from 0 to 1 in 0.5 s (unscaled), binds btnCross / btnBuy / btnBuyAd, prepares the
//   item list (shopItemListSO, else the runner level manager's), spawns one shopItemPrefab
//   under contentTr per item (PopulateItem), shows the coin total in txtResCount and follows
//   the coin store's onCoinAdded (until destroyed). Instance is the open panel.
// - OnClickItem shows the item: evolution pictures, the highlight (arrow + itemSelectedSprite
//   on the new button, the old one back to itemDeselectedSprite). Owned: equipped, btnHolder
//   hidden, txtSelected shown, the pictures' effect (lock shade) off. Not owned: txtBuyPrice =
//   price, txtAdCount = "<GetAdCount>/3", buy area shown, effect on.
// - BuyCallBack: too few coins logs "Not EnoughResource" and opens the coin-shortage panel;
//   otherwise AddTotalCoin(-price) and GiveProduct in the same call, so the balance and the
//   ownership reach the prefs in the same frame's commit. An owned item is never bought again.
// - BuyAdCallBack asks AdViewer for "ShopRewAd" (one request at a time). The answer counts for
//   the item the video was asked for, even when the player has moved on to another item or the
//   panel is gone: count + 1 >= 3 gives the item (the count stays), else the count grows.
// - GiveProduct: plays itemBuyParticleEffect, AddToMyItem (owned and equipped), refreshes.
// - Close (btnCross, once): opacity 0, destroys the preview rig and the panel, shows the key
//   bar, restores the fog, GameManager::SpawnNewHand(). A panel destroyed any other way still
//   destroys its rig (the rig's camera would otherwise keep the screen).
// - Trace (kind "game"): "skin_bought" {item, by "coins", coins (negative price)},
//   "skin_unlocked" {item, by "videos"}, "skin_video" {item, count}, "skin_equipped" {item,
//   by "tap"} when a tap on an owned item changes the equipped id.
// - ShopItem: binds its button to ItemCallBack, hides its arrow. Init(index, item, panel) sets
//   the icon and the lock mark and, for the equipped item, calls ItemCallBack at once.
//   ItemCallBack: RenderTextManager::ShowCharacter(item), then panel->OnClickItem(item, index).
// - RenderTextManager: the first one is Instance; a later one destroys its own object.
//   ShowCharacter replaces the preview model with a copy of item->itemPrefab under
//   charHolderTr at zero local pose, evolution stage shopItemIndex (Collsion::EnableModel), its
//   Controller removed, its body and triggers switched off and its tag cleared (so nothing
//   takes it for the player). The holder turns slowly. An unknown template is logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace eng {
class ParticleSystem;
struct Sprite;
}  // namespace eng

namespace Gorgostomp_Mini_Game::Shop::Scripts {

class ShopItemSO;
class ShopItemListSO;
class PanelShop;

namespace ClassExtension {
// The direct children of `parent`, in order (empty for null).
std::vector<eng::Transform*> GetAllChildren(eng::Transform* parent);
}  // namespace ClassExtension

class ShopItem : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Image> imageIcon;
  eng::Ref<eng::GameObject> selectionArrowImage;
  eng::Ref<eng::GameObject> lockMark;  // shown while the item is not owned
  eng::Ref<eng::Image> shopItemImage;
  eng::Ref<eng::Button> _btnItem;
  std::shared_ptr<ShopItemSO> _shopItemSO;
  eng::Ref<PanelShop> _panelShop;
  int _index = -1;

  void Awake() override;
  void Init(int index, std::shared_ptr<ShopItemSO> shopItemSO, PanelShop* panelShop);
  void ItemCallBack();
  void RefreshLock();

 private:
  void Bind();
  bool bound_ = false;
};

class RenderTextManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<RenderTextManager> Instance;

  eng::Ref<eng::Transform> charHolderTr;
  eng::Ref<eng::GameObject> _charObj;
  float turnSpeed = 35.0f;  // degrees per second

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void ShowCharacter(const ShopItemSO& item);
};

class PanelShop : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<PanelShop> Instance;
  static constexpr const char* kAdSource = "ShopRewAd";

  eng::Ref<eng::GameObject> btnHolder;
  eng::Ref<eng::Button> btnBuy;
  eng::Ref<eng::Button> btnBuyAd;
  eng::Ref<eng::Text> txtBuyPrice;
  eng::Ref<eng::Text> txtAdCount;
  eng::Ref<eng::Text> txtResCount;
  eng::Ref<eng::Text> txtSelected;
  eng::Ref<eng::Button> btnCross;
  eng::Ref<eng::Transform> contentTr;
  eng::Template renderTexContainerPrefab;
  std::shared_ptr<ShopItemListSO> shopItemListSO;
  eng::Template shopItemPrefab;
  eng::Ref<eng::Image> imageEvolveState_2;
  eng::Ref<eng::Image> imageEvolveState_3;
  // The pictures' "not owned" effect: a shade with a lock over each picture.
  eng::Ref<eng::GameObject> evolveEffect_2;
  eng::Ref<eng::GameObject> evolveEffect_3;
  eng::Ref<eng::ParticleSystem> itemBuyParticleEffect;
  std::shared_ptr<eng::Sprite> itemSelectedSprite;
  std::shared_ptr<eng::Sprite> itemDeselectedSprite;
  // Pictures used when an item has none of its own.
  std::shared_ptr<eng::Sprite> fallbackEvolveSprite;
  // Icon tints by item index (an item button keeps its icon's colour past the end).
  std::vector<eng::Color> itemTints;
  std::vector<std::shared_ptr<ShopItemSO>> allShopItemSO;
  std::vector<eng::Ref<ShopItem>> shopItemList;
  eng::Ref<eng::CanvasGroup> _canvasGroup;
  eng::Ref<eng::GameObject> _renderTexContainer;
  std::shared_ptr<ShopItemSO> _shopItemSO;
  int _currentSelectedShopItemIndex = -1;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void PopulateItem();
  void OnClickItem(std::shared_ptr<ShopItemSO> shopItemSO, int index);
  void OnShopItemSelectedCallBack(int index);
  void ChangeEvolveStateUiEffect(bool action);
  void BuyCallBack();
  void GiveProduct();
  void BuyAdCallBack();
  void OnCompleteAdCallBack(bool success);
  void UpdateResBar();
  void Close();

  bool adPending() const { return adPending_; }

  // Counts one completed video for `itemId` (the store's side of OnCompleteAdCallBack): true
  // when it was the third and the item is now owned and equipped.
  static bool CountVideo(int itemId);

 private:
  float fade_ = 0.0f;
  bool fading_ = false;
  bool closing_ = false;
  bool adPending_ = false;
  int adItemId_ = 0;
  bool fogWas_ = true;
  eng::Ref<eng::GameObject> hiddenStartUi_;  // the start screen, hidden while the shop is up
};

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
