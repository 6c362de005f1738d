// The progress board on the real templates, prefs and ad flow: the key store's bounds, the deal,
// opening chests with keys (row 0 of the deal first, whichever chest is tapped), taps that must
// be ignored, the key video, the nine-openings end, paying in the frame the key is spent, and
// the board opening from the start screen of the real runner scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/content/content.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/storage_manager.h"
#include "game/ui/pg_board.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::ButtonReward;
using Gorgostomp::PGBoard;
using Gorgostomp::PgBoardLoader;

constexpr const char* kKeysKey = "puzzleGameUnlockedKeysAmount";

TEST(PgBoardKeys, StoreKeepsZeroToThreeAndAbsentReadsTwo) {
  Sim sim;
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 2);
  struct Case {
    int start;  // -1: absent
    bool add;
    int amount, expected;
  };
  const std::vector<Case> cases = {
      {-1, true, 1, 3}, {-1, true, 3, 3}, {1, true, 3, 3},  {0, true, 2, 2},
      {2, false, 5, 3}, {2, false, -4, 0}, {3, false, 0, 0}, {1, true, INT32_MAX, 3},
  };
  for (const Case& c : cases) {
    if (c.start < 0) {
      eng::PlayerPrefs::DeleteKey(kKeysKey);
    } else {
      eng::PlayerPrefs::SetInt(kKeysKey, c.start);
    }
    if (c.add) {
      PGBoard::addUnlockedKeysAmount(c.amount);
    } else {
      PGBoard::setUnlockedKeysAmount(c.amount);
    }
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), c.expected)
        << c.start << (c.add ? " + " : " = ") << c.amount;
    EXPECT_EQ(PGBoard::isUnlockedKeysFulled(), c.expected == 3);
  }
}

class PgBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs::testing::FastNetwork();
    eng::SceneManager::Register("BoardTest", [] {
      eng::GameObject* canvas = eng::GameObject::Create("Canvas");
      eng::RectTransform::Of(canvas);
      canvas->AddComponent<eng::Canvas>();
    });
    Gorgostomp::RegisterPgBoardTemplates();
    ASSERT_TRUE(sim.LoadScene("BoardTest"));
    ASSERT_TRUE(gs::testing::StartAds(sim));
    eng::PlayerPrefs::SetInt("LifeTimeScore", 100);
  }

  // Opens a board and waits until every chest has popped in.
  PGBoard* Open() {
    eng::GameObject* go = PgBoardLoader::instance().OpenPgBoard(sim.Find("Canvas"));
    EXPECT_NE(go, nullptr);
    PGBoard* board = go ? go->GetComponent<PGBoard>() : nullptr;
    EXPECT_NE(board, nullptr);
    if (!board) return nullptr;
    EXPECT_TRUE(sim.RunUntil([board] {
      return board->itemBtn.size() == 9 && board->itemBtn[8]->chest->activeSelf();
    }, 3.0));
    return board;
  }

  // Taps chest `index` as a player does and steps the frame.
  void TapChest(PGBoard* board, int index) {
    eng::Button* button = board->itemBtn[index]->button.get();
    sim.Tap(eng::RectTransform::Of(button->gameObject())->GetWorldRect().center());
  }

  static bool Shown(const eng::Ref<eng::Button>& b) { return b && b->gameObject()->activeInHierarchy(); }
  static bool Shown(const eng::Ref<eng::Text>& t) { return t && t->gameObject()->activeInHierarchy(); }

  int OpenedCount(PGBoard* board) {
    return static_cast<int>(std::count_if(board->collectedItemsArray.begin(),
                                          board->collectedItemsArray.end(),
                                          [](const auto& row) { return row[2] == 1; }));
  }

  Sim sim;
};

