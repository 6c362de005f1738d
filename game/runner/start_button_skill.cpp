/*
 * Makes the bot press one chosen start-screen button on some of its visits. OwnsScreen counts the
 * scene and decides whether this visit qualifies, Play waits for a look and taps, and Leave resets
 * the look but keeps the decision.
 */
#include "game/runner/start_button_skill.h"

#include "game/runner/game_manager.h"
#include "game/runner/runner_bot.h"

namespace Gorgostomp {

eng::Button* StartScreenButtonSkill::Button() const {
  UiManager* ui = UiManager::InScene();
  eng::Button* b = ui ? (ui->*button_).get() : nullptr;
  return b && b->gameObject()->activeInHierarchy() && b->interactable ? b : nullptr;
}

bool StartScreenButtonSkill::OwnsScreen() {
  if (every_ <= 0) return false;
  GameManager* gm = GameManager::Instance.get();
  if (!gm || gm->StartGame) return false;
  if (counted_.get() != gm) {
    // A new runner scene: one more start screen met.
    counted_ = gm;
    // The count rises before the test: with every_ = 3, the third, sixth and ninth scenes are
    // chosen.
    chosen_ = ++seen_ % every_ == 0;
    seenAt_ = -1.0;
  }
  return chosen_ && Button() && RunnerBotView::Now().startShown;
}

void StartScreenButtonSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
}

void StartScreenButtonSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.8)) return;
  // Cleared only when the tap succeeds, so a failed one is tried again on a later turn.
  if (turn.hand.TapButton(Button())) chosen_ = false;
}

}  // namespace Gorgostomp
