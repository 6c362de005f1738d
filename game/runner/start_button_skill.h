// game/runner: Gorgostomp::StartScreenButtonSkill, the bot's reason to leave the runner for a
// mini-game from one of the start screen's buttons.
//
// Contract
// - On every `every`-th runner start screen it meets (each runner scene is counted once, when its
//   GameManager is first seen before the run starts), while the chosen button of the scene's
//   UiManager shows and can be pressed, it owns the screen: after a look it taps the button
//   once. `every` <= 0 never owns the screen.
// - The button is a member of UiManager (e.g. &UiManager::btnDino_defense); the skill never
//   makes a UiManager where the scene has none.
// - Main thread only.
#pragma once

#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/core/bot.h"
#include "game/runner/hud/ui_manager.h"

namespace Gorgostomp {

class StartScreenButtonSkill : public gs::bot::Skill {
 public:
  using ButtonMember = eng::Ref<eng::Button> UiManager::*;

  StartScreenButtonSkill(const char* name, int every, ButtonMember button)
      : name_(name), every_(every), button_(button) {}
  const char* name() const override { return name_; }
  bool OwnsScreen() override;
  void Play(gs::bot::Turn& turn) override;
  void Leave(gs::bot::Hand& hand) override;

 private:
  eng::Button* Button() const;

  const char* name_;
  int every_ = 0;
  ButtonMember button_ = nullptr;
  int seen_ = 0;
  eng::Ref<eng::Component> counted_;  // the runner scene's manager last counted
  bool chosen_ = false;
  double seenAt_ = -1.0;
};

}  // namespace Gorgostomp
