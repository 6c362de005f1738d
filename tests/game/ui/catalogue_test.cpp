// The shop catalogue and the ownership store: the records, the prepared item list, first-run
// ownership of 1001, equipping, video counts, and that all of it survives a relaunch on the
// real prefs file. Also the authored item list and the skin templates it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/content/runner_scene.h"
#include "game/runner/collsion.h"
#include "game/ui/shop_catalogue.h"
#include "tests/support/sim.h"

namespace {

using namespace Gorgostomp_Mini_Game::Shop::Scripts;

// Each row feeds one raw record to the parser and compares the return value first; the three
// numbers are compared just for rows that should parse.
TEST(ShopCatalogue, RecordsParseAsThreeDecimalIntegers) {
  struct Case {
    std::string record;
    bool ok;
    int id, price, index;
  };
  // The accepted rows show that a zero price and a negative index are legal. The rejected ones
  // cover too few fields, too many, an empty field, a space, a letter among the digits, an empty
  // record, and 99999999999, which is beyond a 32-bit int.
  const std::vector<Case> cases = {
      {"1001,500,1", true, 1001, 500, 1},
      {"1007,4000,1", true, 1007, 4000, 1},
      {"12,0,-3", true, 12, 0, -3},
      {"1001,500", false, 0, 0, 0},
      {"1001,500,1,9", false, 0, 0, 0},
      {"1001,,1", false, 0, 0, 0},
      {"1001, 500,1", false, 0, 0, 0},
      {"10x1,500,1", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"99999999999,1,1", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at -7, which no row expects, so an accepted record must have written all
    // three. After a rejected record their content is left unchecked.
    int id = -7, price = -7, index = -7;
    EXPECT_EQ(ParseShopRecord(c.record, id, price, index), c.ok) << c.record;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.record;
      EXPECT_EQ(price, c.price) << c.record;
      EXPECT_EQ(index, c.index) << c.record;
    }
  }
}

// The prepared lists read the launch's records, so these run in a launch.
class ShopLaunch : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a test starts with its own launch and
  // nothing carries over from the one before.
  Sim sim;
};

TEST_F(ShopLaunch, EachLaunchHasOneManagerWithTheSevenRecords) {
  ShopDataManager& a = ShopDataManager::Instance();
  EXPECT_EQ(&ShopDataManager::Instance(), &a);
  ASSERT_EQ(a.strShopItem.size(), 7u);
  // Emptying the records spoils the first launch's manager on purpose: the seven found after the
  // relaunch cannot be leftovers.
  a.strShopItem.clear();
  sim.Relaunch();
  // From here the test reads `b`, not `a`, because `a` was taken from the launch that has just
  // ended.
  const ShopDataManager& b = ShopDataManager::Instance();
  ASSERT_EQ(b.strShopItem.size(), 7u);
  EXPECT_EQ(b.strShopItem.front(), "1001,500,1");
  EXPECT_EQ(b.strShopItem.back(), "1007,4000,1");
}

TEST_F(ShopLaunch, ThePreparedListIsFilledOnceFromTheRecords) {
  std::shared_ptr<ShopItemListSO> list = gs::content::CreateShopItemList();
  ASSERT_EQ(list->allShopItem.size(), 7u);
  // Two fields differ only in the case of their first letter: allShopItem holds the authored
  // items, AllShopItem the prepared list, which stays empty until GetAllShopItem is called.
  EXPECT_TRUE(list->AllShopItem.empty());
  const auto& items = list->GetAllShopItem();
  ASSERT_EQ(items.size(), 7u);
  const int prices[] = {500, 1000, 1500, 2000, 2500, 3000, 4000};
  // Item i is filled from record i, so i = 2 must give id 1003, price 1500 and the name of skin
  // template 2. The pointers are compared too: the prepared list holds the authored items
  // themselves, not copies.
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i], list->allShopItem[i]);
    EXPECT_EQ(items[i]->itemId, 1001 + static_cast<int>(i));
    EXPECT_EQ(items[i]->buyPrice, prices[i]);
    EXPECT_EQ(items[i]->shopItemIndex, 1);
    EXPECT_EQ(items[i]->itemPrefab, gs::content::SkinTemplateName(static_cast<int>(i)));
  }
  // A second call hands back the same list; the records are not read again.
  items[2]->buyPrice = 1;
  const auto& again = list->GetAllShopItem();
  EXPECT_EQ(&again, &items);
  // Parsing the records again would have put this price back to 1500.
  EXPECT_EQ(again[2]->buyPrice, 1);
}

