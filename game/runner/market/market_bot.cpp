/*
 * Plays the market as a small state machine, one step for each Play call. Look leads to Settle,
 * which compares the centred card with target_ and goes on to Swipe, Bought or Leaving; Swipe
 * leads back to Settle. since_ holds the time that the current wait is counted from, and Leave
 * puts the machine back at Look.
 */
#include "game/runner/market/market_bot.h"

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/core/progress.h"
#include "game/runner/market/swipe_menu.h"

namespace Gorgostomp {

namespace {

constexpr int kSwipeFrames = 12;

eng::Button* FindButton(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  return ui ? ui->FindButton(name) : nullptr;
}

SwipeMenu* Menu() {
  eng::GameObject* go = eng::GameObject::Find("Cards");
  return go ? go->GetComponent<SwipeMenu>() : nullptr;
}

int IndexOf(SwipeMenu* menu, HandCard* card) {
  const std::vector<HandCard*> cards = menu->Cards();
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i] == card) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool MarketSkill::InMarket() const {
  eng::GameObject* canvas = marketCanvas_.Get();
  return canvas && canvas->activeInHierarchy();
}

// The first call that finds the button usable records the level count as the base, so the test is
// relative to this launch: a base of 5 asks for a visit at 5 + 2 = 7. A missing or disabled button
// returns before the base is taken.
bool MarketSkill::OnStartScreenWantingAVisit() {
  if (visited_) return false;
  eng::Button* button = FindButton(kMarketButton);
  if (!button || !button->IsInteractable()) return false;
  const int count = gs::progress::CurrentSceneText();
  if (firstCount_ < 0) firstCount_ = count;
  return count >= firstCount_ + kLevelsBeforeVisit;
}

bool MarketSkill::OwnsScreen() { return InMarket() || OnStartScreenWantingAVisit(); }

// swipeFrame_ needs no reset here because each switch to Swipe zeroes it. visited_ and firstCount_
// are kept, so the bot does not ask for a second visit.
void MarketSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  phase_ = Phase::Look;
  since_ = -1.0;
  target_ = 0;
}

void MarketSkill::Play(gs::bot::Turn& turn) {
  // A negative since_ marks a fresh start, so the first wait begins at this turn's time.
  if (since_ < 0.0) since_ = turn.time;
  if (!InMarket()) {
    turn.hand.Release();
    if (gs::bot::Looked(since_, turn.time, turn.skill, 0.8) &&
        turn.hand.TapButton(FindButton(kMarketButton))) {
      visited_ = true;
    }
    return;
  }
  visited_ = true;
  SwipeMenu* menu = Menu();
  if (!menu) return;
  const int count = static_cast<int>(menu->Cards().size());
  const eng::Vector2 screen = gs::bot::ScreenSize();
  switch (phase_) {
    case Phase::Look:
      turn.hand.Release();
      if (gs::bot::Looked(since_, turn.time, turn.skill, 1.0)) {
        phase_ = Phase::Settle;
        since_ = turn.time;
      }
      return;
    case Phase::Swipe: {
      // One card's width from right to left, over a few frames.
      const float width = menu->cardSpacing * screen.x / 720.0f;
      const eng::Vector2 from{screen.x * 0.5f + width * 0.5f, screen.y * 0.55f};
      const float f = static_cast<float>(swipeFrame_) / kSwipeFrames;
      // On a 720 wide screen with cardSpacing 330 the finger goes down at x = 360 + 165 = 525, is
      // at 360 on frame 6 and at 195 on frame 12, and lifts on frame 13.
      if (swipeFrame_ == 0) {
        turn.hand.Press(from);
      } else if (swipeFrame_ <= kSwipeFrames) {
        turn.hand.Move({from.x - width * f, from.y});
      } else {
        turn.hand.Release();
        phase_ = Phase::Settle;
        since_ = turn.time;
      }
      ++swipeFrame_;
      return;
    }
    case Phase::Settle: {
      turn.hand.Release();
      if (!gs::bot::Looked(since_, turn.time, turn.skill, 0.8)) return;
      // IndexOf gives -1 while no card has been selected, which counts as short of the target and
      // swipes. With no cards at all, target_ 0 >= count 0 leaves.
      if (IndexOf(menu, menu->_selectedCard.get()) != target_) {
        // The swipe fell short or overshot: swipe again towards the target.
        if (IndexOf(menu, menu->_selectedCard.get()) > target_ || target_ >= count) {
          phase_ = Phase::Leaving;
        } else {
          phase_ = Phase::Swipe;
          swipeFrame_ = 0;
        }
        return;
      }
      eng::Button* buy = FindButton("btnBuy");
      if (buy && buy->IsInteractable() && turn.hand.TapButton(buy)) {
        phase_ = Phase::Bought;
        since_ = turn.time;
        return;
      }
      if (++target_ >= count) {
        phase_ = Phase::Leaving;
      } else {
        phase_ = Phase::Swipe;
        swipeFrame_ = 0;
      }
      return;
    }
    case Phase::Bought: {
      turn.hand.Release();
      if (!gs::bot::Looked(since_, turn.time, turn.skill, 0.5)) return;
      eng::Button* select = FindButton("btnSelect");
      if (select && select->IsInteractable()) {
        turn.hand.TapButton(select);
        // The next wait counts from one second ahead, which spaces out repeated taps on the
        // button.
        since_ = turn.time + 1.0;
      }
      return;
    }
    case Phase::Leaving:
      turn.hand.Release();
      if (gs::bot::Looked(since_, turn.time, turn.skill, 0.5) &&
          turn.hand.TapButton(FindButton("btnBack"))) {
        since_ = turn.time + 1.0;
      }
      return;
  }
}

}  // namespace Gorgostomp
