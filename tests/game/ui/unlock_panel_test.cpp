#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/core/settings.h"
#include "engine/ui/ui.h"
#include "game/content/unlock_panels.h"
#include "game/core/progress.h"
#include "game/ui/shop_catalogue.h"
#include "game/ui/unlock_panel.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"

namespace {

namespace unlock = ItemCollection::GameEndUnlockItem::Gorgostomp;
using Shop = Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager;

bool Shown(const char* name) {
  eng::GameObject* go = eng::GameObject::Find(name);
  return go && go->activeInHierarchy();
}

class UnlockPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    gs::testing::FastNetwork();
    eng::SceneManager::Register("UnlockTest", [] {
      eng::GameObject* canvas = eng::GameObject::Create("Canvas");
      eng::RectTransform::Of(canvas);
      canvas->AddComponent<eng::Canvas>();
    });
    ASSERT_TRUE(sim.LoadScene("UnlockTest"));
    sim.Step();
  }

  // Spawns the real runner panel and starts it, as the HUD does.
  unlock::UnlockItemWithPercentage* Open() {
    eng::GameObject* panel = gs::content::UnlockPanel();
    panel->transform()->SetParent(eng::GameObject::Find("Canvas")->transform(), false);
    auto* c = panel->GetComponent<unlock::UnlockItemWithPercentage>();
    unlock::UnlockItemWithPercentage::InitOnPanel(panel, [this] { ++completed; });
    return c;
  }

  // The transform runner's panel, continuing into a counter instead of the scene change.
  unlock::DTUnlockItemWithPercentage* OpenTransform() {
    eng::GameObject* panel =
        gs::content::TransformUnlockPanel(eng::GameObject::Find("Canvas")->transform());
    auto* c = panel->GetComponent<unlock::DTUnlockItemWithPercentage>();
    c->onNext = [this] { ++completed; };
    panel->SetActive(true);
    sim.Step();
    return c;
  }

  Sim sim;
  int completed = 0;
};

// The first panel ever, a stored 80, an item bought meanwhile, an index outside the list and a
// percentage left at or above 99: where the fill starts, where it ends and what is offered.
TEST_F(UnlockPanelTest, FillsFromTheStoredStateAndOffersTheRightButtons) {
  struct Case {
    const char* name;
    int storedIndex;  // -2: absent
    int storedPercent;
    std::vector<int> owned;  // besides the default 1001
    int index;
    int startText, percent;
    bool collect;
  };
  const std::vector<Case> cases = {
      {"first ever", -2, 0, {}, 0, 0, 20, false},
      {"stored 80", 0, 80, {}, 0, 80, 100, true},
      {"bought meanwhile", 0, 60, {1002}, 1, 0, 20, false},
      {"first two owned, key absent", -2, 0, {1002, 1003}, 2, 0, 20, false},
      {"index past the list", 42, 60, {}, 0, 0, 20, false},
      {"index below -1", -7, 60, {1002}, 1, 0, 20, false},
      {"left at 120 before collecting", 3, 120, {}, 3, 100, 120, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::PlayerPrefs::DeleteAll();
    Shop::GetSelectedItemId();
    for (int id : c.owned) Shop::AddToMyItem(id);
    if (c.storedIndex != -2) gs::progress::SetCurrentPackIndex(c.storedIndex);
    gs::progress::SetUnlockPercentage(c.storedPercent);
    completed = 0;
    auto* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->_currentPackIndex, c.index);
    EXPECT_EQ(panel->txtUnlockPercentage->text, std::to_string(c.startText) + "%");
    // The step is stored as the fill starts, so a quit during the animation keeps it.
    EXPECT_EQ(gs::progress::UnlockPercentage(), c.percent);
    EXPECT_FALSE(Shown("btnUnlockReveal") || Shown("btnUnlockNext") || Shown("btnUnlockCollect"));
    sim.RunSeconds(2.2);
    EXPECT_NEAR(panel->imgUnLocked->fillAmount(), std::min(1.0f, c.percent / 99.0f), 1e-3f);
    EXPECT_EQ(Shown("btnUnlockCollect"), c.collect);
    EXPECT_EQ(Shown("Rays"), c.collect);
    EXPECT_EQ(Shown("imgEvolveState"), c.collect);
    EXPECT_EQ(Shown("btnUnlockReveal"), !c.collect);
    EXPECT_FALSE(Shown("btnUnlockNext"));  // a moment after the reveal
    sim.RunSeconds(1.2);
    EXPECT_EQ(Shown("btnUnlockNext"), !c.collect);
    EXPECT_EQ(panel->txtUnlockPercentage->text,
              c.collect ? std::string("100%") : std::to_string(c.percent) + "%");
    EXPECT_EQ(completed, 0);
    eng::Object::Destroy(panel->gameObject());
    sim.Step();
  }
}

