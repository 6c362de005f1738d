// The skin shop panel in the real runner scene: opening from the start screen's button, buying
// with coins at and below the price, the video counter, equipping, and the respawn on close.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/content/content.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/storage_manager.h"
#include "game/ui/panel_shop.h"
#include "game/ui/shop_catalogue.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::GameManager;
using Gorgostomp::StorageManager;
using namespace Gorgostomp_Mini_Game::Shop::Scripts;

// A value of the prefs file as another process sees it (what a kill would leave), "" if absent.
std::string OnDisk(const std::string& dataDir, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2((dataDir + "/prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

bool ShortagePanelUp() {
  for (eng::RectTransform* rt : eng::FindObjectsOfType<eng::RectTransform>())
    if (rt->gameObject()->name.rfind("CoinShortagePanel", 0) == 0) return true;
  return false;
}

class ShopPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { gs::content::RegisterAll(); }

  // The runner scene past the first level (the shop button shows), then the shop opened.
  PanelShop* Open(int coins) {
    eng::PlayerPrefs::SetInt("current_scene", 1);
    StorageManager::SaveTotalCoin(coins);
    if (!sim.LoadScene("Gorgostomp")) return nullptr;
    sim.Step(2);
    if (!sim.ClickButton("btnShop")) return nullptr;
    sim.Step(2);
    return PanelShop::Instance.get();
  }

  PanelShop* Select(int index) {
    PanelShop* shop = PanelShop::Instance.get();
    if (!shop || index >= static_cast<int>(shop->shopItemList.size())) return nullptr;
    shop->shopItemList[static_cast<size_t>(index)]->ItemCallBack();
    return shop;
  }

  Sim sim;
};

TEST_F(ShopPanelTest, FirstRunOpensOnTheEquippedItemWithSelectedShownAndThePreviewUp) {
  PanelShop* shop = Open(0);
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->shopItemList.size(), 7u);
  EXPECT_EQ(shop->_currentSelectedShopItemIndex, 0);
  EXPECT_TRUE(shop->shopItemList[0]->selectionArrowImage->activeSelf());
  EXPECT_FALSE(shop->shopItemList[1]->selectionArrowImage->activeSelf());
  EXPECT_TRUE(shop->txtSelected->gameObject()->activeSelf());
  EXPECT_FALSE(shop->btnHolder->activeSelf());
  EXPECT_FALSE(shop->evolveEffect_2->activeSelf());
  EXPECT_FALSE(eng::RenderSettings::fog);
  ASSERT_TRUE(RenderTextManager::Instance);
  ASSERT_TRUE(RenderTextManager::Instance->_charObj);
  EXPECT_NE(RenderTextManager::Instance->_charObj->tag, "Player");
  // The fade runs to full opacity.
  sim.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(shop->_canvasGroup->alpha, 1.0f);
}

TEST_F(ShopPanelTest, CoinsAtThePriceBuyAndEquipOneCoinShortChangesNothing) {
  struct Case {
    int coinsOverPrice;
    bool bought;
  };
  for (const Case c : {Case{0, true}, Case{-1, false}, Case{250, true}}) {
    SCOPED_TRACE(c.coinsOverPrice);
    eng::PlayerPrefs::DeleteAll();
    PanelShop* shop = Open(1000 + c.coinsOverPrice);  // item 1002 costs 1000
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(Select(1), nullptr);
    EXPECT_TRUE(shop->btnHolder->activeSelf());
    EXPECT_EQ(shop->txtBuyPrice->text, "1000");
    ASSERT_TRUE(sim.ClickButton("btnBuy"));
    EXPECT_EQ(ShopDataManager::IsMyItem(1002), c.bought);
    EXPECT_EQ(ShopDataManager::GetSelectedItemId(), c.bought ? 1002 : 1001);
    EXPECT_EQ(StorageManager::GetTotalCoin(), c.bought ? c.coinsOverPrice : 999);
    EXPECT_EQ(shop->txtSelected->gameObject()->activeSelf(), c.bought);
    EXPECT_EQ(ShortagePanelUp(), !c.bought);
    if (c.bought) {
      // Buying again is not possible: the coins stay.
      shop->BuyCallBack();
      EXPECT_EQ(StorageManager::GetTotalCoin(), c.coinsOverPrice);
    }
    eng::SceneManager::LoadScene("Gorgostomp");
    sim.Step(2);
  }
}

TEST_F(ShopPanelTest, VideosCountUpAndTheThirdGivesTheItemForTheItemItWasAskedFor) {
  eng::PlayerPrefs::SetInt("1003AdCount", 2);
  PanelShop* shop = Open(0);
  ASSERT_NE(shop, nullptr);
  // A first video for 1002: an incomplete answer changes nothing, a completed one counts.
  Select(1);
  EXPECT_EQ(shop->txtAdCount->text, "0/3");
  shop->BuyAdCallBack();
  ASSERT_TRUE(sim.RunUntil([&] { return !shop->adPending(); }, 5.0));  // no ad: answered false
  EXPECT_EQ(ShopDataManager::GetAdCount(1002), 0);
  shop->OnCompleteAdCallBack(true);
  EXPECT_EQ(ShopDataManager::GetAdCount(1002), 1);
  EXPECT_EQ(shop->txtAdCount->text, "1/3");

  // The third video on a count of 2 gives the item at once; the count stays 2.
  Select(2);
  EXPECT_EQ(shop->txtAdCount->text, "2/3");
  shop->BuyAdCallBack();
  ASSERT_TRUE(sim.RunUntil([&] { return !shop->adPending(); }, 5.0));
  Select(1);  // the player looks elsewhere before the answer: it still counts for 1003
  shop->OnCompleteAdCallBack(true);
  EXPECT_TRUE(ShopDataManager::IsMyItem(1003));
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1003);
  EXPECT_EQ(ShopDataManager::GetAdCount(1003), 2);
  EXPECT_EQ(ShopDataManager::GetAdCount(1002), 1);
  EXPECT_FALSE(shop->shopItemList[2]->lockMark->activeSelf());
  EXPECT_TRUE(shop->shopItemList[1]->lockMark->activeSelf());
}

