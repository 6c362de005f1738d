// The hand-card market: the carousel's band rule, the info texts, and the real "Market" scene
// on a real prefs file: the first visit, a cash card one coin short, the buy sequence (and that
// a relaunch keeps both halves of a purchase), cards that unlock by themselves, selecting a
// hand, and a drag of the carousel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/market_scene.h"
#include "game/core/progress.h"
#include "game/runner/market/swipe_menu.h"
#include "game/runner/scene_rule.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Gorgostomp::CardAtScroll;
using Gorgostomp::ERequirementType;
using Gorgostomp::HandCard;
using Gorgostomp::SwipeMenu;
namespace progress = gs::progress;

// The scroll value runs from 0 at the first card to 1 at the last, so neighbouring cards lie 1 /
// (cards - 1) apart and each band reaches half that distance to either side. The edge itself
// belongs to no card and gives -1.
TEST(MarketBands, EachCardOwnsAnOpenBandAroundItsScrollPosition) {
  struct Case {
    int cards;
    float scroll;
    int card;
  };
  // With 3 cards the spacing is 0.5 and the edges are at 0.25 and 0.75: 0.2499 is still card 0,
  // 0.25 is nobody's, 0.2501 is card 1. With 6 cards the spacing is 0.2, so 0.1 is an edge. An
  // empty carousel gives -1 at scroll 0.
  const std::vector<Case> cases = {
      {3, 0.0f, 0},   {3, 0.2499f, 0}, {3, 0.25f, -1}, {3, 0.2501f, 1}, {3, 0.5f, 1},
      {3, 0.75f, -1}, {3, 1.0f, 2},    {2, 0.5f, -1},  {2, 0.49f, 0},   {6, 0.2f, 1},
      {6, 0.1f, -1},  {1, 0.0f, 0},    {1, 0.5f, -1},   {0, 0.0f, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardAtScroll(c.scroll, c.cards), c.card) << c.cards << " cards at " << c.scroll;
  }
  EXPECT_FLOAT_EQ(Gorgostomp::CardScrollPos(1, 1), 0.0f);  // one card: no division by zero
}

TEST(MarketText, InfoTextsNameWhatIsMissing) {
  HandCard time, games, level;
  time.requirementType = ERequirementType::Time;
  time.requiredTime = 600.0f;
  games.requirementType = ERequirementType::GamePlay;
  games.requiredMatches = 5;
  level.requirementType = ERequirementType::Level;
  level.requiredLevelNo = 5;
  // The first number is what is left, not what is done: 600 - 37 = 563. The other arguments, the
  // opens and the level, play no part for a time card.
  EXPECT_EQ(Gorgostomp::UnlockInfoText(time, 37, 0, 1),
            "Play game for <color=red>563/600</color> min Time");
  // A fractional requirement keeps its decimal (60.5 - 10 = 50.5), while the whole numbers above
  // print without one.
  time.requiredTime = 60.5f;
  EXPECT_EQ(Gorgostomp::UnlockInfoText(time, 10, 0, 1),
            "Play game for <color=red>50.5/60.5</color> min Time");
  EXPECT_EQ(Gorgostomp::UnlockInfoText(games, 0, 2, 1),
            "Play the game <color=red>3/5</color> times");
  // The text names the required level itself, not the levels still to go, although the current
  // level is 4.
  EXPECT_EQ(Gorgostomp::UnlockInfoText(level, 0, 0, 4),
            "Unlock after reaching level <color=red>5</color>");
  EXPECT_EQ(Gorgostomp::DisplayText("Play the game <color=red>3/5</color> times"),
            "Play the game 3/5 times");
  // A tag that is not closed swallows the rest of the string from its "<" on.
  EXPECT_EQ(Gorgostomp::DisplayText("broken <color=red"), "broken ");
}

// The market and a stand-in runner scene (where the menu's buttons lead).
void MarketContent() {
  // Cards and scenes must be registered before the market is loaded by name; the fixture hands
  // this function to Sim as its content.
  gs::content::RegisterMarketCards();
  eng::SceneManager::Register(gs::kMarketScene, gs::content::BuildMarketScene);
  eng::SceneManager::Register(gs::kRunnerScene,
                              [] { gs::content::BuildPlaceholderScene(gs::kRunnerScene); });
}