TEST_F(UnlockPanelTest, CollectOwnsTheItemAndMovesToTheNextAtZeroOnce) {
  Shop::GetSelectedItemId();
  Shop::AddToMyItem(1003);  // bought in the shop: the next item after 1002 is 1004
  gs::progress::SetCurrentPackIndex(0);
  gs::progress::SetUnlockPercentage(80);
  Open();
  sim.RunSeconds(2.5);
  ASSERT_TRUE(sim.ClickButton("btnUnlockCollect"));
  EXPECT_TRUE(Shop::IsMyItem(1002));
  EXPECT_EQ(gs::progress::CurrentPackIndex(-9), 2);
  EXPECT_EQ(gs::progress::UnlockPercentage(), 0);
  EXPECT_EQ(completed, 1);
  // A second tap (the button is still up while the scene changes) grants nothing more.
  sim.ClickButton("btnUnlockCollect");
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(gs::progress::CurrentPackIndex(-9), 2);
}

TEST_F(UnlockPanelTest, EverythingOwnedSkipsThePanel) {
  Shop::GetSelectedItemId();
  for (int id = 1002; id <= 1007; ++id) Shop::AddToMyItem(id);
  gs::progress::SetCurrentPackIndex(4);  // stored before the rest were bought
  Open();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(gs::progress::CurrentPackIndex(-9), -1);
  sim.Step();
  EXPECT_EQ(eng::FindObjectOfType<unlock::UnlockItemWithPercentage>(true), nullptr);
}

TEST_F(UnlockPanelTest, BothModesShareThePercentage) {
  Shop::GetSelectedItemId();
  Open();
  EXPECT_EQ(gs::progress::UnlockPercentage(), 20);
  sim.RunSeconds(3.5);
  ASSERT_TRUE(sim.ClickButton("btnUnlockNext"));
  EXPECT_EQ(completed, 1);
  eng::Object::Destroy(eng::FindObjectOfType<unlock::UnlockItemWithPercentage>()->gameObject());
  sim.Step();
  auto* dt = OpenTransform();
  EXPECT_EQ(dt->txtUnlockPercentage->text, "20%");
  EXPECT_EQ(gs::progress::UnlockPercentage(), 40);
  sim.RunSeconds(3.5);
  ASSERT_TRUE(sim.ClickButton("btnUnlockNext"));
  EXPECT_EQ(completed, 2);
  eng::Object::Destroy(dt->gameObject());
  sim.Step();
  auto* again = Open();
  EXPECT_EQ(again->txtUnlockPercentage->text, "40%");
  EXPECT_EQ(gs::progress::UnlockPercentage(), 60);
}

TEST_F(UnlockPanelTest, TransformPanelCollectsInOrderAndEndsPastTheList) {
  gs::progress::SetNextPackIndex(3);
  gs::progress::SetUnlockPercentage(80);
  OpenTransform();
  sim.RunSeconds(2.5);
  EXPECT_FALSE(Shown("Rays"));
  ASSERT_TRUE(sim.ClickButton("btnUnlockCollect"));
  EXPECT_EQ(gs::progress::NextPackIndex(), 4);
  EXPECT_EQ(gs::progress::UnlockPercentage(), 0);
  EXPECT_EQ(completed, 1);
  // Past the last of its four pictures it does not show and the game goes on.
  OpenTransform();
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(gs::progress::UnlockPercentage(), 0);
}

// The reveal video: earned, two steps more and the panel goes on by itself; closed early, the
// level's step stays and the panel goes on.
TEST_F(UnlockPanelTest, RevealVideoAddsTwoStepsOrContinuesWithTheLevelStep) {
  ASSERT_TRUE(gs::testing::StartAds(sim));
  struct Case {
    const char* name;
    int stored;
    bool watch;
    int percent;
    bool collect;
  };
  for (const Case& c : std::vector<Case>{{"earned", 0, true, 60, false},
                                          {"earned from 40", 40, true, 100, true},
                                          {"closed early", 0, false, 20, false}}) {
    SCOPED_TRACE(c.name);
    gs::progress::SetCurrentPackIndex(0);
    gs::progress::SetUnlockPercentage(c.stored);
    completed = 0;
    auto* panel = Open();
    sim.RunSeconds(2.5);
    ASSERT_TRUE(sim.ClickButton("btnUnlockReveal"));
    ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim, 5.0));
    if (c.watch) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim));
    } else {
      bool closed = false;
      for (int i = 0; i < 300 && !closed; ++i) {
        closed = gs::testing::CloseAd(sim);
        if (!closed) sim.Step();
      }
      ASSERT_TRUE(closed);
    }
    sim.RunSeconds(3.0);
    EXPECT_EQ(gs::progress::UnlockPercentage(), c.percent);
    EXPECT_EQ(completed, c.collect ? 0 : 1);
    EXPECT_EQ(Shown("btnUnlockCollect"), c.collect);
    eng::Object::Destroy(panel->gameObject());
    sim.Step();
  }
}

}  // namespace