// A kill between the coin change and the ownership change cannot happen: both are written in
// one call, nothing reaches the writer before the frame ends, and the frame's changes are one
// transaction.
TEST_F(ShopPanelTest, APurchaseReachesTheFileAsOneCommitWithTheCoinsAndTheItem) {
  PanelShop* shop = Open(1500);
  ASSERT_NE(shop, nullptr);
  Select(1);
  sim.Step(1);
  eng::PlayerPrefs::Flush();
  ASSERT_EQ(OnDisk(sim.dataDir(), "LifeTimeScore"), "1500");
  shop->BuyCallBack();
  EXPECT_EQ(OnDisk(sim.dataDir(), "LifeTimeScore"), "1500");
  EXPECT_EQ(OnDisk(sim.dataDir(), "1002"), "");
  sim.Step(1);
  eng::PlayerPrefs::Flush();  // the writer thread has taken the frame's one batch
  EXPECT_EQ(OnDisk(sim.dataDir(), "LifeTimeScore"), "500");
  EXPECT_EQ(OnDisk(sim.dataDir(), "1002"), "1002");
  EXPECT_EQ(OnDisk(sim.dataDir(), "SelectedShopItem"), "1002");
}

TEST_F(ShopPanelTest, ClosingRespawnsTheEquippedModelAndRemovesThePreview) {
  PanelShop* shop = Open(5000);
  ASSERT_NE(shop, nullptr);
  Select(3);
  ASSERT_TRUE(sim.ClickButton("btnBuy"));
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1004);
  // Tapping an owned item equips it back.
  Select(0);
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1001);
  Select(3);
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1004);
  ASSERT_TRUE(sim.ClickButton("btnCross"));
  sim.Step(2);
  EXPECT_FALSE(PanelShop::Instance);
  EXPECT_FALSE(RenderTextManager::Instance);
  EXPECT_EQ(sim.Find("ShopPreviewRig"), nullptr);
  EXPECT_TRUE(eng::RenderSettings::fog);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_FALSE(gm->_spawnHands.empty());
  EXPECT_EQ(gm->_spawnHands.back(), "Skin_1004");
  EXPECT_EQ(StorageManager::GetTotalCoin(), 3000);
}

}  // namespace
