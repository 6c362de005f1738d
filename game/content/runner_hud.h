// game/content: the HUD of the runner scene "Gorgostomp".
//
// Contract
// - BuildRunnerHud(ui, gm) builds, for a 720 x 1280 portrait layout, the HUD canvas (Expand
//   match mode, so the whole layout fits any screen shape) and sets ui's references. Everything
//   but the full-screen "FadeIn" lies under "SafeArea", a panel whose NotchFix keeps it inside
//   the screen's safe area (it follows changes). Widgets wear the art kit (game/content/ui_build.h).
// - The top bar: "LevelText" and the coin chip "CoinBar" (coin icon, and the label "PointText":
//   also scoreText, and the text of the bar's CurrencySlot: the balance, "0" when the run starts,
//   the run's coins as gems are picked up, the balance again when the level ends). The chip's
//   CoinPulse pops it whenever the number changes.
// - "KeyBar" (game/content/key_bar.h), the key bar at the top left.
// - "DistanceBar" (its DistanceBar shows the run's progress along the track, the boss icon at
//   the end, while a run is on), "ProgressBar" (the growth bar captioned "GROWTH", hidden; its
//   fill "ProgressbarImg" is a Filled Horizontal image), "StartUI"
//   (the level map, "btnPlay" which starts gm's run, "btnShop", "btnDino_defense",
//   "btnPgBoard", "btnDino_Transform" (UiManager::DinoDefenseBtn1, shown on every level) and the
//   haptics toggle "enable"/"disable"), "FightUi" (hidden: "PlayerHealthBar",
//   "EnemyHealthBar", "FinishHim"), "TapFastPanel", "PopUpText" and "FadeIn" (hidden), the
//   overlay canvases for panels, the coin-shortage panel template, and the level-end screens
//   (which set NormalCoin and TotalText).
// - The scene's StorageManager, when there is one, gets the HUD's PointText, NormalCoin and
//   TotalText.
// - Main thread only, inside a scene build.
#pragma once

namespace Gorgostomp {
class GameManager;
class UiManager;
}  // namespace Gorgostomp

namespace gs::content {

void BuildRunnerHud(Gorgostomp::UiManager* ui, Gorgostomp::GameManager* gm);

}  // namespace gs::content
