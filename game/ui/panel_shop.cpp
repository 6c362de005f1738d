/*
 * Runs the skin shop: item buttons, a turning 3D preview, and buying with coins or videos.
 * PanelShop hides the start screen, key bar and fog in Awake, builds the buttons in Start and
 * restores the surroundings in Close. A tap goes from ShopItem to the preview and on to
 * PanelShop::OnClickItem, which keeps the item in _shopItemSO for the buy buttons. Ownership, the
 * equipped skin and video counts are held by ShopDataManager and coins by StorageManager, so the
 * widgets are redrawn from those after a change.
 */
#include "game/ui/panel_shop.h"

#include <algorithm>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "game/ads/rewarded_flow.h"
#include "game/runner/collsion.h"
#include "game/runner/controller.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/storage_manager.h"
#include "game/ui/key_manager_ui.h"
#include "game/ui/shop_catalogue.h"

namespace Gorgostomp_Mini_Game::Shop::Scripts {

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kItemSpacing = 100.0f;

void SetActive(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go && go->activeSelf() != value) go->SetActive(value);
}

// For a GameObject reference the plain overload above wins; this one takes components and switches
// the object they sit on.
template <class T>
void SetActive(const eng::Ref<T>& c, bool value) {
  if (c && c->gameObject()->activeSelf() != value) c->gameObject()->SetActive(value);
}

// KeyBarSetActive also switches key collection, so while the shop hides the bar CollectKey ignores
// collected keys.
void ShowKeyBar(bool value) {
  if (Gorgostomp::KeyManagerUI* keys = Gorgostomp::KeyManagerUI::Instance.get()) {
    keys->KeyBarSetActive(value);
  }
}

std::string AdCountText(int count) {
  return std::to_string(count) + "/" + std::to_string(ShopDataManager::DefaultMaxAd);
}

}  // namespace

// Lists direct children, not grandchildren, and gives an empty list for a null parent. The result
// is a snapshot, so moving children afterwards does not disturb a loop over it.
std::vector<eng::Transform*> ClassExtension::GetAllChildren(eng::Transform* parent) {
  std::vector<eng::Transform*> children;
  if (!parent) return children;
  for (int i = 0; i < parent->childCount(); ++i) children.push_back(parent->GetChild(i));
  return children;
}

// ---------------------------------------------------------------------------------------------
// ShopItem

void ShopItem::Awake() {
  Bind();
}

// Both Awake and Init call this, and whichever comes first does the work. A second pass would add
// the listener again, so one tap would run ItemCallBack twice, and would hide an arrow that a
// selection had already shown.
void ShopItem::Bind() {
  if (bound_) return;
  bound_ = true;
  if (!_btnItem) _btnItem = GetComponent<eng::Button>();
  if (_btnItem) _btnItem->onClick.AddListener(this, &ShopItem::ItemCallBack);
  if (!shopItemImage) shopItemImage = GetComponent<eng::Image>();
  SetActive(selectionArrowImage, false);
}

void ShopItem::Init(int index, std::shared_ptr<ShopItemSO> shopItemSO, PanelShop* panelShop) {
  Bind();
  _index = index;
  _shopItemSO = std::move(shopItemSO);
  _panelShop = panelShop;
  if (!_shopItemSO) return;
  if (imageIcon && _shopItemSO->itemIcon) imageIcon->sprite = _shopItemSO->itemIcon;
  RefreshLock();
  // The equipped skin clicks itself, so the shop opens with its preview and details shown.
  // PanelShop must have put this button in shopItemList by now, or the highlight finds nothing at
  // its index.
  if (_shopItemSO->itemId == ShopDataManager::GetSelectedItemId()) ItemCallBack();
}

void ShopItem::RefreshLock() {
  if (_shopItemSO) SetActive(lockMark, !ShopDataManager::IsMyItem(_shopItemSO->itemId));
}

void ShopItem::ItemCallBack() {
  if (!_shopItemSO) return;
  // The preview changes for locked skins too, so a player can look before buying; without a
  // preview the panel still gets the click.
  if (RenderTextManager* preview = RenderTextManager::Instance.get()) {
    preview->ShowCharacter(*_shopItemSO);
  }
  if (_panelShop) _panelShop->OnClickItem(_shopItemSO, _index);
}

// ---------------------------------------------------------------------------------------------
// RenderTextManager

void RenderTextManager::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = this;
}

void RenderTextManager::OnDestroy() {
  if (Instance.get() == this) Instance = {};
}

void RenderTextManager::Update() {
  if (charHolderTr) charHolderTr->Rotate({0.0f, turnSpeed * eng::Time::unscaledDeltaTime, 0.0f});
}