TEST_F(ShopLaunch, AListShorterThanTheRecordsKeepsWhatItHas) {
  ShopItemListSO list;
  list.allShopItem = {std::make_shared<ShopItemSO>(), std::make_shared<ShopItemSO>()};
  // The count is taken before the call and subtracted afterwards, so error lines logged earlier do
  // not matter. Seven records against two items leave 7 - 2 = 5 without an item.
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  const auto& items = list.GetAllShopItem();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->itemId, 1002);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 5);  // one line per missing item
}

class OwnershipTest : public ::testing::Test {
 protected:
  Sim sim;  // a fresh install on a real prefs file
};

TEST_F(OwnershipTest, TheFirstReadOwnsAndEquipsItem1001) {
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("SelectedShopItem"));
  // Ask this before GetSelectedItemId. That getter is what grants 1001 on a fresh install, so the
  // other order would find the item already owned.
  EXPECT_FALSE(ShopDataManager::IsMyItem(1001));
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1001);
  // Ownership is stored under the id written as text, with the id itself as the value.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("1001"), 1001);
  EXPECT_TRUE(ShopDataManager::IsMyItem(1001));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("SelectedShopItem"), 1001);
  for (int id = 1002; id <= 1007; ++id) EXPECT_FALSE(ShopDataManager::IsMyItem(id)) << id;

  sim.Relaunch();
  EXPECT_TRUE(ShopDataManager::IsMyItem(1001));
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1001);
}

TEST_F(OwnershipTest, AnEquippedItemIsNotReownedOnLaterReads) {
  // Storing a selection first means the getter finds one and skips the first-run grant, so even
  // 1001 stays unowned.
  ShopDataManager::SetSelectedItemId(1004);  // equipped, never owned (an old save)
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1004);
  EXPECT_FALSE(ShopDataManager::IsMyItem(1001));
  EXPECT_FALSE(ShopDataManager::IsMyItem(1004));
}

TEST_F(OwnershipTest, OnlyTheIdItselfCountsAsOwned) {
  struct Case {
    int stored;
    bool owned;
  };
  // A stored value counts only when it equals the id. A plain 1 used as a flag, the neighbouring
  // id 1002 and the negated id are all refused.
  for (const Case& c :
       std::vector<Case>{{1003, true}, {0, false}, {1, false}, {1002, false}, {-1003, false}}) {
    eng::PlayerPrefs::SetInt("1003", c.stored);
    EXPECT_EQ(ShopDataManager::IsMyItem(1003), c.owned) << c.stored;
  }
}

TEST_F(OwnershipTest, AGainedItemIsEquippedAtOnceAndKeptAcrossLaunches) {
  // This read has to come first, since it grants 1001. Once AddToMyItem has stored a selection,
  // the getter grants nothing and the ownership check after the relaunch would fail for 1001.
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1001);
  ShopDataManager::AddToMyItem(1005);
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1005);
  ShopDataManager::AddToMyItem(1002);
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1002);
  // Going back to 1005 makes the equipped item differ from the last one gained, 1002, so the check
  // after the relaunch can tell the two apart.
  ShopDataManager::SetSelectedItemId(1005);  // re-equipping an owned item

  // Counting videos does not give the item: 1006 reaches 2 here and is still expected among the
  // unowned ids below.
  ShopDataManager::UpdateAdCount(1006);
  ShopDataManager::UpdateAdCount(1006);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("1006AdCount"), 2);

  sim.Relaunch();
  EXPECT_EQ(ShopDataManager::GetSelectedItemId(), 1005);
  for (int id : {1001, 1002, 1005}) EXPECT_TRUE(ShopDataManager::IsMyItem(id)) << id;
  for (int id : {1003, 1004, 1006, 1007}) EXPECT_FALSE(ShopDataManager::IsMyItem(id)) << id;
  EXPECT_EQ(ShopDataManager::GetAdCount(1006), 2);
  EXPECT_EQ(ShopDataManager::GetAdCount(1007), 0);
}

// ---------------------------------------------------------------------------------------------
// The skins the catalogue names.

struct ModelStats {
  int meshes = 0;
  bool standIn = false;   // the loader's placeholder box stands in for a missing file
  float bodySize = 0.0f;  // the drawn model's mean extent, in the skin's space
  uint64_t meshId = 0;    // the first mesh: each stage has its own
  eng::Color colour;      // the mean vertex colour
};

