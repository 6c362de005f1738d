// game/content: the bot's way through the placeholder of a scene that is not built yet
// (PlaceholderSkill).
//
// Contract
// - Owns the screen while a placeholder scene is up (its canvas kPlaceholderCanvas, content.h).
// - After a look at it (about a second, longer for a weaker player) it taps the placeholder's
//   button, which goes on with the scene rule; then it waits a second before tapping again.
#pragma once

#include "game/core/bot.h"

namespace gs::content {

class PlaceholderSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "placeholder"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  double seenAt_ = -1.0;
  gs::bot::NamedObject canvas_{"PlaceholderCanvas"};  // kPlaceholderCanvas (content.h)
};

}  // namespace gs::content
