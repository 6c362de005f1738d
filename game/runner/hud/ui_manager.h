// game/runner/hud: Gorgostomp::UiManager, the HUD manager of the runner scene (single instance).
//
// Contract
// - Every reference is set by the scene builder; an absent one is skipped.
// - Start: binds btnDino_defense to DinoDefenseBtn; binds btnShop to the shop-button sound and a
//   copy of panelShopPrefab under canvasOverlay1080, and btnPgBoard to the board-button sound and
//   PgBoardLoader::OpenPgBoard(canvasOverlay640); shows the coin total in scoreText; reads
//   _currentLevel = "current_scene" and currentLevelText = "current_scene_text" (default 0) and
//   shows "Level <currentLevelText + 1>" in LevelText; when a runner level manager exists,
//   hides the defence, shop and board buttons on the very first level
//   (GameManager::UiButtonsSetActive(GetCurrentLevel() > 0)), and the key bar likewise
//   (KeyManagerUI::KeyBarSetActive) when one exists; subscribes UpdateResBar to the
//   coin store's onCoinAdded (removed again when destroyed).
// - UpdateResBar writes the coin total ("LifeTimeScore") into PointText.
// - DinoDefenseBtn loads "Dino_defense" (a "game" line defence_open {from:"runner"}),
//   DinoDefenseBtn1 loads "DinoTransform"; SwapBtn loads "Swap Dino" (a "game" line swap_open
//   {from:"runner"}).
// - OpenPanelGameEndUnlockItem(done) spawns panelGameEndItemUnlockPrefab under canvasOverlay640
//   and hands `done` to the spawned panel through unlockPanelInit (the unlock panel's Init);
//   OpenCoinShortagePanel spawns coinShortagePanelPrefab there. An empty template logs and
//   spawns nothing; both return the spawned root or null.
// - EnableHaptics / DisableHaptics swap the two toggle icons and turn HapticController's
//   HapticEnabled on / off, storing the choice (HapticController::SetEnabled). Start shows the
//   stored choice on the icons and hands it to the controller.
// - The shared references and the three screen routines (FadeDelayRoutine, Blink,
//   EnableTextRoutine) come from HudHolder (game/ui/hud_holder.h).
// - TotalScore, RewardValue, multiplyValue, NextButton and RewardAdBtn are kept for the scene
//   data; the runner's level-complete screen keeps its own.
// - The fight health bars (HelasthBar) live in game/ui/health_bar.h.
#pragma once

#include <functional>

#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/ui/ui.h"
#include "game/ui/health_bar.h"
#include "game/ui/hud_holder.h"

namespace Gorgostomp {

class UiManager : public HudHolder<UiManager> {
 public:
  eng::Ref<eng::Button> btnDino_Transform;
  eng::Ref<eng::Button> btnShop;
  eng::Ref<eng::Button> btnPgBoard;
  eng::Ref<eng::Button> btnSwap;  // "DINO SWAP" on the start screen
  eng::Template panelShopPrefab;
  eng::Template panelGameEndItemUnlockPrefab;
  eng::Template coinShortagePanelPrefab;
  // The unlock panel's Init on a spawned copy of panelGameEndItemUnlockPrefab.
  std::function<void(eng::GameObject* panel, std::function<void()> onComplete)> unlockPanelInit;
  eng::Ref<eng::GameObject> canvasOverlay1080;
  eng::Ref<eng::GameObject> canvasOverlay640;
  int _currentLevel = 0;

  void Start() override;
  void OnDestroy() override;

  void UpdateResBar();
  void DinoDefenseBtn();
  void DinoDefenseBtn1();
  void SwapBtn();
  void EnableHaptics();
  void DisableHaptics();
  eng::GameObject* OpenPanelGameEndUnlockItem(std::function<void()> onCompleteCallBack);
  eng::GameObject* OpenCoinShortagePanel();
};

}  // namespace Gorgostomp
