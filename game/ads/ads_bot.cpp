#include "game/ads/ads_bot.h"

#include <algorithm>

#include "engine/ui/ui.h"
#include "game/ads/ad_loader.h"
#include "platform/ads/ads.h"

namespace Morvik {

namespace {

constexpr const char* kCrossPromoClose = "btnCrossPromoClose";
constexpr double kLook = 0.6;          // base of the look before the close button
constexpr double kRetapSeconds = 1.0;  // after a tap the thumb waits this long

bool CrossPromoShowing() {
  AdLoader* loader = AdLoader::Instance.get();
  return loader && loader->showing();
}

eng::Button* Find(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* button = ui ? ui->FindButton(name) : nullptr;
  return button && button->IsInteractable() ? button : nullptr;
}

}  // namespace

float AdScreenSkill::EarlyCloseChance(float skill) {
  if (skill >= 0.4f) return 0.0f;
  return 0.6f * (0.4f - std::max(skill, 0.0f)) / 0.4f;
}

bool AdScreenSkill::OwnsScreen() {
  return plat::ads::AdNetwork::Screen().showing || CrossPromoShowing();
}

void AdScreenSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  adId_.clear();
  adElapsed_ = 0.0;
  closeEarly_ = false;
  closeAt_ = -1.0;
  seenAt_ = -1.0;
}

void AdScreenSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  const plat::ads::OnScreen screen = plat::ads::AdNetwork::Screen();
  // The network's overlay is drawn over the cross-promotion ad, so it goes first.
  const bool network = screen.showing;
  const std::string id =
      network ? std::string("net/") + plat::ads::FormatName(screen.format) + "/" + screen.unit +
                    "/" + screen.creative
              : std::string("cross_promo");
  if (id != adId_ || (network && screen.elapsed + 1e-6 < adElapsed_)) {
    adId_ = id;
    seenAt_ = turn.time;
    closeAt_ = -1.0;
    closeEarly_ = false;
    if (network && screen.format == plat::ads::Format::Rewarded &&
        gs::bot::Chance(turn.rng, EarlyCloseChance(turn.skill))) {
      // Bored after a few seconds of the video: somewhere in its first 70 %.
      closeEarly_ = true;
      const double span = std::max(1.0, screen.secondsLeft * 0.7);
      closeAt_ = turn.time + gs::bot::Uniform(turn.rng, 1.0f, static_cast<float>(span));
    }
  }
  adElapsed_ = network ? screen.elapsed : 0.0;
  if (turn.time < nextTapAt_) return;

  eng::Button* close = nullptr;
  if (network) {
    if (!screen.closable) return;
    const bool done = screen.format != plat::ads::Format::Rewarded || screen.rewardEarned;
    if (!done && !closeEarly_) return;
    close = Find(plat::ads::kCloseButtonName);
  } else {
    close = Find(kCrossPromoClose);
  }
  if (!close) return;
  // The look starts when the close button is there to be pressed (an early close has its time).
  if (closeAt_ < 0.0) closeAt_ = turn.time + kLook * (1.5 - static_cast<double>(turn.skill));
  if (turn.time < closeAt_) return;
  if (turn.hand.TapButton(close)) nextTapAt_ = turn.time + kRetapSeconds;
}

}  // namespace Morvik
