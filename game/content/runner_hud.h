// game/content: the HUD of the runner scene "Gorgostomp".
//
// Contract
// - BuildRunnerHud(ui, gm) builds, for a 720 x 1280 portrait screen inside the safe area, the
//   HUD canvas and sets ui's references: "LevelText", the coin label "PointText", "ProgressBar"
//   (hidden; its fill "ProgressbarImg" is a Filled Horizontal image), "StartUI" (the level map,
//   "btnPlay" which starts gm's run, "btnShop", "btnDino_defense", "btnPgBoard" and the haptics
//   toggle "enable"/"disable"), "FightUi" (hidden: "PlayerHealthBar", "EnemyHealthBar",
//   "FinishHim"), "TapFastPanel", "PopUpText" and "FadeIn" (hidden), the overlay canvases for
//   panels, the coin-shortage panel template, and the level-end screens.
// - Main thread only, inside a scene build.
#pragma once

namespace Gorgostomp {
class GameManager;
class UiManager;
}  // namespace Gorgostomp

namespace gs::content {

void BuildRunnerHud(Gorgostomp::UiManager* ui, Gorgostomp::GameManager* gm);

}  // namespace gs::content
