/*
 * Wires the runner HUD once in Start, then answers button clicks and coin events. Buttons either
 * load another scene or spawn a panel from a template under one of the two overlay canvases, with
 * a shared helper that handles a missing template. Labels are filled from stored progress and
 * coins, and the haptic toggle goes through its controller, so the HUD itself keeps little state.
 */
#include "game/runner/hud/ui_manager.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/progress.h"
#include "game/runner/game_manager.h"
#include "game/runner/scene_rule.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"
#include "game/services/haptic_controller.h"
#include "game/ui/key_manager_ui.h"
#include "game/ui/pg_board.h"

namespace Gorgostomp {

namespace {
// Takes a pointer to member so the clip is looked up on whichever sound manager exists at the
// click; with none the click is silent.
void PlayEffect(SoundManager::Clip SoundManager::*clip) {
  if (SoundManager* sound = SoundManager::SharedManager()) sound->PlaySFX(sound->*clip);
}

eng::GameObject* Spawn(const eng::Template& tmpl, const eng::Ref<eng::GameObject>& parent,
                       const char* what) {
  if (!tmpl) {
    eng::Log::Warn(std::string("hud: no ") + what + " template; nothing opened");
    return nullptr;
  }
  return eng::Instantiate(tmpl, parent ? parent->transform() : nullptr);
}
}  // namespace

void UiManager::Start() {
  if (btnDino_defense) btnDino_defense->onClick.AddListener(this, &UiManager::DinoDefenseBtn);
  if (btnShop) {
    // The lambda reads the template and canvas at the click, so values assigned after Start still
    // count.
    btnShop->onClick.AddListener(this, [this] {
      PlayEffect(&SoundManager::shopBtnSFX);
      Spawn(panelShopPrefab, canvasOverlay1080, "shop panel");
    });
  }
  if (btnPgBoard) {
    btnPgBoard->onClick.AddListener(this, [this] {
      PlayEffect(&SoundManager::pgBoardBtnSFX);
      PgBoardLoader::instance().OpenPgBoard(canvasOverlay640.get());
    });
  }
  if (scoreText) scoreText->text = std::to_string(StorageManager::GetTotalCoin());
  ::Singleton::Singleton<UiManager>::Start();

  _currentLevel = gs::progress::CurrentScene();
  currentLevelText = gs::progress::CurrentSceneText();
  // The label uses the text counter, not the scene index; a stored 0 reads "Level 1".
  if (LevelText) LevelText->text = "Level " + std::to_string(currentLevelText + 1);

  // Instance is read once here, so a manager created after this Start leaves the buttons as they
  // were.
  if (GameManager* gm = GameManager::Instance.get()) {
    gm->UiButtonsSetActive(GameManager::GetCurrentLevel() > 0);
  }
  if (KeyManagerUI* keys = KeyManagerUI::Instance.get()) {
    keys->KeyBarSetActive(GameManager::GetCurrentLevel() > 0);
  }
  StorageManager::onCoinAdded.Add(this, &UiManager::UpdateResBar);
  ShowHapticsIcons(Morvik::HapticController::LoadChoice());
}

void UiManager::OnDestroy() {
  ::Singleton::Singleton<UiManager>::OnDestroy();
  StorageManager::onCoinAdded.Remove(this, &UiManager::UpdateResBar);
}

// Start fills scoreText, while coin events refresh PointText here.
void UiManager::UpdateResBar() {
  if (PointText) PointText->text = std::to_string(StorageManager::GetTotalCoin());
}

void UiManager::DinoDefenseBtn() {
  eng::GameEvent("defence_open").Str("from", "runner").Emit();
  eng::SceneManager::LoadScene("Dino_defense");
}

void UiManager::DinoDefenseBtn1() {
  eng::SceneManager::LoadScene("DinoTransform");
}

void UiManager::SwapBtn() {
  eng::GameEvent("swap_open").Str("from", "runner").Emit();
  eng::SceneManager::LoadScene(gs::kSwapScene);
}

void UiManager::EnableHaptics() {
  ShowHapticsIcons(true);
  Morvik::HapticController::SetEnabled(true);
}

void UiManager::DisableHaptics() {
  ShowHapticsIcons(false);
  Morvik::HapticController::SetEnabled(false);
}

eng::GameObject* UiManager::OpenPanelGameEndUnlockItem(std::function<void()> onCompleteCallBack) {
  eng::GameObject* panel = Spawn(panelGameEndItemUnlockPrefab, canvasOverlay640, "unlock panel");
  // The callback is handed over only when both the panel and the init hook exist; otherwise it is
  // dropped without being run.
  if (panel && unlockPanelInit) unlockPanelInit(panel, std::move(onCompleteCallBack));
  return panel;
}

eng::GameObject* UiManager::OpenCoinShortagePanel() {
  return Spawn(coinShortagePanelPrefab, canvasOverlay640, "coin-shortage panel");
}

}  // namespace Gorgostomp