TEST_F(PgBoardTest, FirstRunShowsTwoKeysAndDealsTheTableShuffledInAGrid) {
  eng::PlayerPrefs::DeleteKey(kKeysKey);
  PGBoard* board = Open();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(PGBoard::Instance.get(), board);
  EXPECT_EQ(board->numberOfUnlockedKeys, 2);
  EXPECT_EQ(board->lblReward->text, "180 Gems");
  EXPECT_TRUE(Shown(board->tapToOpen));
  EXPECT_FALSE(Shown(board->adWatchBtn));
  EXPECT_FALSE(Shown(board->unlockDragonBtn));
  // Two lit key slots, one empty.
  for (int n = 1; n <= 3; ++n) {
    eng::Transform* key = board->KeyHolder->transform()->Find("Keyplace" + std::to_string(n))->Find("key");
    const auto* image = key->gameObject()->GetComponent<eng::Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, n <= 2 ? "key" : "key_empty") << n;
  }
  // The deal holds the table's amounts (590 in all), types and weights untouched.
  std::vector<int> dealt, table;
  int total = 0;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(board->itemsArray[i][0], 3);
    EXPECT_EQ(board->itemsArray[i][2], 0);
    EXPECT_EQ(board->itemsArray[i][3], 0);
    EXPECT_EQ(board->collectedItemsArray[i], (std::array<int, 3>{-1, -1, -1}));
    dealt.push_back(board->itemsArray[i][1]);
    table.push_back(PGBoard::puzzleGameItemsArray[i][1]);
    total += dealt.back();
  }
  EXPECT_EQ(total, 590);
  std::sort(dealt.begin(), dealt.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(dealt, table);
  // Chest i is named i; index 0 top left, 4 in the middle, 8 bottom right.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(board->itemBtn[i]->gameObject()->name, std::to_string(i));
  const eng::Vector2 first = eng::RectTransform::Of(board->itemBtn[0]->gameObject())->anchoredPosition;
  const eng::Vector2 mid = eng::RectTransform::Of(board->itemBtn[4]->gameObject())->anchoredPosition;
  const eng::Vector2 last = eng::RectTransform::Of(board->itemBtn[8]->gameObject())->anchoredPosition;
  const float h = board->chestHeight;
  EXPECT_FLOAT_EQ(first.x, -(h + 20.0f));
  EXPECT_FLOAT_EQ(first.y, h + 15.0f);
  EXPECT_FLOAT_EQ(mid.x, 0.0f);
  EXPECT_FLOAT_EQ(mid.y, 0.0f);
  EXPECT_FLOAT_EQ(last.x, h + 20.0f);
  EXPECT_FLOAT_EQ(last.y, -(h + 15.0f));
  // A second request while it is open gives the same board.
  EXPECT_EQ(PgBoardLoader::instance().OpenPgBoard(sim.Find("Canvas")), board->gameObject());
}

TEST_F(PgBoardTest, KeysOpenChestsInDealOrderPayAtOnceAndTheFourthTapAsksForTheVideo) {
  PGBoard::setUnlockedKeysAmount(3);
  PGBoard* board = Open();
  ASSERT_NE(board, nullptr);
  int balance = Gorgostomp::StorageManager::GetTotalCoin();
  const std::vector<int> taps = {4, 0, 8};
  for (size_t k = 0; k < taps.size(); ++k) {
    SCOPED_TRACE(taps[k]);
    const int expected = board->itemsArray[k][1];
    TapChest(board, taps[k]);
    ASSERT_EQ(board->collectedItemsArray[taps[k]][2], 1);
    // Row k of the deal, whichever chest was tapped.
    EXPECT_EQ(board->collectedItemsArray[taps[k]][1], expected);
    EXPECT_EQ(board->itemsArray[k][2], 1);
    // Paid and the key spent in this same frame.
    balance += expected;
    EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), balance);
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 2 - static_cast<int>(k));
    // A tap while the opening animates, and a tap on the open chest, are both ignored.
    TapChest(board, 2 + static_cast<int>(k));
    TapChest(board, taps[k]);
    EXPECT_EQ(OpenedCount(board), static_cast<int>(k) + 1);
    ASSERT_TRUE(sim.RunUntil([board] { return board->canItemOpenNow; }, 2.0));
    // The prize shows a moment after input is free again.
    ButtonReward* chest = board->itemBtn[taps[k]].get();
    ASSERT_TRUE(sim.RunUntil([chest] { return chest->lblAMount->gameObject()->activeSelf(); }, 1.0));
    EXPECT_EQ(chest->lblAMount->text, std::to_string(expected));
  }
  sim.RunSeconds(0.5);
  // No keys left: the video offer replaces the hint and the key slots, closed chests show the
  // video badge, and a chest tap asks for the video instead of opening.
  EXPECT_TRUE(Shown(board->adWatchBtn));
  EXPECT_FALSE(Shown(board->tapToOpen));
  EXPECT_FALSE(board->KeyHolder->activeInHierarchy());
  EXPECT_TRUE(board->itemBtn[1]->imgAdIcon->gameObject()->activeInHierarchy());
  EXPECT_FALSE(board->itemBtn[4]->imgAdIcon->gameObject()->activeInHierarchy());
  TapChest(board, 1);
  EXPECT_EQ(OpenedCount(board), 3);
  EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), balance);
  EXPECT_TRUE(board->videoPending());
  EXPECT_TRUE(Morvik::AdViewer::instance().busy());
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  ASSERT_TRUE(sim.RunUntil([board] { return !board->videoPending(); }, 2.0));
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 3);
  EXPECT_EQ(board->numberOfUnlockedKeys, 3);
  EXPECT_FALSE(Shown(board->adWatchBtn));
}

TEST_F(PgBoardTest, CompletedVideoGivesThreeKeysAndARefusedOneShowsTheNote) {
  struct Case {
    int keys;
    bool watch;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{1, true, 3}, {0, true, 3}, {0, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.keys << (c.watch ? " watched" : " closed"));
    PGBoard::setUnlockedKeysAmount(c.keys);
    PGBoard* board = Open();
    ASSERT_NE(board, nullptr);
    if (c.keys == 0) {
      ASSERT_TRUE(sim.ClickButton("btnBoardKeysVideo"));
    } else {
      board->watchAds();  // the offer is hidden while a key is held
    }
    ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
    if (c.watch) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim));
    } else {
      ASSERT_TRUE(gs::testing::CloseAd(sim));
    }
    ASSERT_TRUE(sim.RunUntil([board] { return !board->videoPending(); }, 2.0));
    EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), c.expected);
    EXPECT_EQ(Shown(board->lblNoAd), !c.watch);
    board->crossCallBack();
    sim.Step(2);
    EXPECT_FALSE(PGBoard::Instance);
  }
}

