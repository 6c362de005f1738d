// game/ui: the shop item catalogue and the ownership store (the skins the player can own).
//
// Contract
// - The catalogue is seven fixed text records "itemId,buyPrice,shopItemIndex" (items 1001..1007).
// - ShopItemSO is one authored item: its model template name (itemPrefab, an eng::Templates
//   name), its pictures, and the three numbers that GetAllShopItem overwrites from the records.
// - ShopItemListSO::GetAllShopItem() prepares AllShopItem once per asset: record i is split at
//   its commas into allShopItem[i], which is then appended. Later calls return the same list
//   without reading the records again. A record that does not parse, or a record without an
//   authored item, is logged and skipped (neither occurs in the shipped catalogue).
// - ShopDataManager keeps ownership in the int prefs: key "<id>" holds id when owned, key
//   "<id>AdCount" counts rewarded videos, "SelectedShopItem" is the equipped id. The first
//   GetSelectedItemId of an install (key absent) makes 1001 owned and equipped.
//   Instance() is the launch's manager, owned by gs::Services; its strShopItem holds the
//   records.
// - Main thread only (the prefs are).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {
struct Sprite;
}

namespace Gorgostomp_Mini_Game::Shop::Scripts {

class ShopItemSO {
 public:
  std::string itemPrefab;  // template name of the model
  std::shared_ptr<eng::Sprite> itemIcon;
  std::shared_ptr<eng::Sprite> imageEvolveStateSprite_2;
  std::shared_ptr<eng::Sprite> imageEvolveStateSprite_3;
  int itemId = 0;
  int buyPrice = 0;
  int shopItemIndex = 0;
};

class ShopItemListSO {
 public:
  std::vector<std::shared_ptr<ShopItemSO>> allShopItem;  // authored, in record order
  std::vector<std::shared_ptr<ShopItemSO>> AllShopItem;  // prepared by GetAllShopItem

  const std::vector<std::shared_ptr<ShopItemSO>>& GetAllShopItem();
};

class ShopDataManager {
 public:
  static constexpr const char* SelectedShopItem = "SelectedShopItem";
  static constexpr int DefaultItemId = 1001;
  static constexpr int DefaultMaxAd = 3;

  std::vector<std::string> strShopItem;

  ShopDataManager();
  static ShopDataManager& Instance();

  // The seven fixed records.
  static const std::vector<std::string>& Records();

  static bool IsMyItem(int id);
  static void AddToMyItem(int id);
  static int GetSelectedItemId();
  static void SetSelectedItemId(int id);
  static int GetAdCount(int id);
  static void UpdateAdCount(int id);
};

// Splits one record into its three numbers; false when it is not three decimal integers.
bool ParseShopRecord(const std::string& record, int& itemId, int& buyPrice, int& shopItemIndex);

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
