// game/content: the HUD pieces both runner HUDs build alike: the canvas with its safe area, the
// top bar (level number and coin counter), a framed fill bar, the haptics toggle, the praise
// text and the coin store's labels.
//
// Contract
// - BuildHudCanvas: "Canvas" (sorting order 0; the 720 x 1280 layout fits any screen shape,
//   wide screens get room at the sides) with the stretched "SafeArea" panel that follows the
//   notch (NotchFix); everything but full-screen overlays goes in the safe area.
// - BuildTopBar<Slot>(ui, root, balance): "LevelText" ("Level 1") at the top centre and the
//   "CoinBar" chip at the top right with its icon and "PointText" (the balance); PointText and
//   scoreText are that label; the chip gets a Slot (the mode's coin slot) and a CoinPulse.
// - FramedBar: the frame, a Filled Horizontal fill (empty at first) and, when given, a caption
//   over both; returns the fill.
// - BuildHapticsToggle(ui, parent): "enable" ("VIB OFF", calls EnableHaptics) and "disable"
//   ("VIB ON", DisableHaptics, hidden) at the top left; ui->enable / ui->disable.
// - BuildPraise: the hidden gold "PopUpText" ("WOW") in the middle.
// - GiveStoreHudLabels: the store's PointText, NormalCoin and TotalText become the HUD's.
// - Main thread only; scene building only.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "game/content/ui_build.h"
#include "game/runner/hud/hud_widgets.h"

namespace gs::content {

// The top row's centre below the safe area's top: its 64-unit widgets keep an 18-unit margin.
inline constexpr float kHudTopRow = 50.0f;
inline constexpr eng::Color kHudPanelDark{0.05f, 0.07f, 0.1f, 0.55f};
inline constexpr eng::Color kHudPlay = eng::Color::FromBytes(90, 200, 80);

struct HudCanvas {
  eng::GameObject* canvas = nullptr;
  eng::Transform* safeArea = nullptr;
};

HudCanvas BuildHudCanvas();

// The coin chip of the top bar; returns its label.
eng::Text* BuildCoinChip(eng::Transform* root, int balance, eng::GameObject*& chip);

template <class Slot, class Ui>
void BuildTopBar(Ui* ui, eng::Transform* root, int balance) {
  ui->LevelText = ui::Label("LevelText", root, "Level 1", {0.5f, 1.0f}, {0.0f, -kHudTopRow},
                            {300.0f, 64.0f}, 44);
  eng::GameObject* coinBar = nullptr;
  eng::Text* coins = BuildCoinChip(root, balance, coinBar);
  ui->PointText = coins;
  ui->scoreText = coins;
  coinBar->AddComponent<Slot>()->_currencyText = coins;
  coinBar->AddComponent<Gorgostomp::CoinPulse>()->counter = coins;
}

eng::Image* FramedBar(eng::GameObject* bar, eng::Vector2 size, const char* fillSprite,
                      const char* caption = nullptr);

struct HapticsButtons {
  eng::Button* on = nullptr;
  eng::Button* off = nullptr;
};

HapticsButtons BuildHapticsButtons(eng::Transform* parent);

template <class Ui>
void BuildHapticsToggle(Ui* ui, eng::Transform* parent) {
  const HapticsButtons buttons = BuildHapticsButtons(parent);
  buttons.on->onClick.AddPersistentListener(ui, &Ui::EnableHaptics);
  buttons.off->onClick.AddPersistentListener(ui, &Ui::DisableHaptics);
  buttons.off->gameObject()->SetActive(false);
  ui->enable = buttons.on->gameObject();
  ui->disable = buttons.off->gameObject();
}

eng::Text* BuildPraise(eng::Transform* root);

template <class Store, class Ui>
void GiveStoreHudLabels(Store* store, const Ui* ui) {
  if (!store) return;
  store->PointText = ui->PointText;
  store->NormalCoin = ui->NormalCoin;
  store->TotalText = ui->TotalText;
}

}  // namespace gs::content
