/*
 * Runs a card carousel around one shared position, the scroll bar's value: SwipeArea moves the bar
 * during a drag, and ScrollCards reads it, pulls it to a card once released, and scales and places
 * the cards. The centred card becomes _selectedCard, and its requirement check updates the lock
 * state and the buttons in the same pass. BuyCard and SelectHand then act on _selectedCard. The
 * status stored in gs::progress decides whether a card is unlocked, so a check that changes it has
 * to run before one that reads it.
 */
#include "game/runner/market/swipe_menu.h"

#include <cmath>
#include <sstream>

#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/core/progress.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

namespace {

// Fraction of the remaining gap closed on each ScrollCards call, for the bar and the scales alike;
// after 22 calls about a tenth of the gap is left.
constexpr float kFollow = 0.1f;
constexpr float kShrunk = 0.6f;
constexpr float kFadeSeconds = 0.01f;

// Half the distance between neighbouring cards, so the bands meet without overlapping: 4 cards sit
// 1/3 apart and each band reaches 1/6 to either side. A single card has no neighbour, and n - 1
// would be 0.
float HalfBand(int n) { return n > 1 ? 0.5f / static_cast<float>(n - 1) : 0.5f; }

// Numbers as a C# float prints them: whole values without a decimal point.
std::string Number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The image's fade carries done; with no image, done runs before SetAlpha returns, so callers must
// have their state ready by then.
void SetAlpha(eng::Button* button, float alpha, float seconds, std::function<void()> done) {
  eng::Image* image = button->gameObject()->GetComponent<eng::Image>();
  eng::Text* text = nullptr;
  if (button->transform()->childCount() > 0) {
    text = button->transform()->GetChild(0)->gameObject()->GetComponent<eng::Text>();
  }
  if (text) eng::DOFade(text, alpha, seconds);
  if (image) {
    eng::DOFade(image, alpha, seconds).OnComplete([done] {
      if (done) done();
    });
  } else if (done) {
    done();
  }
}

}  // namespace

float CardScrollPos(int k, int cardCount) {
  return cardCount > 1 ? static_cast<float>(k) / static_cast<float>(cardCount - 1) : 0.0f;
}

int CardAtScroll(float scrollPos, int cardCount) {
  const float h = HalfBand(cardCount);
  for (int k = 0; k < cardCount; ++k) {
    const float p = CardScrollPos(k, cardCount);
    if (p - h < scrollPos && scrollPos < p + h) return k;
  }
  return -1;
}

std::string UnlockInfoText(const HandCard& card, int totalTime, int gameOpenCount,
                           int currentLevel) {
  (void)currentLevel;
  // Time and GamePlay show what is left, not what is done: 30 required with 12 played reads 18/30.
  switch (card.requirementType) {
    case ERequirementType::Time:
      return "Play game for <color=red>" + Number(card.requiredTime - totalTime) + "/" +
             Number(card.requiredTime) + "</color> min Time";
    case ERequirementType::GamePlay:
      return "Play the game <color=red>" + std::to_string(card.requiredMatches - gameOpenCount) +
             "/" + std::to_string(card.requiredMatches) + "</color> times";
    case ERequirementType::Level:
      return "Unlock after reaching level <color=red>" + std::to_string(card.requiredLevelNo) +
             "</color>";
    case ERequirementType::Cash:
      break;
  }
  return "";
}

