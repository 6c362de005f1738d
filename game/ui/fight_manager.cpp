#include "game/ui/fight_manager.h"

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/sound_manager.h"
#include "game/ui/health_bar.h"

namespace Gorgostomp {

namespace {

eng::GameObject* Piece(const eng::Ref<eng::GameObject>& go) {
  return go.get();
}

}  // namespace

void FightManager::Start() {
  StartCoroutine(PanelActivate());
  StartCoroutine(StartDelay());
}

eng::Routine FightManager::PanelActivate() {
  co_await eng::Wait(kPanelDelay);
  ShowPiece(_PanelUi.get(), true);
}

eng::Routine FightManager::StartDelay() {
  co_await eng::Wait(kStartDelay);
  StartGame();
}

void FightManager::StartGame() {
  OnFightStartEvent.Invoke();
  ShowPiece(FightPanel.get(), true);
  ShowPiece(Hud().TapFastPanel, true);
  startGame = true;
  if (eng::AudioSource* music = GetComponent<eng::AudioSource>()) music->Play();
  eng::GameEvent("fight_start").Emit();
}

void FightManager::GameEnd() {
  OnFightEndEvent.Invoke();
}

FightHud FightManager::Hud() const {
  FightHud hud;
  UiManager* ui = UiManager::s_Instance.get();
  if (!ui) return hud;
  if (ui->PlayerHealthBar) hud.playerBar = ui->PlayerHealthBar->GetComponent<HelasthBar>();
  if (ui->EnemyHealthBar) hud.enemyBar = ui->EnemyHealthBar->GetComponent<HelasthBar>();
  hud.FinishHim = Piece(ui->FinishHim);
  hud.FightUi = Piece(ui->FightUi);
  hud.EndUi = Piece(ui->EndUi);
  hud.CompleteUI = Piece(ui->CompleteUI);
  hud.TapFastPanel = Piece(ui->TapFastPanel);
  eng::Ref<UiManager> ref(ui);
  hud.praise = [ref] {
    if (ref) ref->StartCoroutine(ref->EnableTextRoutine());
  };
  hud.blink = [ref] {
    if (ref) ref->StartCoroutine(ref->Blink());
  };
  return hud;
}

void FightManager::PlayGunShot() const {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->GunShot);
}

void FightManager::PlayHitByEnemy() const {
  if (SoundManager* sm = SoundManager::SharedManager()) sm->PlaySFX(sm->HitByEnemySFX);
}

}  // namespace Gorgostomp