void RenderTextManager::ShowCharacter(const ShopItemSO& item) {
  if (_charObj) eng::Object::Destroy(_charObj.get());
  // Cleared before the template lookup, so a missing template leaves an empty stage and no
  // reference to the old model.
  _charObj = {};
  const eng::Template tmpl = eng::Templates::Find(item.itemPrefab);
  if (!tmpl) {
    eng::Log::Error("RenderTextManager: the skin template \"" + item.itemPrefab +
                    "\" is not registered; no preview");
    return;
  }
  eng::GameObject* model = eng::Instantiate(tmpl, charHolderTr ? charHolderTr.get() : transform());
  if (!model) return;
  // The model comes from the skin's gameplay template, so the steps below strip what would make it
  // act in the level: the tag, the steering, the colliders and the rigid bodies.
  model->tag = "Untagged";
  if (auto* body = model->GetComponent<Gorgostomp::Collsion>()) {
    // The model is chosen before the component is switched off.
    body->EnableModel(item.shopItemIndex);
    body->SetEnabled(false);  // no growth label, no fight taps
  }
  if (auto* steering = model->GetComponent<Gorgostomp::Controller>()) eng::Object::Destroy(steering);
  for (eng::Collider* c : model->GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(false);
  for (eng::Rigidbody* rb : model->GetComponentsInChildren<eng::Rigidbody>(true)) rb->SetEnabled(false);
  // Zero is relative to the holder, so the model sits on the axis that Update turns.
  model->transform()->SetLocalPosition(eng::Vector3::zero());
  model->transform()->SetLocalRotation(eng::Quaternion::identity());
  _charObj = model;
}

// ---------------------------------------------------------------------------------------------
// PanelShop

void PanelShop::Awake() {
  Instance = this;
  ShowKeyBar(false);
  if (Gorgostomp::UiManager* ui = Gorgostomp::UiManager::Instance()) {
    if (ui->StartUI && ui->StartUI->activeSelf()) {
      // Remembered only when it was showing, so Close does not bring up a start screen that was
      // already hidden.
      hiddenStartUi_ = ui->StartUI;
      ui->StartUI->SetActive(false);
    }
  }
  // The earlier fog setting is kept for Close to restore, since the level may have had fog on or
  // off.
  fogWas_ = eng::RenderSettings::fog;
  eng::RenderSettings::fog = false;
  if (renderTexContainerPrefab) {
    _renderTexContainer = eng::Instantiate(renderTexContainerPrefab, nullptr);
  } else {
    eng::Log::Warn("PanelShop: no preview rig template; no 3D preview");
  }
}

void PanelShop::Start() {
  if (!_canvasGroup) _canvasGroup = GetComponent<eng::CanvasGroup>();
  if (_canvasGroup) _canvasGroup->alpha = 0.0f;
  fade_ = 0.0f;
  fading_ = true;
  if (btnCross) btnCross->onClick.AddListener(this, &PanelShop::Close);
  if (!shopItemListSO) {
    // A list set on the panel wins; the game manager's list is the fallback.
    if (Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get()) {
      shopItemListSO = gm->shopItemListSO;
    }
  }
  if (shopItemListSO) {
    allShopItemSO = shopItemListSO->GetAllShopItem();
  } else {
    eng::Log::Error("PanelShop: no shop item list; the shop is empty");
  }
  // Needs allShopItemSO filled, and may already run OnClickItem for the equipped skin before the
  // buy buttons are wired.
  PopulateItem();
  if (btnBuy) btnBuy->onClick.AddListener(this, &PanelShop::BuyCallBack);
  if (btnBuyAd) btnBuyAd->onClick.AddListener(this, &PanelShop::BuyAdCallBack);
  UpdateResBar();
  Gorgostomp::StorageManager::onCoinAdded.Add(this, &PanelShop::UpdateResBar);
}

void PanelShop::Update() {
  if (!fading_) return;
  // Unscaled time lets the fade run while the game is paused. A frame of 0.05 s adds 0.1, so the
  // panel is fully opaque after ten such frames, and the clamp stops a long frame from passing 1.
  fade_ = std::min(1.0f, fade_ + eng::Time::unscaledDeltaTime / kFadeSeconds);
  if (_canvasGroup) _canvasGroup->alpha = fade_;
  if (fade_ >= 1.0f) fading_ = false;
}

void PanelShop::OnDestroy() {
  Gorgostomp::StorageManager::onCoinAdded.Remove(this, &PanelShop::UpdateResBar);
  // Close empties this Ref after destroying the rig, so this covers a panel destroyed some other
  // way.
  if (_renderTexContainer) eng::Object::Destroy(_renderTexContainer.get());
  if (Instance.get() == this) Instance = {};
}

void PanelShop::PopulateItem() {
  if (!shopItemPrefab) {
    eng::Log::Error("PanelShop: no item button template; no items shown");
    return;
  }
  for (size_t i = 0; i < allShopItemSO.size(); ++i) {
    eng::GameObject* go = eng::Instantiate(shopItemPrefab, contentTr ? contentTr.get() : transform());
    ShopItem* item = go ? go->GetComponent<ShopItem>() : nullptr;
    if (!item) {
      eng::Log::Error("PanelShop: the item button template has no ShopItem");
      continue;
    }
    // One row, centred under contentTr, one slot per item.
    if (eng::RectTransform* rt = go->GetComponent<eng::RectTransform>()) {
      const float n = static_cast<float>(allShopItemSO.size());
      // Three items land at -100, 0 and 100, four at -150, -50, 50 and 150, so the row stays
      // centred for odd and even counts.
      rt->anchoredPosition = {(static_cast<float>(i) - (n - 1.0f) / 2.0f) * kItemSpacing, 0.0f};
    }
    // A tint stands in for a missing icon; an item with its own icon keeps its colours.
    if (i < itemTints.size() && item->imageIcon && !allShopItemSO[i]->itemIcon) {
      item->imageIcon->color = itemTints[i];
    }
    // Added before Init, because Init may select the item at once and OnShopItemSelectedCallBack
    // looks the button up in this list.
    shopItemList.emplace_back(item);
    item->Init(static_cast<int>(i), allShopItemSO[i], this);
  }
}

// Taps, the first selection and GiveProduct all arrive here. An owned item is equipped at once,
// while a locked one just shows its price and video count. The pointer is taken by value, so
// GiveProduct can pass _shopItemSO itself and the item stays alive while the member is replaced.
void PanelShop::OnClickItem(std::shared_ptr<ShopItemSO> shopItemSO, int index) {
  if (!shopItemSO) return;
  _shopItemSO = std::move(shopItemSO);
  const ShopItemSO& item = *_shopItemSO;
  auto picture = [this](const eng::Ref<eng::Image>& image, const std::shared_ptr<eng::Sprite>& s) {
    if (image) image->sprite = s ? s : fallbackEvolveSprite;
  };
  picture(imageEvolveState_2, item.imageEvolveStateSprite_2);
  picture(imageEvolveState_3, item.imageEvolveStateSprite_3);
  OnShopItemSelectedCallBack(index);

  if (ShopDataManager::IsMyItem(item.itemId)) {
    // Showing the skin that is already equipped writes no setting and no event, as happens when
    // the shop opens.
    if (ShopDataManager::GetSelectedItemId() != item.itemId) {
      ShopDataManager::SetSelectedItemId(item.itemId);
      eng::GameEvent("skin_equipped").Int("item", item.itemId).Str("by", "tap").Emit();
    }
    SetActive(btnHolder, false);
    SetActive(txtSelected, true);
    ChangeEvolveStateUiEffect(false);
  } else {
    SetActive(txtSelected, false);
    SetActive(btnHolder, true);
    if (txtBuyPrice) txtBuyPrice->text = std::to_string(item.buyPrice);
    if (txtAdCount) txtAdCount->text = AdCountText(ShopDataManager::GetAdCount(item.itemId));
    ChangeEvolveStateUiEffect(true);
  }
  // GiveProduct may have just changed ownership, so the lock marks are read afresh.
  for (const auto& button : shopItemList) {
    if (button) button->RefreshLock();
  }
}

void PanelShop::OnShopItemSelectedCallBack(int index) {
  auto at = [this](int i) -> ShopItem* {
    if (i < 0 || i >= static_cast<int>(shopItemList.size())) return nullptr;
    return shopItemList[static_cast<size_t>(i)].get();
  };
  // The old button is cleared before the new one is marked, so choosing the same item twice leaves
  // it highlighted. An index outside the list gives null and is skipped.
  if (ShopItem* old = at(_currentSelectedShopItemIndex)) {
    SetActive(old->selectionArrowImage, false);
    if (old->shopItemImage && itemDeselectedSprite) old->shopItemImage->sprite = itemDeselectedSprite;
  }
  _currentSelectedShopItemIndex = index;
  if (ShopItem* now = at(index)) {
    SetActive(now->selectionArrowImage, true);
    if (now->shopItemImage && itemSelectedSprite) now->shopItemImage->sprite = itemSelectedSprite;
  }
}

void PanelShop::ChangeEvolveStateUiEffect(bool action) {
  SetActive(evolveEffect_2, action);
  SetActive(evolveEffect_3, action);
}

void PanelShop::BuyCallBack() {
  if (!_shopItemSO || ShopDataManager::IsMyItem(_shopItemSO->itemId)) return;
  const int price = _shopItemSO->buyPrice;
  // A balance equal to the price is enough: 100 coins buy a skin costing 100 and leave 0.
  if (Gorgostomp::StorageManager::GetTotalCoin() < price) {
    eng::Log::Info("Not EnoughResource");
    if (Gorgostomp::UiManager* ui = Gorgostomp::UiManager::Instance()) ui->OpenCoinShortagePanel();
    return;
  }
  // The balance and the ownership change in this one call, so one prefs commit holds both.
  Gorgostomp::StorageManager::AddTotalCoin(-price, "skin");
  UpdateResBar();
  eng::GameEvent("skin_bought")
      .Int("item", _shopItemSO->itemId)
      .Str("by", "coins")
      .Int("coins", -price)
      .Emit();
  GiveProduct();
}

void PanelShop::GiveProduct() {
  if (!_shopItemSO) return;
  if (itemBuyParticleEffect) itemBuyParticleEffect->Play();
  ShopDataManager::AddToMyItem(_shopItemSO->itemId);
  // The item is owned by now, so this second pass equips it and swaps the buy buttons for the
  // selected label.
  OnClickItem(_shopItemSO, _currentSelectedShopItemIndex);
}

void PanelShop::BuyAdCallBack() {
  // adPending_ holds off another request until the callback reports, whether the video succeeded
  // or not.
  if (!_shopItemSO || adPending_ || ShopDataManager::IsMyItem(_shopItemSO->itemId)) return;
  adPending_ = true;
  adItemId_ = _shopItemSO->itemId;
  eng::Ref<PanelShop> self(this);
  // The id is fixed now because the player may pick another item before the video ends; the reward
  // belongs to the item that asked for it.
  const int itemId = adItemId_;
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self, itemId](bool success) {
        if (self) {
          self->OnCompleteAdCallBack(success);
        } else if (success) {
          CountVideo(itemId);  // the panel went meanwhile; the video still counts
        }
      },
      kAdSource);
}

