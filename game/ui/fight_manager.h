// game/ui: Gorgostomp::FightManager, the fight state and timeline of the tap fight in its own
// scene ("Boss"), and FightHud, the HUD pieces the fight works on.
//
// Contract
// - Timeline, from the manager's Start: PanelActivate shows _PanelUi (the intro panel) 1 s
//   later; StartDelay calls StartGame 4.2 s after the start. A manager deactivated or destroyed
//   before then stops both (its routines stop with it).
// - StartGame: raises OnFightStartEvent, shows FightPanel and the HUD's TapFastPanel, sets
//   startGame, plays the AudioSource on the manager's own object (the fight music, when there
//   is one) and writes the game event "fight_start".
// - GameEnd(): the fight is over and the victory panel shows; raises OnFightEndEvent, once per
//   call. Subscribers (the scene's CameraController) hear it while both live; a subscriber
//   destroyed first is skipped and dropped.
// - IsGameOver is set by the fighters when either side is defeated; Boss and Player are the
//   objects carrying the FighterBoss and the Fighter (game/ui/fighter.h).
// - Hud() gathers the HUD manager's fight pieces through hooks.hud (the scene builder binds it
//   to its HUD manager with FightHudOf: UiManager in "Boss", DTUiManager in "DTBoss"). Without
//   the hook, or with a piece missing, callers skip what is not there. PlayGunShot /
//   PlayHitByEnemy call hooks.gunShot / hooks.hitByEnemy (the scene's sound manager's GunShot
//   and HitByEnemySFX); unset, they play nothing.
// - A manager without any references (the runner camera's tests make one) runs its timeline
//   and does nothing visible.
// - Main thread only.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/ui/health_bar.h"

namespace Gorgostomp {

// The HUD pieces of the fight, read fresh from the HUD manager at each use.
struct FightHud {
  FightHealthBar* playerBar = nullptr;
  FightHealthBar* enemyBar = nullptr;
  eng::GameObject* FinishHim = nullptr;
  eng::GameObject* FightUi = nullptr;
  eng::GameObject* EndUi = nullptr;
  eng::GameObject* CompleteUI = nullptr;
  eng::GameObject* TapFastPanel = nullptr;
  // Start the HUD's praise text (EnableTextRoutine) and its enemy-bar blink (Blink).
  std::function<void()> praise;
  std::function<void()> blink;
};

// The fight pieces of a HUD manager (HudHolder<Self>: UiManager, DTUiManager); empty for null.
template <class HudManager>
FightHud FightHudOf(HudManager* ui) {
  FightHud hud;
  if (!ui) return hud;
  if (ui->PlayerHealthBar) hud.playerBar = ui->PlayerHealthBar->template GetComponent<FightHealthBar>();
  if (ui->EnemyHealthBar) hud.enemyBar = ui->EnemyHealthBar->template GetComponent<FightHealthBar>();
  hud.FinishHim = ui->FinishHim.get();
  hud.FightUi = ui->FightUi.get();
  hud.EndUi = ui->EndUi.get();
  hud.CompleteUI = ui->CompleteUI.get();
  hud.TapFastPanel = ui->TapFastPanel.get();
  eng::Ref<HudManager> ref(ui);
  hud.praise = [ref] {
    if (ref) ref->StartCoroutine(ref->EnableTextRoutine());
  };
  hud.blink = [ref] {
    if (ref) ref->StartCoroutine(ref->Blink());
  };
  return hud;
}

// What the scene builder binds a fight manager to.
struct FightHooks {
  std::function<FightHud()> hud;
  std::function<void()> gunShot;
  std::function<void()> hitByEnemy;
};

// Shows or hides a HUD piece that may be missing.
inline void ShowPiece(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

class FightManager : public eng::MonoBehaviour {
 public:
  static constexpr float kPanelDelay = 1.0f;
  static constexpr float kStartDelay = 4.2f;

  eng::Event OnFightStartEvent;
  eng::Event OnFightEndEvent;
  eng::Ref<eng::GameObject> _PanelUi;
  eng::Ref<eng::GameObject> FightPanel;
  bool IsGameOver = false;
  eng::Ref<eng::GameObject> Boss;
  eng::Ref<eng::GameObject> Player;
  bool startGame = false;
  FightHooks hooks;

  void Start() override;

  eng::Routine PanelActivate();
  eng::Routine StartDelay();
  void StartGame();
  // The fight is over and the victory panel shows: raises OnFightEndEvent.
  void GameEnd();

  FightHud Hud() const;
  void PlayGunShot() const;
  void PlayHitByEnemy() const;
};

}  // namespace Gorgostomp