// Merges the mesh bounds and averages the vertex colours of all renderers under the model.
// Inactive ones are included, because every model after the first starts switched off.
ModelStats Measure(eng::GameObject* model) {
  ModelStats s;
  // Only the y scale is read, so the size holds for a model scaled evenly on all axes. Transforms
  // of child objects are not applied.
  const float scale = model->transform()->localScale().y;
  // The box starts inside out so that the first mesh replaces both corners. With no mesh, each
  // extent stays at -2e9.
  eng::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  double r = 0, g = 0, b = 0;
  size_t n = 0;
  for (eng::MeshRenderer* renderer : model->GetComponentsInChildren<eng::MeshRenderer>(true)) {
    // Counted before the filter check, so a renderer without a mesh still adds to the total.
    ++s.meshes;
    if (renderer->sharedMaterial() && renderer->sharedMaterial()->name == "StandIn") s.standIn = true;
    auto* filter = renderer->gameObject()->GetComponent<eng::MeshFilter>();
    if (!filter || !filter->mesh) continue;
    const eng::Bounds& bounds = filter->mesh->bounds();
    lo = eng::Vector3::Min(lo, bounds.min());
    hi = eng::Vector3::Max(hi, bounds.max());
    if (s.meshId == 0) s.meshId = filter->mesh->id();
    for (const eng::Color& c : filter->mesh->data().colors) {
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  }
  const eng::Vector3 e = hi - lo;
  // The cube root of the volume gives one size for boxes of different shapes: 1 x 2 x 4 gives 2,
  // and a scale of 1.5 makes it 3.
  s.bodySize = std::cbrt(e.x * e.y * e.z) * scale;
  if (n > 0) s.colour = eng::Color(float(r / n), float(g / n), float(b / n));
  return s;
}

TEST_F(OwnershipTest, EverySkinIsADinosaurThatGrowsThroughItsModels) {
  gs::content::RegisterRunnerPrefabs();
  std::vector<eng::Color> bodyColours;
  for (int i = 0; i < gs::content::kSkinCount; ++i) {
    const std::string name = gs::content::SkinTemplateName(i);
    SCOPED_TRACE(name);
    eng::GameObject* skin = eng::Instantiate(eng::Templates::Find(name));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->tag, "Player");
    auto* body = skin->GetComponent<Gorgostomp::Collsion>();
    ASSERT_NE(body, nullptr);
    // The checks below index models 0 and 2 directly, so the list length must be settled before
    // them.
    ASSERT_GE(body->EvolveModels.size(), 4u);
    ModelStats previous;
    for (size_t m = 0; m < body->EvolveModels.size(); ++m) {
      eng::GameObject* model = body->EvolveModels[m].get();
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(model->activeSelf(), m == 0) << m;
      EXPECT_NE(model->GetComponent<eng::Animator>(), nullptr) << m;
      const ModelStats stats = Measure(model);
      EXPECT_FALSE(stats.standIn) << m;
      EXPECT_GE(stats.meshes, 1) << m;
      EXPECT_LE(stats.meshes, 2) << m;  // the body, and its glowing parts
      if (m > 0) {
        // Each model must be over 15% larger than the one before: after a size of 2.0, the next
        // has to exceed 2.3.
        EXPECT_GT(stats.bodySize, previous.bodySize * 1.15f) << m;
        // A different mesh id rules out the same mesh merely scaled up.
        EXPECT_NE(stats.meshId, previous.meshId) << m;
      }
      previous = stats;
    }
    // The shop preview's model switch.
    body->EnableModel(2);
    for (size_t m = 0; m < body->EvolveModels.size(); ++m) {
      EXPECT_EQ(body->EvolveModels[m]->activeSelf(), m == 2);
    }
    // The drawn model, under the model's body root.
    ASSERT_NE(body->EvolveModels[0]->transform()->Find("Body/Body"), nullptr);
    // Model 0 is switched off by now, after EnableModel(2), but Measure reads inactive renderers
    // as well.
    bodyColours.push_back(Measure(body->EvolveModels[0].get()).colour);
    eng::Object::Destroy(skin);
  }
  // Seven different looks.
  for (size_t i = 0; i < bodyColours.size(); ++i) {
    // Starting j past i compares each pair once, so seven skins make 21 comparisons.
    for (size_t j = i + 1; j < bodyColours.size(); ++j) {
      const eng::Color a = bodyColours[i], b = bodyColours[j];
      // The difference is summed over the three channels: gaps of 0.05, 0.02 and 0.05 add up to
      // 0.12 and pass, although no single channel differs by 0.1.
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.1f)
          << i << " and " << j;
    }
  }
}

}  // namespace