class MarketScene : public ::testing::Test {
 protected:
  Sim sim{SimOptions{.content = MarketContent}};

  // The ASSERTs here end only this helper, not the test that called it. The two frames let the
  // menu start before a test looks at it.
  void Open() {
    ASSERT_TRUE(sim.LoadScene(gs::kMarketScene));
    sim.Step(2);
    ASSERT_NE(Menu(), nullptr);
  }
  // Looked up by name on each call, so no pointer is carried over a relaunch or a scene change. It
  // is null once the market is gone.
  SwipeMenu* Menu() {
    eng::GameObject* go = sim.Find("Cards");
    return go ? go->GetComponent<SwipeMenu>() : nullptr;
  }
  HandCard* Card(int index) { return Menu()->Cards().at(index); }
  // Scrolls the carousel to card k as a let-go swipe would and lets it settle.
  void Centre(int k) {
    SwipeMenu* menu = Menu();
    // For six cards, card 1 gives 1 / 5 = 0.2. The bar and the menu's own scroll position are both
    // set to it, so the two agree when the frames run.
    const float pos = Gorgostomp::CardScrollPos(k, static_cast<int>(menu->Cards().size()));
    menu->scrollbar->SetValue(pos);
    menu->_scrollPos = pos;
    sim.Step(40);
  }
  eng::Button* Button(const char* name) {
    eng::GameObject* go = sim.Find(name);
    return go ? go->GetComponent<eng::Button>() : nullptr;
  }
  // A missing object counts as hidden, just like one that is inactive or sits under an inactive
  // parent.
  bool Shown(const char* name) {
    eng::GameObject* go = sim.Find(name);
    return go && go->activeInHierarchy();
  }
  std::string Price() {
    // The price is read from the button's first child, so that child has to keep its Text
    // component.
    return Button("btnBuy")->transform()->GetChild(0)->gameObject()->GetComponent<eng::Text>()->text;
  }
};

TEST_F(MarketScene, TheFirstVisitUnlocksOnlyTheFirstCardAndLaterVisitsKeepTheStoredStates) {
  Open();
  const std::vector<HandCard*> cards = Menu()->Cards();
  ASSERT_EQ(cards.size(), gs::content::MarketCardTemplates().size());
  // The component's status and the stored one are compared separately, as the screen and the
  // preferences must agree.
  for (size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i]->cardStatus, i == 0 ? 1 : 0) << "card " << i;
    EXPECT_EQ(progress::HandCardStatus(cards[i]->handId), i == 0 ? 1 : 0);
    EXPECT_FALSE(cards[i]->shineEffect->activeSelf()) << "the shine starts hidden";
  }
  // This stored mark tells a later visit that the first-visit states have been written, so they
  // are not written again.
  EXPECT_EQ(progress::HandCardSetup(), 1);
  EXPECT_EQ(Menu()->levelNoText->text, "Level - 1");
  EXPECT_EQ(Menu()->_selectedCard.get(), cards[0]);
  EXPECT_TRUE(Button("btnSelect")->IsInteractable()) << "the free first card can be chosen";

  // A later visit (a new launch) keeps what is stored, even a first card locked since.
  progress::SetHandCardStatus(cards[0]->handId, 0);
  // One card is changed in each direction: a repeated first-visit setup would unlock card 0 and
  // lock card 2 again.
  progress::SetHandCardStatus(cards[2]->handId, 1);
  sim.Relaunch();
  Open();
  EXPECT_EQ(Card(0)->cardStatus, 0);
  EXPECT_EQ(Card(2)->cardStatus, 1);
  EXPECT_EQ(Card(1)->cardStatus, 0);
}

