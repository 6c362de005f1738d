/*
 * Lets the player page through the unlocked pairs on a row of preview models and stores the
 * choice. Start works out how many pairs are open and shows the selected one; the arrow handlers
 * then move the index, wrap it, and hand the old and new index to Slide for the animation.
 * LoadPlayer is the other half: given a pair's index, it shows that pair's two models.
 */
#include "game/swap/character_selection.h"

#include <algorithm>
#include <string>

#include "engine/tween/tween.h"
#include "game/core/progress.h"

namespace dino_swap {

namespace {

void ShowButton(const eng::Ref<eng::GameObject>& button, bool on) {
  if (button) button->SetActive(on);
}

eng::GameObject* At(const std::vector<eng::Ref<eng::GameObject>>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(i)].get();
}

}  // namespace

void CharacterSelection::Start() {
  m_UnlockNumber = gs::progress::NextPackIndex() + 1;
  if (!characters.empty()) {
    m_UnlockNumber = std::clamp(m_UnlockNumber, 1, static_cast<int>(characters.size()));
  }
  // Pulls a selection outside the unlocked range back in: 4 with three pairs unlocked becomes 2.
  selectedCharacter = std::clamp(selectedCharacter, 0, m_UnlockNumber - 1);
  if (m_UnlockNumber <= 1) {
    ShowButton(nextButton, false);
    ShowButton(previousButton, false);
  } else {
    ShowButton(nextButton, m_UnlockNumber != selectedCharacter + 1);
    ShowButton(previousButton, selectedCharacter != 0);
  }
  for (int i = 0; i < static_cast<int>(characters.size()); ++i) {
    if (eng::GameObject* c = At(characters, i)) c->SetActive(i == selectedCharacter);
  }
}

void CharacterSelection::Slide(int from, int to, float outX, float inTime) {
  if (eng::GameObject* old = At(characters, from)) {
    eng::Ref<eng::GameObject> ref(old);
    eng::DOKill(old->transform());
    eng::DOLocalMoveX(old->transform(), outX, 0.2f).OnComplete([ref] {
      if (ref) ref->SetActive(false);
    });
  }
  if (eng::GameObject* next = At(characters, to)) {
    // A preview picked again while it is still sliding out has a callback waiting that would hide
    // it; killing its tween first keeps it visible.
    eng::DOKill(next->transform());
    next->SetActive(true);
    eng::Vector3 at = next->transform()->localPosition();
    // The new preview enters from the side opposite to the old one's exit.
    at.x = -outX;
    next->transform()->SetLocalPosition(at);
    eng::DOLocalMoveX(next->transform(), 0.0f, inTime);
  }
}

void CharacterSelection::NextCharacter() {
  if (m_UnlockNumber <= 1) return;
  ShowButton(previousButton, true);
  // Tests the index before the step: with three pairs unlocked, moving from 1 to 2 reaches the
  // last one, so the next arrow goes.
  if (m_UnlockNumber == selectedCharacter + 2) ShowButton(nextButton, false);
  const int from = selectedCharacter;
  selectedCharacter = (selectedCharacter + 1) % m_UnlockNumber;
  if (selectedCharacter == 0) {
    ShowButton(previousButton, false);
    ShowButton(nextButton, true);
  }
  Slide(from, selectedCharacter, 2.0f, 0.45f);
}

void CharacterSelection::PreviousCharacter() {
  if (m_UnlockNumber <= 1) return;
  if (selectedCharacter == 1) {
    ShowButton(previousButton, false);
    ShowButton(nextButton, true);
  }
  const int from = selectedCharacter;
  selectedCharacter = selectedCharacter - 1 < 0 ? m_UnlockNumber - 1 : selectedCharacter - 1;
  if (selectedCharacter == m_UnlockNumber - 1) ShowButton(nextButton, false);
  if (selectedCharacter != 0) ShowButton(previousButton, true);
  Slide(from, selectedCharacter, -2.0f, 0.2f);
}

void CharacterSelection::StartGame() { gs::progress::SetSelectedCharacter(selectedCharacter); }

void LoadPlayer::Show(int pair) {
  // A pair needs both models, so the shorter list sets the range: with four Dinos and three
  // Dragons, index 3 falls back to pair 0.
  const int count = static_cast<int>(std::min(Dinos.size(), Dragons.size()));
  if (pair < 0 || pair >= count) {
    eng::Log::Warn("LoadPlayer: no pair " + std::to_string(pair) + "; showing pair 0");
    pair = 0;
  }
  for (int i = 0; i < static_cast<int>(Dinos.size()); ++i) {
    if (Dinos[static_cast<size_t>(i)]) Dinos[static_cast<size_t>(i)]->SetActive(i == pair);
  }
  for (int i = 0; i < static_cast<int>(Dragons.size()); ++i) {
    if (Dragons[static_cast<size_t>(i)]) Dragons[static_cast<size_t>(i)]->SetActive(i == pair);
  }
}

}  // namespace dino_swap
