// game/defense: dino_defense::DefenceSkill, the built-in bot's way of playing the defence
// scene.
//
// Contract
// - Owns the screen while the defence scene's UI manager is up.
// - Playing: it holds a finger down and drags it so the player's spawner heads for the gate of
//   the highest value (the level's gates are read once per scene). A weaker player holds for
//   only part of each second (the fraction is its skill) and aims at a random gate, so at skill
//   near 0 it hardly releases anything and loses.
// - Win panel: after a look it taps "NEXT LEVEL". Fail panel: it taps "TRY AGAIN", and after
//   two losses in a row "HOME" instead.
// - No raw pointers kept across frames.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "game/core/bot.h"
#include "game/runner/start_button_skill.h"

namespace dino_defense {

class GameManager_def;
class gateScript;
class UiManagerDefence;

class DefenceSkill : public gs::bot::Skill {
 public:
  const char* name() const override { return "defence"; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

  // The x the spawner should head for, from the gates (value, x) it knows: the highest value's.
  struct GateSeen {
    float x = 0.0f;
    int value = 0;
  };
  static float BestX(const std::vector<GateSeen>& gates);

 private:
  void PlayField(gs::bot::Turn& turn, GameManager_def& gm);
  void PressPanel(gs::bot::Turn& turn, const char* button, bool lost);

  eng::Ref<UiManagerDefence> ui_;
  eng::Ref<GameManager_def> level_;
  std::vector<eng::Ref<gateScript>> gates_;
  float aimX_ = 0.0f;
  bool aimed_ = false;
  double seenAt_ = -1.0;
  bool panelDone_ = false;
  int lossesInRow_ = 0;
};

}  // namespace dino_defense

namespace dino_defense {

// The reason to visit the defence: on every `every`-th runner start screen it meets (counting
// each runner scene once), when the DEFEND button shows, the bot taps it instead of playing.
// `every` is the setting defense.autoplay_every (0: never). It owns the screen only then.
class DefendButtonSkill : public Gorgostomp::StartScreenButtonSkill {
 public:
  explicit DefendButtonSkill(int every)
      : StartScreenButtonSkill("defend_button", every, &Gorgostomp::UiManager::btnDino_defense) {}
};

}  // namespace dino_defense
