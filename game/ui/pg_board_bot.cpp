/*
 * Plays the progress board for the autoplay bot without storing a phase: each Play call reads the
 * board's live state afresh and makes at most one tap. OwnsScreen claims the screen, Play acts on
 * it, and Leave clears the look timer so the next visit begins with a fresh look. Two clocks pace
 * the taps: seenAt_ marks when the screen was first seen, nextTapAt_ when another tap is allowed.
 */
#include "game/ui/pg_board_bot.h"

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/ui/pg_board.h"

namespace Gorgostomp {

namespace {

constexpr int kVideosPerOpening = 1;

PGBoard* OpenBoard() {
  PGBoard* board = PGBoard::Instance.get();
  return board && board->gameObject()->activeInHierarchy() ? board : nullptr;
}

eng::Button* Live(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* button = ui ? ui->FindButton(name) : nullptr;
  return button && button->IsInteractable() ? button : nullptr;
}

template <class T>
eng::Button* Live(const eng::Ref<T>& button) {
  return button && button->gameObject()->activeInHierarchy() && button->IsInteractable()
             ? button.get()
             : nullptr;
}

}  // namespace

bool PgBoardSkill::OwnsScreen() {
  if (OpenBoard()) return true;
  eng::Button* boardButton = Live("btnPgBoard");
  if (!boardButton || !Live("btnPlay") || !PGBoard::isUnlockedKeysFulled()) return false;
  // Refusing the button already used stops the bot from reopening the board in a loop when it
  // closes with the keys still full.
  return visitedFrom_.get() != boardButton;
}

void PgBoardSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
}

void PgBoardSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.6) || turn.time < nextTapAt_) return;
  PGBoard* board = OpenBoard();
  if (!board) {
    eng::Button* boardButton = Live("btnPgBoard");
    if (turn.hand.TapButton(boardButton)) {
      visitedFrom_ = eng::Ref<eng::Button>(boardButton);
      nextTapAt_ = turn.time + 1.0;
    }
    return;
  }
  if (board_.get() != board) {
    board_ = eng::Ref<PGBoard>(board);
    videos_ = 0;
  }
  if (Morvik::AdViewer::instance().busy() || board->videoPending() || !board->canItemOpenNow) {
    return;
  }
  bool tapped = false;
  if (eng::Button* done = Live(board->unlockDragonBtn)) {
    tapped = turn.hand.TapButton(done);
  } else if (board->numberOfUnlockedKeys > 0) {
    std::vector<eng::Button*> closed;
    for (int i = 0; i < static_cast<int>(board->itemBtn.size()); ++i) {
      const auto& chest = board->itemBtn[i];
      // A third entry of -1 marks a chest as still closed; index i must mean the same chest in
      // both arrays.
      if (!chest || board->collectedItemsArray[i][2] != -1) continue;
      if (!chest->chest || !chest->chest->activeInHierarchy()) continue;  // not popped in yet
      if (eng::Button* b = Live(chest->button)) closed.push_back(b);
    }
    if (!closed.empty()) {
      // The factor stays below 1, so the index stays in range: with nine chests the largest
      // product is 8.991, which truncates to 8.
      const int pick = static_cast<int>(gs::bot::Uniform(turn.rng, 0.0f, 0.999f) *
                                        static_cast<float>(closed.size()));
      tapped = turn.hand.TapButton(closed[pick]);
    }
  } else if (eng::Button* video = watchVideos_ && videos_ < kVideosPerOpening ? Live(board->adWatchBtn) : nullptr) {
    tapped = turn.hand.TapButton(video);
    // Counted only when the tap was accepted, so a refused tap does not use up the one video.
    if (tapped) ++videos_;
  } else if (eng::Button* cross = Live(board->crossBtn)) {
    tapped = turn.hand.TapButton(cross);
  }
  if (tapped) nextTapAt_ = turn.time + 0.8;
}

}  // namespace Gorgostomp
