/*
 * Plays the game by turning each input poll into at most one skill's move. Attach hands a new bot
 * to the engine, whose polls reach Collect; Collect picks the first skill that owns the screen and
 * lets it act through Tap, Press, Move and Release. Those queue events in input_, which the same
 * Collect call passes out. A tap spans two polls, with releasePending_ carrying the lift over to
 * the second.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/core.h"
#include "game/ads/ads_bot.h"
#include "game/content/placeholder_bot.h"
#include "game/defense/defense_bot.h"
#include "game/runner/market/market_bot.h"
#include "game/runner/runner_bot.h"
#include "game/runner/screens/end_screens_bot.h"
#include "game/runner/transform/dt_bot.h"
#include "game/swap/swap_bot.h"
#include "game/ui/boss_bot.h"
#include "game/ui/panel_idfa_prompt.h"
#include "game/ui/pg_board_bot.h"
#include "game/ui/shop_bot.h"
#include "game/ui/unlock_panel_bot.h"

namespace gs::app {

AutoplaySettings AutoplaySettingsFromConfig() {
  AutoplaySettings s;
  const double skill = eng::Settings::GetFloat("autoplay.skill", s.skill);
  // std::clamp cannot repair a NaN, so a value that is not finite falls back to the default before
  // the range is applied: 1.7 becomes 1, NaN becomes 0.75.
  s.skill = static_cast<float>(std::isfinite(skill) ? std::clamp(skill, 0.0, 1.0) : s.skill);
  s.seed = static_cast<uint32_t>(eng::Settings::GetInt("autoplay.seed", static_cast<int>(s.seed)));
  s.watchAds = eng::Settings::GetBool("autoplay.watch_ads", s.watchAds);
  s.defenseEvery = std::max(0, static_cast<int>(eng::Settings::GetInt("defense.autoplay_every", s.defenseEvery)));
  s.swapEvery = std::max(0, static_cast<int>(eng::Settings::GetInt("swap.autoplay_every", s.swapEvery)));
  const int zone = static_cast<int>(eng::Settings::GetInt("autoplay.spin_zone", s.spinZone));
  if (zone == 2 || zone == 3 || zone == 5) {
    s.spinZone = zone;
  } else {
    eng::Log::Warn("autoplay.spin_zone must be 2, 3 or 5; using 5");
  }
  return s;
}

std::vector<std::unique_ptr<gs::bot::Skill>> Skills(const AutoplaySettings& settings) {
  // Order is priority: Collect stops at the first skill that owns the screen, so moving an entry
  // changes who plays when two would claim it.
  std::vector<std::unique_ptr<gs::bot::Skill>> skills;
  // An ad covers every screen.
  skills.push_back(std::make_unique<Morvik::AdScreenSkill>());
  skills.push_back(std::make_unique<Morvik::IDFAPromptSkill>());
  skills.push_back(std::make_unique<Gorgostomp::PgBoardSkill>(settings.watchAds));
  skills.push_back(std::make_unique<Gorgostomp::UnlockPanelSkill>(settings.watchAds));
  skills.push_back(std::make_unique<Gorgostomp::EndScreensSkill>(
      Gorgostomp::EndScreenChoices{.watchAds = settings.watchAds, .spinZone = settings.spinZone}));
  skills.push_back(std::make_unique<Gorgostomp::MarketSkill>());
  skills.push_back(std::make_unique<Gorgostomp::TransformSkill>());
  skills.push_back(std::make_unique<Gorgostomp_Mini_Game::Shop::Scripts::ShopSkill>());
  skills.push_back(std::make_unique<dino_defense::DefendButtonSkill>(settings.defenseEvery));
  skills.push_back(std::make_unique<dino_swap::SwapButtonSkill>(settings.swapEvery));
  skills.push_back(std::make_unique<Gorgostomp::RunnerSkill>());
  skills.push_back(std::make_unique<Gorgostomp::BossSkill>());
  skills.push_back(std::make_unique<dino_defense::DefenceSkill>());
  skills.push_back(std::make_unique<dino_swap::SwapSkill>(settings.watchAds));
  skills.push_back(std::make_unique<gs::content::PlaceholderSkill>());
  return skills;
}

// A seed of 0 is swapped for 1 before it reaches rng_. Skill is clamped again because settings
// need not come from AutoplaySettingsFromConfig.
AutoplayBot::AutoplayBot(AutoplaySettings settings)
    : settings_(settings), skills_(Skills(settings)), rng_(settings.seed ? settings.seed : 1u) {
  settings_.skill = std::clamp(settings_.skill, 0.0f, 1.0f);
}

bool AutoplayBot::Attach(const AutoplaySettings& settings) {
  eng::InputSystem* input = eng::InputSystem::Current();
  if (!input) {
    eng::Log::Error("--autoplay: the engine has no input system; the bot does not play");
    return false;
  }
  input->SetBackend(std::make_unique<AutoplayBot>(settings));
  return true;
}

void AutoplayBot::Tap(eng::Vector2 position) {
  Release();
  input_.PressNow(position);
  releasePending_ = true;
  tapPosition_ = position;
  ++taps_;
}

void AutoplayBot::Press(eng::Vector2 position) {
  // Ignored while a finger is held or a tap still waits for its lift, so a press does not overlap
  // either.
  if (down_ || releasePending_) return;
  input_.PressNow(position);
  down_ = true;
  finger_ = position;
}

void AutoplayBot::Move(eng::Vector2 position) {
  if (!down_) return;
  input_.MoveNow(position);
  finger_ = position;
}

void AutoplayBot::Release() {
  // Lifts at the last position pressed or moved to; with no finger down nothing is sent, so
  // callers need not check.
  if (down_) input_.ReleaseNow(finger_);
  down_ = false;
}

void AutoplayBot::Collect(double time, std::vector<eng::InputEvent>& out) {
  // lastTime_ starts at -1, so the first poll gives a dt of 0 instead of the whole clock time. It
  // advances on lift polls too.
  const float dt = lastTime_ < 0.0 ? 0.0f : static_cast<float>(time - lastTime_);
  lastTime_ = time;
  if (releasePending_) {
    input_.ReleaseNow(tapPosition_);
    releasePending_ = false;
  } else {
    gs::bot::Skill* owner = nullptr;
    for (const auto& skill : skills_) {
      if (skill->OwnsScreen()) {
        owner = skill.get();
        break;
      }
    }
    if (owner != owner_) {
      // Leave runs before Release, so the old owner still sees its finger as it left it.
      if (owner_) owner_->Leave(*this);
      Release();
      owner_ = owner;
    }
    if (owner) {
      gs::bot::Turn turn{
          .hand = *this, .time = time, .dt = dt, .skill = settings_.skill, .rng = rng_};
      owner->Play(turn);
    }
  }
  input_.Collect(time, out);
}

}  // namespace gs::app
