// game/ui: Gorgostomp::UiManager, the HUD manager of the runner scene (single instance).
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
// - DinoDefenseBtn loads "Dino_defense", DinoDefenseBtn1 loads "DinoTransform".
// - OpenPanelGameEndUnlockItem(done) spawns panelGameEndItemUnlockPrefab under canvasOverlay640
//   and hands `done` to the spawned panel through unlockPanelInit (the unlock panel's Init);
//   OpenCoinShortagePanel spawns coinShortagePanelPrefab there. An empty template logs and
//   spawns nothing; both return the spawned root or null.
// - EnableHaptics / DisableHaptics swap the two toggle icons; nothing is stored.
// - Routines for callers to start on their own component (each holds a Ref to the HUD, so a HUD
//   destroyed mid-wait ends it): FadeDelayRoutine shows FadeIn for 0.9 s; Blink turns the image on
//   EnemyHealthBar's third child white for 0.001 s, then red; EnableTextRoutine shows PopUpText
//   with "WOW", "AWESOME", "NICE" or "PERFECT" (eng::Random) for 0.8 s.
// - TotalScore, RewardValue, multiplyValue, NextButton and RewardAdBtn are kept for the scene
//   data; the runner's level-complete screen keeps its own.
// - The fight health bars (HelasthBar) live in game/ui/health_bar.h.
#pragma once

#include <functional>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"
#include "game/ui/health_bar.h"

namespace Gorgostomp {

class UiManager : public Singleton::Singleton<UiManager> {
 public:
  eng::Ref<eng::Button> btnDino_Transform;
  eng::Ref<eng::Button> btnDino_defense;
  eng::Ref<eng::Button> btnShop;
  eng::Ref<eng::Button> btnPgBoard;
  eng::Template panelShopPrefab;
  eng::Template panelGameEndItemUnlockPrefab;
  eng::Template coinShortagePanelPrefab;
  // The unlock panel's Init on a spawned copy of panelGameEndItemUnlockPrefab.
  std::function<void(eng::GameObject* panel, std::function<void()> onComplete)> unlockPanelInit;
  eng::Ref<eng::GameObject> canvasOverlay1080;
  eng::Ref<eng::GameObject> canvasOverlay640;
  eng::Ref<eng::Image> ProgressbarImg;
  eng::Ref<eng::GameObject> PlayerHealthBar;
  eng::Ref<eng::GameObject> EnemyHealthBar;
  eng::Ref<eng::GameObject> FinishHim;
  eng::Ref<eng::Text> PopUpText;
  eng::Ref<eng::Text> LevelText;
  eng::Ref<eng::GameObject> StartUI;
  eng::Ref<eng::GameObject> EndUi;
  eng::Ref<eng::GameObject> CompleteUI;
  eng::Ref<eng::GameObject> FadeIn;
  eng::Ref<eng::GameObject> UnlockPanel;
  eng::Ref<eng::GameObject> FightUi;
  eng::Ref<eng::GameObject> ProgressBar;
  eng::Ref<eng::GameObject> TapFastPanel;
  eng::Ref<eng::Text> TotalText;
  eng::Ref<eng::Text> PointText;
  eng::Ref<eng::Text> NormalCoin;
  eng::Ref<eng::GameObject> enable;
  eng::Ref<eng::GameObject> disable;
  eng::Ref<eng::Text> scoreText;
  int _currentLevel = 0;
  int currentLevelText = 0;

  // Kept for the scene data (see the contract).
  int TotalScore = 0;
  int RewardValue = 0;
  int multiplyValue = 2;
  eng::Ref<eng::GameObject> NextButton;
  eng::Ref<eng::GameObject> RewardAdBtn;

  void Start() override;
  void OnDestroy() override;

  void UpdateResBar();
  void DinoDefenseBtn();
  void DinoDefenseBtn1();
  void EnableHaptics();
  void DisableHaptics();
  eng::GameObject* OpenPanelGameEndUnlockItem(std::function<void()> onCompleteCallBack);
  eng::GameObject* OpenCoinShortagePanel();

  eng::Routine FadeDelayRoutine();
  eng::Routine Blink();
  eng::Routine EnableTextRoutine();
};

}  // namespace Gorgostomp