TEST_F(MarketScene, ACashCardOneCoinShortShowsItsPriceAndCannotBeBoughtOrChosen) {
  progress::SetBalance(249);
  Open();
  Centre(1);  // hand 2, 250 coins
  ASSERT_EQ(Menu()->_selectedCard.get(), Card(1));
  ASSERT_EQ(Card(1)->requiredCash, 250);
  EXPECT_TRUE(Shown("btnBuy"));
  EXPECT_EQ(Price(), "+250");
  EXPECT_FALSE(Button("btnBuy")->IsInteractable());
  EXPECT_FALSE(Button("btnSelect")->IsInteractable());
  EXPECT_FALSE(Shown("UnlockInfoText"));
  // A tap on it anyway changes nothing.
  Menu()->BuyCard();
  // BuyCard was called directly, past the disabled button, so the unchanged balance and status
  // show that it checks the price itself.
  sim.Step();
  EXPECT_EQ(progress::Balance(), 249);
  EXPECT_EQ(progress::HandCardStatus(2), 0);
}

TEST_F(MarketScene, BuyingTakesThePriceUnlocksTheCardAndALaunchKeepsBoth) {
  const std::string tracePath = sim.dataDir() + "/market.jsonl";
  ASSERT_TRUE(eng::Trace::Open(tracePath));
  progress::SetBalance(250);  // exactly the price
  Open();
  Centre(1);
  ASSERT_TRUE(Button("btnBuy")->IsInteractable());
  ASSERT_TRUE(sim.ClickButton("btnBuy"));
  EXPECT_EQ(progress::Balance(), 0);
  EXPECT_EQ(Menu()->scoreText->text, "0") << "the new total shows at once";
  EXPECT_EQ(Card(1)->cardStatus, 1);
  sim.Step();
  EXPECT_FALSE(Shown("btnBuy")) << "the next frame hides the buy button";
  ASSERT_TRUE(sim.RunUntil([&] { return Button("btnSelect")->IsInteractable(); }, 0.5))
      << "the start button fades in and becomes interactive";
  // More frames with the card centred do not restart the fade or take coins again.
  sim.Step(30);
  EXPECT_TRUE(Button("btnSelect")->IsInteractable());
  EXPECT_EQ(progress::Balance(), 0);
  // The trace is closed before it is read back, so that the file is complete.
  eng::Trace::Close();

  const gs::testing::Trace trace = gs::testing::ReadTrace(tracePath);
  // Exactly one event over all the frames above means the purchase ran once. A field that is
  // absent would read as 0 and fail the checks below.
  const auto bought = trace.Game("card_bought");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].value("handId", 0), 2);
  EXPECT_EQ(bought[0].value("price", 0), 250);

  sim.Relaunch();
  EXPECT_EQ(progress::Balance(), 0);
  EXPECT_EQ(progress::HandCardStatus(2), 1);
}