std::string DisplayText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 7, "<color=") == 0 || text.compare(i, 8, "</color>") == 0) {
      // Skips to just past the closing bracket; a tag that never closes swallows the rest of the
      // text. Any other '<' is copied as it stands.
      const size_t end = text.find('>', i);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void SwipeArea::OnPointerDown(eng::Vector2 screenPos) {
  // OnDrag works from this fixed start instead of adding up steps, so dragging back to the start
  // point restores the bar's first value.
  start_ = screenPos;
  startValue_ = scrollbar ? scrollbar->value() : 0.0f;
}

void SwipeArea::OnDrag(eng::Vector2 screenPos) {
  eng::Scrollbar* bar = scrollbar.get();
  // With fewer than two cards the range would be 0 and could not be divided by. As an example, 4
  // cards at spacing 330 on a 720 wide screen give 990 pixels, and dragging 330 to the left adds
  // 1/3, which is one card.
  if (!bar || cardCount < 2) return;
  const float pixelsPerUnit = static_cast<float>(eng::Screen::width) / 720.0f;
  const float range = static_cast<float>(cardCount - 1) * cardSpacing * pixelsPerUnit;
  bar->SetValue(startValue_ - (screenPos.x - start_.x) / range);
}

void SwipeMenu::Start() {
  _currentLevel = gs::progress::CurrentSceneText() + 1;
  if (eng::Text* t = levelNoText.get()) t->text = "Level - " + std::to_string(_currentLevel);
  const bool firstVisit = gs::progress::HandCardSetup() == 0;
  int index = 0;
  eng::BuildTree([&] {
    for (const std::string& name : handCards) {
      eng::Template tmpl = eng::Templates::Find(name);
      if (!tmpl) {
        eng::Log::Warn("SwipeMenu: no card template '" + name + "'; skipped");
        continue;
      }
      eng::GameObject* go = eng::Instantiate(tmpl, transform(), false);
      if (!go) continue;
      HandCard* card = go->GetComponent<HandCard>();
      if (!card) {
        eng::Log::Warn("SwipeMenu: template '" + name + "' has no HandCard; skipped");
        go->transform()->SetParent(nullptr);
        eng::Object::Destroy(go);
        continue;
      }
      // index counts only the cards that were spawned, so a skipped first template passes the
      // unlocked start to the next one. The status is read back after the write, which keeps
      // cardStatus equal to the store.
      if (firstVisit) gs::progress::SetHandCardStatus(card->handId, index == 0 ? 1 : 0);
      card->cardStatus = gs::progress::HandCardStatus(card->handId);
      ++index;
    }
  });
  gs::progress::SetHandCardSetup(1);
  if (eng::Text* t = scoreText.get()) t->text = std::to_string(StorageManager::GetTotalCoin());
  if (eng::Scrollbar* bar = scrollbar.get()) {
    const int n = static_cast<int>(Cards().size());
    bar->SetSize(n > 0 ? 1.0f / static_cast<float>(n) : 1.0f);
    bar->SetValueWithoutNotify(0.0f);
  }
  ScrollCards();
}

void SwipeMenu::Update() { ScrollCards(); }

std::vector<HandCard*> SwipeMenu::Cards() const {
  std::vector<HandCard*> cards;
  for (int i = 0; i < transform()->childCount(); ++i) {
    eng::GameObject* go = transform()->GetChild(i)->gameObject();
    if (HandCard* card = go->GetComponent<HandCard>()) cards.push_back(card);
  }
  return cards;
}

bool SwipeMenu::ScreenPressed() {
  return eng::Input::GetMouseButton(0) || eng::Input::touchCount() > 0;
}

void SwipeMenu::ScrollCards() {
  const std::vector<HandCard*> cards = Cards();
  const int n = static_cast<int>(cards.size());
  if (n == 0) return;
  _pos.resize(n);
  for (int k = 0; k < n; ++k) _pos[k] = CardScrollPos(k, n);
  eng::Scrollbar* bar = scrollbar.get();
  const bool pressed = ScreenPressed();
  if (bar && pressed) {
    _scrollPos = bar->value();
  } else if (bar) {
    // Released at 0.4 with 4 cards, card 1 (band 1/6 to 1/2) is the target and the bar goes from
    // 0.4 to about 0.393. Each step moves towards the band's centre, so the target stays the same
    // while the bar settles.
    int target = CardAtScroll(_scrollPos, n);
    if (target < 0) {  // on a boundary: the nearest card, the lower on a tie
      target = 0;
      for (int k = 1; k < n; ++k) {
        if (std::fabs(_pos[k] - _scrollPos) < std::fabs(_pos[target] - _scrollPos)) target = k;
      }
    }
    bar->SetValue(bar->value() + (_pos[target] - bar->value()) * kFollow);
  }

  // On a boundary this is -1: all cards shrink in this pass and _selectedCard keeps the last
  // centred card.
  const int selected = CardAtScroll(_scrollPos, n);
  for (int k = 0; k < n; ++k) {
    HandCard* card = cards[k];
    eng::Transform* t = card->transform();
    const eng::Vector3 s = t->localScale();
    if (k == selected) {
      t->SetLocalScale(s + (eng::Vector3::one() - s) * kFollow);
      _selectedCard = card;
      // Requested on every pass while the card is centred; the card's own mark lets only the first
      // request through until PlayIdleAnimation clears it.
      if (card->cardType == ECardType::Model) card->PlayRandomAnimation();
      CheckCardRequirementStatus(card);
    } else {
      t->SetLocalScale(s + (eng::Vector3::one() * kShrunk - s) * kFollow);
      if (card->cardType == ECardType::Model) card->PlayIdleAnimation();
    }
    const float barValue = bar ? bar->value() : _scrollPos;
    if (eng::RectTransform* rt = eng::RectTransform::Of(card->gameObject())) {
      // The card whose position equals the bar value lands at x = 0; with 4 cards and the bar at
      // 1/3, card 2 lands at 1/3 * 3 * 330 = 330.
      rt->anchoredPosition = {(_pos[k] - barValue) * static_cast<float>(n - 1) * cardSpacing,
                              rt->anchoredPosition.y};
    }
  }
  if (bar && !pressed) _scrollPos = bar->value();
}

// Writes also when the stored value and cardStatus disagree, even if the lock state itself is
// unchanged. A card can be locked again here when its requirement no longer holds; the event goes
// out only on the way from locked to unlocked.
void SwipeMenu::SetUnlocked(HandCard* card, bool unlocked) {
  const bool was = card->cardStatus != 0;
  // Stored only when it changes: the check runs every frame while the card is centred.
  if (was == unlocked && gs::progress::HandCardStatus(card->handId) == card->cardStatus) return;
  if (unlocked) {
    card->EnableCard();
  } else {
    card->DisableCard();
  }
  if (unlocked && !was) {
    eng::GameEvent("card_unlocked")
        .Int("handId", card->handId)
        .Str("by", RequirementName(card->requirementType))
        .Emit();
  }
}

void SwipeMenu::CheckCardRequirementStatus(HandCard* card) {
  if (!card) return;
  if (card->requirementType == ERequirementType::Cash) {
    if (eng::Text* info = unlockInfoText.get()) info->gameObject()->SetActive(false);
    CheckActionButtonRequirement(card);
    return;
  }
  if (eng::Button* buy = actionButton.get()) buy->gameObject()->SetActive(false);
  const int totalTime = gs::progress::TotalTime();
  const int opens = gs::progress::GameOpenCount();
  // SetUnlocked must come before CheckUnlockTextRequirement, which reads the stored status. The
  // limits are inclusive: with requiredMatches 5, an open count of 5 unlocks.
  switch (card->requirementType) {
    case ERequirementType::Time:
      SetUnlocked(card, card->requiredTime <= static_cast<float>(totalTime));
      break;
    case ERequirementType::GamePlay:
      SetUnlocked(card, opens >= card->requiredMatches);
      break;
    case ERequirementType::Level:
      SetUnlocked(card, _currentLevel >= card->requiredLevelNo);
      break;
    case ERequirementType::Cash:
      break;
  }
  CheckUnlockTextRequirement(card, UnlockInfoText(*card, totalTime, opens, _currentLevel));
}

void SwipeMenu::CheckActionButtonRequirement(HandCard* card) {
  eng::Button* buy = actionButton.get();
  eng::Button* start = startButton.get();
  if (gs::progress::HandCardStatus(card->handId) != 0) {
    if (buy) buy->gameObject()->SetActive(false);
    if (start) EnableButton(start);
    return;
  }
  if (buy) {
    if (buy->transform()->childCount() > 0) {
      if (eng::Text* price = buy->transform()->GetChild(0)->gameObject()->GetComponent<eng::Text>()) {
        price->text = "+" + std::to_string(card->requiredCash);
      }
    }
    buy->gameObject()->SetActive(true);
  }
  if (start) DisableButton(start);
  if (buy) {
    // An exact balance is enough: 500 coins cover a price of 500.
    if (StorageManager::GetTotalCoin() >= card->requiredCash) {
      EnableButton(buy);
    } else {
      DisableButton(buy);
    }
  }
}

void SwipeMenu::CheckUnlockTextRequirement(HandCard* card, const std::string& text) {
  eng::Text* info = unlockInfoText.get();
  eng::Button* start = startButton.get();
  if (gs::progress::HandCardStatus(card->handId) != 0) {
    if (info) info->gameObject()->SetActive(false);
    if (start) EnableButton(start);
    return;
  }
  // Keeps the tagged text while the label gets the stripped one. An unlocked card has returned
  // above, which leaves the last text in place.
  unlockInfo = text;
  if (info) {
    info->text = DisplayText(text);
    info->gameObject()->SetActive(true);
  }
  if (start) DisableButton(start);
}

SwipeMenu::ButtonState& SwipeMenu::StateOf(eng::Button* button) {
  if (button == startButton.get()) return startState_;
  if (button == actionButton.get()) return actionState_;
  otherState_ = ButtonState::Unknown;  // a button the menu does not track: always acts
  return otherState_;
}

void SwipeMenu::DisableButton(eng::Button* button) {
  if (!button) return;
  ButtonState& state = StateOf(button);
  if (state == ButtonState::Disabled) return;
  state = ButtonState::Disabled;
  // Set before the fade, the reverse of EnableButton, so the button is off while it is still
  // dimming.
  button->interactable = false;
  SetAlpha(button, buttonDisabledAlpha, kFadeSeconds, nullptr);
}

void SwipeMenu::EnableButton(eng::Button* button) {
  if (!button) return;
  ButtonState& state = StateOf(button);
  if (state == ButtonState::Enabled || state == ButtonState::Enabling) return;
  // Set before SetAlpha, because a button without an image runs the callback at once and the
  // callback acts only on Enabling.
  state = ButtonState::Enabling;
  // The callback can run after the menu or the button is gone, so it holds Refs and checks both.
  eng::Ref<eng::Button> ref = button;
  eng::Ref<SwipeMenu> self = this;
  SetAlpha(button, 1.0f, kFadeSeconds, [ref, self] {
    SwipeMenu* menu = self.get();
    eng::Button* b = ref.get();
    if (!menu || !b) return;
    ButtonState& s = menu->StateOf(b);
    if (s != ButtonState::Enabling) return;  // disabled again meanwhile
    s = ButtonState::Enabled;
    b->interactable = true;
  });
}

void SwipeMenu::BuyCard() {
  HandCard* card = _selectedCard.get();
  if (!card || card->requirementType != ERequirementType::Cash) {
    eng::Log::Warn("SwipeMenu: buy pressed without a cash card in the centre; nothing bought");
    return;
  }
  const int balance = StorageManager::GetTotalCoin();
  // Tested here rather than relying on the button's state, and before any write, so a refusal
  // changes nothing. A negative price would add coins to the balance.
  if (gs::progress::HandCardStatus(card->handId) != 0 || balance < card->requiredCash ||
      card->requiredCash < 0) {
    eng::Log::Warn("SwipeMenu: hand " + std::to_string(card->handId) +
                   " is owned or costs more than the balance; nothing bought");
    return;
  }
  const int left = balance - card->requiredCash;
  // The balance and the card in the same frame: one prefs commit holds both or neither.
  StorageManager::SaveTotalCoin(left, "card");
  card->EnableCard();
  if (eng::Text* t = scoreText.get()) t->text = std::to_string(left);
  eng::GameEvent("card_bought")
      .Int("handId", card->handId)
      .Str("by", "cash")
      .Int("price", card->requiredCash)
      .Int("balance", left)
      .Emit();
}

void SwipeMenu::SelectHand() {
  HandCard* card = _selectedCard.get();
  if (!card || gs::progress::HandCardStatus(card->handId) == 0) {
    eng::Log::Warn("SwipeMenu: start pressed without an unlocked hand in the centre");
    return;
  }
  gs::progress::SetSelectedHandId(card->handId);
  eng::GameEvent("hand_selected").Int("handId", card->handId).Emit();
  // returnScene is static and outlives this menu; clearing it keeps a later visit from going back
  // to an old scene.
  returnScene = nullptr;
  eng::SceneManager::LoadScene(gs::kRunnerScene);
}

void SwipeMenu::Back() {
  const char* to = returnScene ? returnScene : gs::kRunnerScene;
  returnScene = nullptr;
  eng::SceneManager::LoadScene(to);
}

}  // namespace Gorgostomp