// Credits one finished video and returns true just when it unlocks the item. If DefaultMaxAd were
// 3, a stored count of 1 would be raised, while a count of 2 would unlock the skin without another
// counter write. An item bought with coins meanwhile returns false and stays unchanged.
bool PanelShop::CountVideo(int itemId) {
  if (ShopDataManager::IsMyItem(itemId)) return false;
  const int count = ShopDataManager::GetAdCount(itemId);
  if (count + 1 >= ShopDataManager::DefaultMaxAd) {
    ShopDataManager::AddToMyItem(itemId);
    eng::GameEvent("skin_unlocked").Int("item", itemId).Str("by", "videos").Emit();
    return true;
  }
  ShopDataManager::UpdateAdCount(itemId);
  eng::GameEvent("skin_video").Int("item", itemId).Int("count", count + 1).Emit();
  return false;
}

void PanelShop::OnCompleteAdCallBack(bool success) {
  adPending_ = false;
  if (!success) return;
  const int itemId = adItemId_;
  // If the player has moved to another item, an unlock refreshes the locks but neither equips the
  // skin nor changes the current selection.
  const bool shown = _shopItemSO && _shopItemSO->itemId == itemId;
  if (CountVideo(itemId)) {
    if (shown) {
      GiveProduct();  // the particle and the refresh; the item is owned already
    } else {
      for (const auto& button : shopItemList) {
        if (button) button->RefreshLock();
      }
    }
  } else if (shown && txtAdCount) {
    txtAdCount->text = AdCountText(ShopDataManager::GetAdCount(itemId));
  }
}

void PanelShop::UpdateResBar() {
  if (txtResCount) txtResCount->text = std::to_string(Gorgostomp::StorageManager::GetTotalCoin());
}

// The panel object may outlive this call until its destruction takes effect, so closing_ ignores a
// second tap, and zero alpha with the fade stopped keeps it from showing again.
void PanelShop::Close() {
  if (closing_) return;
  closing_ = true;
  fading_ = false;
  if (_canvasGroup) _canvasGroup->alpha = 0.0f;
  if (_renderTexContainer) eng::Object::Destroy(_renderTexContainer.get());
  // Emptied so that OnDestroy does not ask for the rig's destruction a second time.
  _renderTexContainer = {};
  eng::Object::Destroy(gameObject());
  ShowKeyBar(true);
  SetActive(hiddenStartUi_, true);
  eng::RenderSettings::fog = fogWas_;
  // The hand is made anew after the surroundings are back, so it follows whichever skin was
  // equipped here.
  if (Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get()) gm->SpawnNewHand();
}

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