TEST_F(MarketScene, TimeGameAndLevelCardsUnlockByThemselvesAndExplainWhatIsMissing) {
  struct Case {
    int card;  // index in the carousel
    int totalTime, opens, levelsDone;
    bool unlocked;
    std::string info;  // shown while locked
  };
  // Each pair of rows stands on both sides of a threshold: 600 - 599 leaves 1, 5 - 4 leaves 1, and
  // level 5 is reached with 4 levels done, because the level shown is the count plus one. Stored
  // card states outlast a relaunch, so a card's locked row must come before its unlocked one.
  const std::vector<Case> cases = {
      {2, 599, 0, 0, false, "Play game for 1/600 min Time"},
      {2, 600, 0, 0, true, ""},
      {3, 0, 4, 0, false, "Play the game 1/5 times"},
      {3, 0, 5, 0, true, ""},
      {4, 0, 0, 3, false, "Unlock after reaching level 5"},
      {4, 0, 0, 4, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("card " + std::to_string(c.card) + " time " + std::to_string(c.totalTime) +
                 " opens " + std::to_string(c.opens) + " levels " + std::to_string(c.levelsDone));
    sim.Relaunch();
    progress::SetTotalTime(c.totalTime);
    // Opens are counted up one call at a time, while the time and the level count are set
    // outright.
    for (int i = 0; i < c.opens; ++i) progress::CountGameOpen();
    progress::SetCurrentSceneText(c.levelsDone);
    Open();
    Centre(c.card);
    HandCard* card = Card(c.card);
    ASSERT_EQ(Menu()->_selectedCard.get(), card);
    EXPECT_EQ(card->cardStatus, c.unlocked ? 1 : 0);
    EXPECT_EQ(progress::HandCardStatus(card->handId), c.unlocked ? 1 : 0);
    EXPECT_FALSE(Shown("btnBuy"));
    EXPECT_EQ(Shown("UnlockInfoText"), !c.unlocked);
    if (!c.unlocked) {
      // The expected text has no colour tags: it is the plain form that DisplayText leaves.
      EXPECT_EQ(Menu()->unlockInfoText->text, c.info);
    }
    EXPECT_EQ(Button("btnSelect")->IsInteractable(), c.unlocked);
  }
}

TEST_F(MarketScene, TheStartButtonStoresTheChosenHandAndLeavesOnlyForAnUnlockedCard) {
  Open();
  Centre(1);  // locked
  // Called directly, since the button is disabled for a locked card; SelectHand has to refuse by
  // itself.
  Menu()->SelectHand();
  sim.Step(2);
  EXPECT_FALSE(progress::HasSelectedHandId());
  EXPECT_NE(sim.Find("Cards"), nullptr) << "still in the market";

  Centre(0);
  // The button has to become interactive again after the locked card before it can be clicked.
  ASSERT_TRUE(sim.RunUntil([&] { return Button("btnSelect")->IsInteractable(); }, 0.5));
  ASSERT_TRUE(sim.ClickButton("btnSelect"));
  // "Cards" disappears when the runner placeholder replaces the market.
  ASSERT_TRUE(sim.RunUntil([&] { return sim.Find("Cards") == nullptr; }, 1.0));
  // Hand ids start at 1, so carousel index 0 stores hand 1.
  EXPECT_EQ(progress::SelectedHandId(), 1);
}

TEST_F(MarketScene, ADragAcrossTheCardsMovesTheCarouselAndItSnapsToACard) {
  Open();
  const float w = static_cast<float>(eng::Screen::width);
  const float h = static_cast<float>(eng::Screen::height);
  // About one card's width to the left, from the middle of the cards.
  const float width = Menu()->cardSpacing * w / 720.0f;
  // The drag starts half a card right of the centre and ends 0.4 of a card left of it, 0.9 of a
  // card in all.
  const eng::Vector2 from{w * 0.5f + width * 0.5f, h * 0.55f};
  const eng::Vector2 to{from.x - width * 0.9f, from.y};
  sim.input().PressNow(from);
  sim.Step();
  // Ten moves with a frame after each, so the carousel sees a continuous drag and not one jump.
  for (int i = 1; i <= 10; ++i) {
    sim.input().MoveNow({from.x + (to.x - from.x) * static_cast<float>(i) / 10.0f, from.y});
    sim.Step();
  }
  sim.input().ReleaseNow(to);
  sim.Step(90);
  EXPECT_EQ(Menu()->_selectedCard.get(), Card(1));
  // Card 1 of six rests at 1 / 5 = 0.2; the centred card is at full scale and its neighbour at
  // 0.6.
  EXPECT_NEAR(Menu()->scrollbar->value(), 0.2f, 0.01f);
  EXPECT_NEAR(Card(1)->transform()->localScale().x, 1.0f, 0.01f);
  EXPECT_NEAR(Card(0)->transform()->localScale().x, 0.6f, 0.01f);
}

TEST_F(MarketScene, LettingGoOnABandBoundarySelectsNothingThatFrameThenSnapsToTheLowerCard) {
  Open();
  SwipeMenu* menu = Menu();
  menu->scrollbar->SetValue(0.1f);  // six cards: the boundary between the first two
  menu->_scrollPos = 0.1f;
  // Cleared first, so that a selection left from opening the market cannot pass for a result of
  // this call.
  menu->_selectedCard = nullptr;
  // Run by hand to look at a single pass, before the frames below let the carousel settle.
  menu->ScrollCards();
  EXPECT_EQ(menu->_selectedCard.get(), nullptr);
  sim.Step(60);
  EXPECT_EQ(menu->_selectedCard.get(), Card(0));
  EXPECT_NEAR(menu->scrollbar->value(), 0.0f, 0.01f);
}

}  // namespace
