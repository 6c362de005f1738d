/*
 * Plays the tap fight by looking up the FightManager afresh on each turn and acting on what its
 * HUD shows. An open end panel takes priority and gets a delayed button press; otherwise taps are
 * paced by nextTap_. Both timers use a negative value for "not started".
 */
#include "game/ui/boss_bot.h"

#include <algorithm>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/ui/boss_ui.h"
#include "game/ui/fight_manager.h"

namespace Gorgostomp {

namespace {

FightManager* Manager() {
  return eng::FindObjectOfType<FightManager>();
}

bool Showing(const eng::GameObject* go) {
  return go && go->activeInHierarchy();
}

}  // namespace

// Falls linearly from 2.4 s at skill 0 through 1.25 s at 0.5 to 0.1 s at 1; the clamp keeps it
// from going to zero or below.
float BossSkill::TapInterval(float skill) {
  return 2.4f - 2.3f * std::clamp(skill, 0.0f, 1.0f);
}

bool BossSkill::OwnsScreen() {
  return Manager() != nullptr;
}

void BossSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  nextTap_ = -1.0;
  seenAt_ = -1.0;
}

void BossSkill::PressPanel(gs::bot::Turn& turn, const char* button) {
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 1.0)) return;
  eng::UISystem* ui = eng::UISystem::Current();
  if (turn.hand.TapButton(ui ? ui->FindButton(button) : nullptr)) {
    // A look that starts one second in the future makes Looked wait that much longer before the
    // next press.
    seenAt_ = turn.time + 1.0;  // a second before trying again
  }
}

void BossSkill::Play(gs::bot::Turn& turn) {
  FightManager* manager = Manager();
  if (!manager) return;
  const FightHud hud = manager->Hud();
  if (Showing(hud.CompleteUI)) {
    PressPanel(turn, kBossContinueButton);
    return;
  }
  if (Showing(hud.EndUi)) {
    PressPanel(turn, kBossRetryButton);
    return;
  }
  // No panel is up, so the next one gets a fresh look.
  seenAt_ = -1.0;
  if (!manager->startGame || manager->IsGameOver) {
    nextTap_ = -1.0;
    return;
  }
  // The first tap of a fight is due at once.
  if (nextTap_ < 0.0) nextTap_ = turn.time;
  if (turn.time < nextTap_) return;
  const eng::Vector2 screen = gs::bot::ScreenSize();
  const eng::Vector2 at{screen.x * gs::bot::Uniform(turn.rng, 0.35f, 0.65f),
                        screen.y * gs::bot::Uniform(turn.rng, 0.4f, 0.6f)};
  turn.hand.Tap(at);
  nextTap_ = turn.time + TapInterval(turn.skill) * gs::bot::Uniform(turn.rng, 0.85f, 1.15f);
}

}  // namespace Gorgostomp
