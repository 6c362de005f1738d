// game/runner/market: Gorgostomp::SwipeMenu, the carousel of hand cards in the "Market" scene.
//
// Contract
// - Start: _currentLevel = "current_scene_text" + 1, levelNoText = "Level - <n>". Each template
//   named in handCards is spawned as a child of the menu, in order (an unknown template or one
//   without a HandCard is logged and skipped). On the first visit ("HandCardSetup" 0) the first
//   card is stored unlocked and every other locked; then each card's cardStatus = its stored
//   value, and "HandCardSetup" = 1. scoreText shows the coin balance.
// - Every frame (ScrollCards), with n cards: the card k sits at _pos[k] = k / (n - 1) of the
//   scroll range, its band the open interval _pos[k] -+ h, h = 1 / (2 (n - 1)) (one card: 0 and
//   h = 0.5). While the screen is pressed _scrollPos follows the scroll bar; released, the bar
//   moves 10 % of the way to the card whose band holds _scrollPos, or, when none does (a value
//   on a boundary), to the nearest card (the lower on a tie); _scrollPos then follows the bar.
//   The card whose band holds _scrollPos grows 10 % of the way to scale 1, becomes
//   _selectedCard, plays its gesture (Model) and has its requirement checked; every other card
//   shrinks 10 % of the way to 0.6 and idles. A value on a boundary selects no card that frame.
//   Cards are laid out side by side: card k at x = (_pos[k] - bar value) (n - 1) cardSpacing.
// - Requirement check: Cash hides the info text and runs CheckActionButtonRequirement; the
//   others hide the buy button, store their state from "TotalTime" (Time), "GameOpenCount"
//   (GamePlay) or _currentLevel (Level), and run CheckUnlockTextRequirement with the info text
//   (UnlockInfoText); the state is stored when it changes. A card that goes from locked to
//   unlocked emits the game event "card_unlocked" {handId, by}.
// - CheckActionButtonRequirement: unlocked -> buy button hidden, start enabled; locked -> the
//   buy button shows "+<price>", start disabled, buy enabled only when the balance covers the
//   price. CheckUnlockTextRequirement: unlocked -> info hidden, start enabled; locked -> info
//   shown, start disabled. The label shows the text without its colour tags (DisplayText).
// - DisableButton: not interactable at once, its image and its first child's text fade to
//   buttonDisabledAlpha in 0.01 s. EnableButton: both fade to 1 in 0.01 s, then interactable.
//   Asking for the state a button is already in or going to does nothing, so the per-frame
//   checks never restart a fade.
// - BuyCard: for a locked Cash card whose price the balance covers, balance -= price and the
//   card is unlocked in the same frame (one prefs commit), scoreText shows the new balance, and
//   the game event "card_bought" {handId, by "cash", price} is emitted. Otherwise it logs and
//   changes nothing. SelectHand: for an unlocked selected card stores "SelectedHandId" (game
//   event "hand_selected" {handId}) and returns to the runner scene; else logs. Back returns
//   to returnScene when a mode that opened the market set it (the swap runner's score screen
//   sets "Swap Dino"), otherwise to the runner scene; either way returnScene is cleared.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/runner/market/hand_card.h"

namespace Gorgostomp {

// The band rule: the index of the card whose open band holds scrollPos, or -1.
int CardAtScroll(float scrollPos, int cardCount);
// The scroll position of card k of n (0 for the first, 1 for the last; 0 for a single card).
float CardScrollPos(int k, int cardCount);
// The info text of a locked card (the shipped wording, with its colour tags).
std::string UnlockInfoText(const HandCard& card, int totalTime, int gameOpenCount,
                           int currentLevel);
// The text without "<color=...>" and "</color>" tags (the labels draw plain text).
std::string DisplayText(const std::string& text);

// The carousel's drag surface: a horizontal drag moves the scroll bar, one card's width of
// drag (cardSpacing canvas units) per card. Needs a raycast-target graphic on its object.
class SwipeArea : public eng::Selectable {
 public:
  eng::Ref<eng::Scrollbar> scrollbar;
  float cardSpacing = 330.0f;
  int cardCount = 1;

  void OnPointerDown(eng::Vector2 screenPos) override;
  void OnDrag(eng::Vector2 screenPos) override;

 private:
  eng::Vector2 start_;
  float startValue_ = 0.0f;
};

class SwipeMenu : public eng::MonoBehaviour {
 public:
  std::vector<std::string> handCards;  // card template names
  eng::Ref<eng::Scrollbar> scrollbar;
  eng::Ref<eng::Text> levelNoText;
  eng::Ref<eng::Button> startButton;
  eng::Ref<eng::Button> actionButton;  // the buy button; its first child is its price text
  float buttonDisabledAlpha = 0.5f;
  eng::Ref<eng::Text> unlockInfoText;
  eng::Ref<eng::Text> scoreText;
  float cardSpacing = 330.0f;

  float _scrollPos = 0.0f;
  std::vector<float> _pos;
  eng::Ref<HandCard> _selectedCard;
  int _currentLevel = 0;
  // The info text last set (with its tags), for tests and the trace.
  std::string unlockInfo;

  void Start() override;
  void Update() override;

  void ScrollCards();
  void BuyCard();
  void SelectHand();
  void Back();
  // Where Back leads (null: the runner scene); set by whoever opens the market.
  static inline const char* returnScene = nullptr;
  void DisableButton(eng::Button* button);
  void EnableButton(eng::Button* button);
  void CheckCardRequirementStatus(HandCard* card);
  void CheckActionButtonRequirement(HandCard* card);
  void CheckUnlockTextRequirement(HandCard* card, const std::string& text);

  // The cards in order (the menu's children with a HandCard).
  std::vector<HandCard*> Cards() const;

 private:
  enum class ButtonState { Unknown, Enabled, Enabling, Disabled };
  ButtonState& StateOf(eng::Button* button);
  void SetUnlocked(HandCard* card, bool unlocked);
  static bool ScreenPressed();

  ButtonState startState_ = ButtonState::Unknown;
  ButtonState actionState_ = ButtonState::Unknown;
  ButtonState otherState_ = ButtonState::Unknown;
};

}  // namespace Gorgostomp
