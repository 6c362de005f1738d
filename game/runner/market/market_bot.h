// game/runner/market: the bot's way through the hand-card market (MarketSkill).
//
// Contract
// - Owns the screen while the market is up (the canvas "MarketCanvas"), and on the runner's
//   start screen once per launch, after two levels were won in that launch, to open the
//   market with its button "btnMarket".
// - In the market, after a look, it swipes from card to card (one card's width per swipe,
//   waiting for the carousel to settle). On a card whose buy button is interactable it buys
//   it and then chooses it with "btnSelect". Past the last card it taps "btnBack".
// - Only touches; it reads the menu's state to know where the carousel is.
#pragma once

#include "game/core/bot.h"

namespace Gorgostomp {

inline constexpr const char* kMarketButton = "btnMarket";

class MarketSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "market"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  enum class Phase { Look, Swipe, Settle, Bought, Leaving };
  bool InMarket() const;
  bool OnStartScreenWantingAVisit();

  static constexpr int kLevelsBeforeVisit = 2;
  bool visited_ = false;  // this launch
  int firstCount_ = -1;   // the level count at the first start screen of this launch
  Phase phase_ = Phase::Look;
  double since_ = -1.0;
  int target_ = 0;
  int swipeFrame_ = 0;
  mutable gs::bot::NamedObject marketCanvas_{"MarketCanvas"};
};

}  // namespace Gorgostomp
