/*
 * Gets the bot past a placeholder scene: while the canvas is active, Play waits out a look timed
 * from seenAt_, then taps the button, and Leave clears that time.
 */
#include "game/content/placeholder_bot.h"

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"

namespace gs::content {

bool PlaceholderSkill::OwnsScreen() {
  eng::GameObject* canvas = canvas_.Get();
  return canvas && canvas->activeInHierarchy();
}

void PlaceholderSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  // Negative means not seen yet, so the next Play starts a fresh look.
  seenAt_ = -1.0;
}

void PlaceholderSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 1.0)) return;
  eng::UISystem* ui = eng::UISystem::Current();
  if (turn.hand.TapButton(ui ? ui->FindButton(kPlaceholderButton) : nullptr)) {
    seenAt_ = turn.time + 1.0;  // a second before trying again
  }
}

}  // namespace gs::content
