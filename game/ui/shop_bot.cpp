/*
 * Buys skins for the autoplay bot, at most one tap per look. Play asks Affordable for the target
 * again at every step, so only the look timer and the visited HUD are carried over. A purchase
 * takes two steps: tap the item's button, then tap buy once the panel holds that item as its
 * current one.
 */
#include "game/ui/shop_bot.h"

#include <memory>

#include "engine/core/settings.h"
#include "engine/ui/ui.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/runner_bot.h"
#include "game/runner/storage_manager.h"
#include "game/ui/panel_shop.h"
#include "game/ui/shop_catalogue.h"

namespace Gorgostomp_Mini_Game::Shop::Scripts {

namespace {

// The first item not owned that the coins pay for (null when none).
std::shared_ptr<ShopItemSO> Affordable() {
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  if (!gm || !gm->shopItemListSO) return nullptr;
  const int coins = Gorgostomp::StorageManager::GetTotalCoin();
  for (const auto& item : gm->shopItemListSO->GetAllShopItem()) {
    // Catalogue order decides, not the best value: with 1200 coins and only 1001 owned, 1002 at
    // 1000 is returned.
    if (item && !ShopDataManager::IsMyItem(item->itemId) && item->buyPrice <= coins) return item;
  }
  return nullptr;
}

bool Live(const eng::Ref<eng::Button>& b) {
  return b && b->gameObject()->activeInHierarchy() && b->interactable;
}

}  // namespace

bool ShopSkill::OwnsScreen() {
  if (PanelShop::Instance) return true;
  // Checked after the open panel, so a shop that is already open still gets handled and closed
  // with the setting off.
  if (!eng::Settings::GetBool("autoplay.shop", true)) return false;
  Gorgostomp::UiManager* ui = Gorgostomp::UiManager::InScene();
  if (!ui || visited_.get() == ui || !Live(ui->btnShop)) return false;
  if (!Gorgostomp::RunnerBotView::Now().startShown) return false;
  return static_cast<bool>(Affordable());
}

void ShopSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
}

void ShopSkill::Play(gs::bot::Turn& turn) {
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.8)) return;
  seenAt_ = turn.time;  // the next step after another look
  PanelShop* shop = PanelShop::Instance.get();
  if (!shop) {
    Gorgostomp::UiManager* ui = Gorgostomp::UiManager::InScene();
    // Remembered only when the tap was accepted; otherwise the next look tries again.
    if (ui && turn.hand.TapButton(ui->btnShop.get())) visited_ = ui;
    return;
  }
  if (shop->adPending()) return;
  const std::shared_ptr<ShopItemSO> want = Affordable();
  if (!want) {
    turn.hand.TapButton(shop->btnCross.get());
    return;
  }
  if (shop->_shopItemSO == want) {
    turn.hand.TapButton(shop->btnBuy.get());
    return;
  }
  for (const auto& button : shop->shopItemList) {
    if (button && button->_shopItemSO == want) {
      turn.hand.TapButton(button->_btnItem.get());
      return;
    }
  }
  // No button in the list carries the wanted item, so leaving keeps the bot from waiting in the
  // panel forever.
  turn.hand.TapButton(shop->btnCross.get());
}

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
