// game/content: the HUD of the transform runner scene "DinoTransform".
//
// Contract
// - BuildTransformHud(ui, gm) builds, for a 720 x 1280 portrait layout, the HUD canvas (Expand
//   match mode) and sets ui's references; everything but the full-screen "FadeIn" lies under
//   "SafeArea" (NotchFix). Widgets wear the art kit (game/content/ui_build.h), in the runner
//   HUD's look:
//   * the top bar: "LevelText" and the coin chip "CoinBar" (DTCurrencySlot and CoinPulse on its
//     label "PointText", also scoreText: the balance, "0" from the start of the run, the run's
//     coins as gems are picked up);
//   * "ProgressBar" (DTLevelProgressInGame, which hides it at Start and shows it when the run
//     starts, fills "Fill" from the player rig to the spawned level's finish, which
//     FinishLineLink hands it; the boss icon at its end);
//   * "StartUI": the title, the transform level map, the hint "Pick the right form for the
//     road!", "btnPlay" (gm's StartIt), "btnDino_defense" (DTUiManager binds it to
//     Dino_defese_Btn) and the haptics toggle "enable"/"disable";
//   * "TapFastPanel" (hidden): "TAP FAST!" and the power bar (ui->Timer, a Filled Horizontal
//     image) with marks at 0.5 and 0.9 and the walls each part gives, 7 / 10 / 17;
//   * "FightUi" (hidden), "PopUpText" (hidden);
//   * "FadeIn": the red warning, a clear full-screen image with DTFadeScript (warningEvent =
//     DTGameManager::OnWarningEvent, levelFail = gm's LevelFail) and an Animator whose trigger
//     "Fade" enters the state "Fade" (kWarningSeconds long, unscaled), during which
//     WarningFlash flashes the image red; it never takes a tap;
//   * the level-end screens "CompleteUI" and "LevelFail" (game/content/end_screens.h).
// - ui->hooks: templateCount = gm's LevelPrefabs count, runReward / setTotalScore /
//   getTotalScore = the scene's DTStorageManager, templateId = gm's currentLevelId(),
//   paidOnOpen = what the end screen paid when it opened (0 before). The DTStorageManager gets
//   the HUD's PointText, NormalCoin and TotalText.
// - Main thread only, inside a scene build.
#pragma once

#include "engine/anim/anim.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_level_progress.h"

namespace Gorgostomp {
class DTUiManager;
}  // namespace Gorgostomp

namespace gs::content {

inline constexpr float kWarningSeconds = 0.6f;

// The red flash of the warning overlay: while `animator` is in the state "Fade", `image`'s
// alpha rises to kPeakAlpha and falls back to 0 over kWarningSeconds; else it is clear.
class WarningFlash : public eng::MonoBehaviour {
 public:
  static constexpr float kPeakAlpha = 0.55f;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Image> image;

  void LateUpdate() override;
};

// Gives the distance bar the finish line of the level the manager spawned (the level comes
// with the manager's Start, after the scene build), before the bar's own Start reads it.
class FinishLineLink : public eng::MonoBehaviour {
 public:
  eng::Ref<Gorgostomp::DTGameManager> manager;
  eng::Ref<Gorgostomp::DTLevelProgressInGame> bar;

  void Start() override;
};

void BuildTransformHud(Gorgostomp::DTUiManager* ui, Gorgostomp::DTGameManager* gm);

}  // namespace gs::content
