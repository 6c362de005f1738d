// game/ui: the bot's way with the progress board (PgBoardSkill).
//
// Contract
// - Owns the screen while a board is open, and on the runner's start screen when the board
//   button ("btnPgBoard") is live, all three keys are held (nothing more can be gained by
//   waiting) and it has not yet opened the board from this start screen.
// - After a look (longer for a weaker player) it taps one thing at a time, a beat apart, and
//   nothing while an opening animates or a video request waits: the button "btnAllOpened" when
//   all nine are open; otherwise, with keys, a random closed chest; without keys and with
//   watchVideos (the bot's autoplay.watch_ads), the key video ("btnBoardKeysVideo") once per
//   opening; then the close button ("btnCrossBoard", hidden while coins fly). On the start
//   screen it taps "btnPgBoard".
#pragma once

#include "engine/core/ref.h"
#include "game/core/bot.h"

namespace eng {
class Button;
}

namespace Gorgostomp {

class PGBoard;

class PgBoardSkill : public gs::bot::Skill {
 public:
  explicit PgBoardSkill(bool watchVideos = false) : watchVideos_(watchVideos) {}

  const char* name() const override { return "pg_board"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  bool watchVideos_ = false;
  eng::Ref<eng::Button> visitedFrom_;  // the board button this start screen was left by
  eng::Ref<PGBoard> board_;            // the board the video count belongs to
  int videos_ = 0;
  double seenAt_ = -1.0;
  double nextTapAt_ = 0.0;
};

}  // namespace Gorgostomp