TEST_F(PgBoardTest, NineOpeningsPayTheWholeBoardAndEndWithTheAllOpenedButton) {
  PGBoard::setUnlockedKeysAmount(3);
  std::vector<bool> events;
  PGBoard::onOpenClose.push_back([&events](bool open) { events.push_back(open); });
  PGBoard* board = Open();
  ASSERT_NE(board, nullptr);
  const int before = Gorgostomp::StorageManager::GetTotalCoin();
  for (int i = 0; i < 9; ++i) {
    if (board->numberOfUnlockedKeys == 0) {
      ASSERT_TRUE(sim.ClickButton("btnBoardKeysVideo"));
      ASSERT_TRUE(gs::testing::WatchToEnd(sim));
      ASSERT_TRUE(sim.RunUntil([board] { return board->numberOfUnlockedKeys == 3; }, 2.0));
    }
    TapChest(board, 8 - i);
    ASSERT_TRUE(sim.RunUntil([board] { return board->canItemOpenNow; }, 2.0));
  }
  EXPECT_TRUE(board->isCollectCompleted());
  EXPECT_EQ(OpenedCount(board), 9);
  EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), before + 590);
  EXPECT_TRUE(Shown(board->unlockDragonBtn));
  EXPECT_FALSE(Shown(board->adWatchBtn));
  EXPECT_FALSE(Shown(board->tapToOpen));
  EXPECT_FALSE(board->KeyHolder->activeInHierarchy());
  ASSERT_TRUE(sim.ClickButton("btnAllOpened"));
  sim.Step(2);
  EXPECT_FALSE(PGBoard::Instance);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  PGBoard::onOpenClose.clear();
  // The next opening deals afresh.
  board = Open();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(OpenedCount(board), 0);
  EXPECT_FALSE(Shown(board->unlockDragonBtn));
}

TEST_F(PgBoardTest, ClosingMidOpeningOrMidVideoLosesNeitherCoinsNorKeys) {
  PGBoard::setUnlockedKeysAmount(1);
  PGBoard* board = Open();
  ASSERT_NE(board, nullptr);
  const int before = Gorgostomp::StorageManager::GetTotalCoin();
  const int amount = board->itemsArray[0][1];
  TapChest(board, 3);
  // Closed while the key still flies: the coins are in already.
  ASSERT_TRUE(sim.ClickButton("btnCrossBoard"));
  sim.Step(2);
  EXPECT_FALSE(PGBoard::Instance);
  EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), before + amount);
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 0);
  sim.RunSeconds(4.0);
  EXPECT_EQ(Gorgostomp::StorageManager::GetTotalCoin(), before + amount);

  // Closed while the key video plays: the keys still arrive.
  board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(sim.ClickButton("btnBoardKeysVideo"));
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  board->crossCallBack();
  sim.Step(2);
  ASSERT_TRUE(gs::testing::WatchToEnd(sim));
  sim.Step(2);
  EXPECT_EQ(PGBoard::getUnlockedKeysAmount(), 3);

  // Both changes of an opening are stored together: a relaunch right after the tap keeps both.
  board = Open();
  ASSERT_NE(board, nullptr);
  const int coins = Gorgostomp::StorageManager::GetTotalCoin();
  const int next = board->itemsArray[0][1];
  TapChest(board, 0);
  sim.Relaunch();
  EXPECT_EQ(eng::PlayerPrefs::GetInt("LifeTimeScore", 0), coins + next);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(kKeysKey, -1), 2);
}

TEST(PgBoardRunner, TheStartScreenBoardButtonOpensTheBoardOverThePlayButton) {
  Sim sim(SimOptions{.content = gs::content::RegisterAll});
  eng::PlayerPrefs::SetInt("current_scene", 1);
  ASSERT_TRUE(sim.LoadScene("Gorgostomp"));
  sim.Step(2);
  Gorgostomp::UiManager* ui = Gorgostomp::UiManager::Instance();
  ASSERT_NE(ui, nullptr);
  eng::Button* play = sim.Find("btnPlay")->GetComponent<eng::Button>();
  const eng::Vector2 playAt = eng::RectTransform::Of(play->gameObject())->GetWorldRect().center();
  ASSERT_TRUE(sim.ClickButton("btnPgBoard"));
  sim.Step(2);
  ASSERT_TRUE(PGBoard::Instance);
  EXPECT_EQ(PGBoard::Instance->transform()->parent(), ui->canvasOverlay640->transform());
  // The board's shade takes the tap meant for the play button below it.
  bool started = false;
  play->onClick.AddListener([&started] { started = true; });
  sim.Tap(playAt);
  sim.Step(2);
  EXPECT_FALSE(started);
  ASSERT_TRUE(sim.ClickButton("btnCrossBoard"));
  sim.Step(2);
  EXPECT_FALSE(PGBoard::Instance);
}

}  // namespace
