/*
 * Opens the tap fight with two timers started together, one for the intro panel and one for the
 * fight. StartGame sets startGame, which Fighter needs to accept taps and FighterBoss to count
 * toward a strike.
 */
#include "game/ui/fight_manager.h"

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Gorgostomp {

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

// An unbound hook yields null pointers and empty functions, so callers must test each piece.
FightHud FightManager::Hud() const {
  return hooks.hud ? hooks.hud() : FightHud{};
}

void FightManager::PlayGunShot() const {
  if (hooks.gunShot) hooks.gunShot();
}

void FightManager::PlayHitByEnemy() const {
  if (hooks.hitByEnemy) hooks.hitByEnemy();
}

}  // namespace Gorgostomp
