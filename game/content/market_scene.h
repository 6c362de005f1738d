// game/content: the "Market" scene, the hand-card carousel (SwipeMenu).
//
// Contract
// - RegisterMarketCards(): the card templates named by MarketCardTemplates(), one per hand:
//   each a HandCard with the children Shine (first, hidden by the card), Hand (second; an
//   Animator with the gesture clips on Model cards), Name, Requirement and LockBadge.
// - BuildMarketScene(): a camera and the canvas "MarketCanvas": backdrop, title, "LevelNoText",
//   the coin chip ("ScoreText"), the carousel "Cards" (the SwipeMenu) over its drag surface
//   "SwipeArea", the scroll bar "MarketScrollbar", "UnlockInfoText", the buy button "btnBuy"
//   (its first child the price), the start button "btnSelect" and the back button "btnBack".
// - The cards: hand 1 (cash 0, unlocked on the first visit), hand 2 (cash 250), hand 3 (time
//   600 s), hand 4 (5 games opened), hand 5 (level 5), hand 6 (cash 1000).
#pragma once

#include <string>
#include <vector>

namespace gs::content {

inline constexpr const char* kMarketCanvas = "MarketCanvas";

const std::vector<std::string>& MarketCardTemplates();
void RegisterMarketCards();
void BuildMarketScene();

}  // namespace gs::content
