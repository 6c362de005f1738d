/*
 * Plays the defence scene with one finger. Each Play() turn first checks the scene: a changed UI
 * manager resets the skill's memory, a win or fail panel goes to PressPanel, a finished game lifts
 * the finger, and otherwise PlayField picks a gate once and drags toward it. Leave() keeps the
 * loss count, because it must survive a restart to choose the button after the next loss.
 */
#include "game/defense/defense_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/defense/defense_names.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/ui_manager_defence.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/runner_bot.h"

namespace dino_defense {

namespace {

bool Showing(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

// On a tie the first gate in the list wins; an empty list gives 0.
float DefenceSkill::BestX(const std::vector<GateSeen>& gates) {
  const GateSeen* best = nullptr;
  for (const GateSeen& g : gates) {
    if (!best || g.value > best->value) best = &g;
  }
  return best ? best->x : 0.0f;
}

bool DefenceSkill::OwnsScreen() {
  const UiManagerDefence* ui = UiManagerDefence::Current();
  return ui && ui->gameObject()->activeInHierarchy();
}

void DefenceSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  ui_ = nullptr;
  level_ = nullptr;
  gates_.clear();
  aimed_ = false;
  seenAt_ = -1.0;
  panelDone_ = false;
}

void DefenceSkill::Play(gs::bot::Turn& turn) {
  UiManagerDefence* ui = UiManagerDefence::Current();
  GameManager_def* gm = GameManager_def::Current();
  if (!ui || !gm) return;
  if (ui_.get() != ui) {
    // A new scene (a restart keeps this skill on the screen): start afresh.
    Leave(turn.hand);
    ui_ = ui;
  }
  if (Showing(ui->winPanel)) {
    PressPanel(turn, kNextButton, false);
    return;
  }
  if (Showing(ui->failPanel)) {
    // The count rises only when the restart tap lands: the first loss sees 0 and restarts, the
    // second sees 1 and goes home, which sets it back to 0.
    PressPanel(turn, lossesInRow_ >= 1 ? kFailHomeButton : kRestartButton, true);
    return;
  }
  if (gm->isGameOver) {
    turn.hand.Release();
    return;
  }
  PlayField(turn, *gm);
}

void DefenceSkill::PlayField(gs::bot::Turn& turn, GameManager_def& gm) {
  if (level_.get() != &gm) {
    level_ = &gm;
    gates_.clear();
    for (gateScript* g : eng::FindObjectsOfType<gateScript>()) gates_.emplace_back(g);
    aimed_ = false;
  }
  playerControllerSpawner* spawner = gm.playerSpawner.get();
  if (!spawner) return;
  if (!aimed_) {
    // A good player aims at the best gate; a weak one picks any.
    std::vector<GateSeen> seen;
    for (const auto& g : gates_) {
      if (g) seen.push_back({.x = g->transform()->position().x, .value = g->gateValue});
    }
    if (!seen.empty() && !gs::bot::Chance(turn.rng, turn.skill)) {
      // The upper bound of 0.999 keeps the index in range: with 3 gates the product is at most
      // 2.997, so index 2.
      aimX_ = seen[static_cast<size_t>(gs::bot::Uniform(turn.rng, 0.0f, 0.999f) *
                                       static_cast<float>(seen.size()))].x;
    } else {
      aimX_ = BestX(seen);
    }
    aimX_ = std::clamp(aimX_, spawner->minRotationAngle, spawner->maxRotationAngle);
    aimed_ = true;
  }

  // Hold for the skill's share of every second.
  const double phase = turn.time - std::floor(turn.time);
  // With skill 0.7 the finger is down for the first 0.7 s of each second and up for the rest; at 1
  // it never lifts.
  const bool hold = phase < static_cast<double>(turn.skill);
  const eng::Vector2 screen = gs::bot::ScreenSize();
  const eng::Vector2 home{screen.x * 0.5f, screen.y * 0.3f};
  if (!hold) {
    turn.hand.Release();
    return;
  }
  if (!turn.hand.down()) {
    turn.hand.Press(home);
    return;
  }
  // The spawner's offset moves by rotationSpeed x dt per pixel: drag just enough to reach it.
  const float dt = std::max(turn.dt, 1.0f / 120.0f);
  // A gap of 1 with rotationSpeed 5 and dt 0.02 needs 1 / 0.1 = 10 pixels. The floor on dt avoids
  // dividing by zero, and the limit of 30 spreads long drags over several turns.
  const float pixels = std::clamp((aimX_ - spawner->targetRotation) /
                                      (spawner->rotationSpeed * dt), -30.0f, 30.0f);
  eng::Vector2 finger = turn.hand.finger();
  finger.x = std::clamp(finger.x + pixels, screen.x * 0.1f, screen.x * 0.9f);
  turn.hand.Move(finger);
}

void DefenceSkill::PressPanel(gs::bot::Turn& turn, const char* button, bool lost) {
  turn.hand.Release();
  if (panelDone_) return;
  // A negative seenAt_ means the panel was not seen before, so the look is timed from this turn. A
  // tap that fails is tried again next turn; one that lands sets panelDone_, so a loss is counted
  // once.
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 1.0)) return;
  eng::UISystem* ui = eng::UISystem::Current();
  if (turn.hand.TapButton(ui ? ui->FindButton(button) : nullptr)) {
    panelDone_ = true;
    if (!lost) {
      lossesInRow_ = 0;
    } else if (button == std::string_view(kFailHomeButton)) {
      lossesInRow_ = 0;
    } else {
      ++lossesInRow_;
    }
  }
}

}  // namespace dino_defense
