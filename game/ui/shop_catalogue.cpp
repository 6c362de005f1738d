/*
 * Turns the fixed text records into prepared shop items and keeps ownership, selection and video
 * counts in the integer prefs. GetAllShopItem takes the records from the launch's ShopDataManager,
 * parses each into the authored item at the same index and caches the list. The ownership
 * functions work on the prefs alone, so they need no prepared list.
 */
#include "game/ui/shop_catalogue.h"

#include <charconv>
#include <string_view>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/core/progress.h"
#include "game/core/services.h"

namespace Gorgostomp_Mini_Game::Shop::Scripts {

namespace {

bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The whole field must be consumed, so "500x" and " 500" fail, as does a number too large for
  // int.
  return ec == std::errc() && ptr == end;
}

// The suffix keeps the counter "1001AdCount" apart from the ownership key "1001".
std::string AdCountKey(int id) {
  return std::to_string(id) + "AdCount";
}

}  // namespace

bool ParseShopRecord(const std::string& record, int& itemId, int& buyPrice, int& shopItemIndex) {
  std::string_view rest(record);
  int values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const size_t comma = rest.find(',');
    const bool last = i == 2;
    if (last != (comma == std::string_view::npos)) return false;  // exactly two commas
    if (!ParseInt(rest.substr(0, comma), values[i])) return false;
    if (!last) rest.remove_prefix(comma + 1);
  }
  // Written only after all three fields parsed, so a bad record leaves the caller's numbers
  // untouched.
  itemId = values[0];
  buyPrice = values[1];
  shopItemIndex = values[2];
  return true;
}

const std::vector<std::shared_ptr<ShopItemSO>>& ShopItemListSO::GetAllShopItem() {
  if (!AllShopItem.empty()) return AllShopItem;
  const std::vector<std::string>& records = ShopDataManager::Instance().strShopItem;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i >= allShopItem.size() || !allShopItem[i]) {
      eng::Log::Error("ShopItemListSO: no authored item for record " + std::to_string(i) + " \"" +
                      records[i] + "\"; skipped");
      continue;
    }
    ShopItemSO& item = *allShopItem[i];
    if (!ParseShopRecord(records[i], item.itemId, item.buyPrice, item.shopItemIndex)) {
      eng::Log::Error("ShopItemListSO: bad catalogue record \"" + records[i] + "\"; skipped");
      continue;
    }
    // Both lists share the same item object, so the parsed numbers also show through allShopItem.
    AllShopItem.push_back(allShopItem[i]);
  }
  return AllShopItem;
}

ShopDataManager::ShopDataManager() : strShopItem(Records()) {}

ShopDataManager& ShopDataManager::Instance() {
  return gs::Services::Current().shopData();
}

const std::vector<std::string>& ShopDataManager::Records() {
  static const std::vector<std::string> records = {
      "1001,500,1",  "1002,1000,1", "1003,1500,1", "1004,2000,1",
      "1005,2500,1", "1006,3000,1", "1007,4000,1",
  };
  return records;
}

bool ShopDataManager::IsMyItem(int id) {
  // A missing key reads as 0, which matches no catalogue id, so an item never stored counts as not
  // owned.
  return eng::PlayerPrefs::GetInt(std::to_string(id), 0) == id;
}

void ShopDataManager::AddToMyItem(int id) {
  eng::PlayerPrefs::SetInt(std::to_string(id), id);
  // Gaining an item also equips it, replacing the earlier selection.
  SetSelectedItemId(id);
}

int ShopDataManager::GetSelectedItemId() {
  // This getter can write: without a stored selection it first grants and equips the default item.
  if (!eng::PlayerPrefs::HasKey(SelectedShopItem)) {
    AddToMyItem(DefaultItemId);
    SetSelectedItemId(DefaultItemId);
  }
  return eng::PlayerPrefs::GetInt(SelectedShopItem, DefaultItemId);
}

void ShopDataManager::SetSelectedItemId(int id) {
  eng::PlayerPrefs::SetInt(SelectedShopItem, id);
}

int ShopDataManager::GetAdCount(int id) {
  return eng::PlayerPrefs::GetInt(AdCountKey(id), 0);
}

void ShopDataManager::UpdateAdCount(int id) {
  eng::PlayerPrefs::SetInt(AdCountKey(id), gs::progress::SaturatingAdd(GetAdCount(id), 1));
}

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
