// game/ui: the bot's way with the skin shop (ShopSkill).
//
// Contract
// - ShopSkill owns the screen while the shop panel is open, and on the runner's start screen
//   (shop button live) when the coins buy an item not yet owned and it has not visited the shop
//   in this scene yet. It taps the shop button after a look; in the panel it taps the first
//   affordable item not owned, then "btnBuy", and closes the panel ("btnCross") when nothing
//   more is affordable. The setting "autoplay.shop" = false keeps it out of the shop.
#pragma once

#include "engine/core/ref.h"
#include "game/core/bot.h"

namespace Gorgostomp {
class UiManager;
}

namespace Gorgostomp_Mini_Game::Shop::Scripts {

class ShopSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "shop"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  eng::Ref<Gorgostomp::UiManager> visited_;  // the HUD whose shop the bot has opened
  double seenAt_ = -1.0;
};

}  // namespace Gorgostomp_Mini_Game::Shop::Scripts
