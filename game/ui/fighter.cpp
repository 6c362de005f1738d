/*
 * Plays out the tap fight between the player and the boss. A tap runs Fighter's LaserRoutine,
 * which lowers the enemy bar and calls the boss's GotHit or Death; the boss's own timer runs
 * Strike, which lowers the player bar after a delay. The two sides find each other through the
 * shared FightManager, whose startGame opens the fight and whose IsGameOver stops new taps and
 * strikes. Hit effects, recoil and the red flash run as tweens and routines beside this flow.
 */
#include "game/ui/fighter.h"

#include <map>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/ui/boss_rotator.h"
#include "game/ui/fight_manager.h"
#include "game/ui/health_bar.h"

namespace Gorgostomp {

namespace {

constexpr float kRecoilDepth = -0.48f;
constexpr float kRecoilTilt = -10.0f;
constexpr float kRecoilOut = 0.2f;
constexpr float kRecoilBack = 0.05f;
constexpr float kPlayerHitDelay = 0.15f;
constexpr float kFlashTime = 0.1f;

template <class T>
T* FirstInChildren(eng::GameObject* go) {
  return go ? go->GetComponentInChildren<T>(true) : nullptr;
}

// Shows `index` of `models` and hides the others; returns the shown one (null when out of range).
eng::GameObject* ShowOnly(const std::vector<eng::Ref<eng::GameObject>>& models, int index) {
  eng::GameObject* shown = nullptr;
  for (size_t i = 0; i < models.size(); ++i) {
    // Empty entries are skipped but keep their place, so index 2 still means the third entry.
    if (!models[i]) continue;
    const bool on = static_cast<int>(i) == index;
    models[i]->SetActive(on);
    if (on) shown = models[i].get();
  }
  return shown;
}

void Trigger(const eng::Ref<eng::Animator>& anim, const char* name) {
  if (anim) anim->SetTrigger(name);
}

void PlayFx(const eng::Ref<eng::ParticleSystem>& fx) {
  if (fx) fx->Play();
}

}  // namespace

void FightRecoil(eng::Transform* model) {
  if (!model) return;
  // The callbacks run 0.2 s later, when the model may be gone, so they hold a Ref and test it.
  eng::Ref<eng::Transform> t(model);
  eng::DOLocalMoveZ(model, kRecoilDepth, kRecoilOut).SetEase(eng::Ease::InSine).OnComplete([t] {
    if (t) eng::DOLocalMoveZ(t.get(), 0.0f, kRecoilBack);
  });
  eng::DOLocalRotate(model, {kRecoilTilt, 0.0f, 0.0f}, kRecoilOut)
      .SetEase(eng::Ease::InSine)
      .OnComplete([t] {
        if (t) eng::DOLocalRotate(t.get(), eng::Vector3::zero(), kRecoilBack);
      });
}

void FightShake() {
  if (eng::Camera* main = eng::Camera::main()) {
    eng::DOShakePosition(main->transform(), 0.2f, 0.5f, 10, 90.0f, false, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Fighter.

void Fighter::Start() {
  SelectRandom();
}

void Fighter::Update() {
  AttackRoutine();
}

void Fighter::SelectRandom() {
  if (_players.empty()) {
    eng::Log::Warn("Fighter: no player models to pick from; none is shown");
    return;
  }
  const int pick = eng::Random::Range(0, static_cast<int>(_players.size()));
  shown = ShowOnly(_players, pick);
  eng::GameObject* model = shown.get();
  if (!_anim) _anim = FirstInChildren<eng::Animator>(model);
  if (!HitFX) HitFX = FirstInChildren<eng::ParticleSystem>(model);
}

// The window runs on regardless of taps and canClick does not add up: three idle seconds still
// allow one attack. A tap 0.5 s into a window can be followed by another about 0.1 s later, when
// the next window opens.
void Fighter::AttackRoutine() {
  timer += eng::Time::deltaTime;
  if (timer >= kWindow) {
    timer = 0.0f;
    canClick = true;
  }
  FightManager* manager = _manager.get();
  if (eng::Input::GetMouseButtonDown(0) && canClick && manager && manager->startGame &&
      !manager->IsGameOver) {
    canClick = false;
    StartCoroutine(LaserRoutine());
  }
}

FighterBoss* Fighter::Opponent() const {
  if (!_manager || !_manager->Boss) return nullptr;
  return _manager->Boss->GetComponent<FighterBoss>();
}

eng::Routine Fighter::LaserRoutine() {
  Trigger(_anim, "Attack");
  FightManager* manager = _manager.get();
  if (!manager) co_return;
  manager->PlayGunShot();
  const FightHud hud = manager->Hud();
  if (hud.praise) hud.praise();
  float health = 0.0f;
  if (hud.enemyBar) {
    hud.enemyBar->Current -= kDamage;
    health = hud.enemyBar->Current;
  } else {
    eng::Log::Warn("Fighter: the HUD has no enemy health bar; the attack does no damage");
  }
  if (hud.blink) hud.blink();
  FighterBoss* boss = Opponent();
  if (boss) boss->GotHit();
  eng::GameEvent("boss_hit").Int("health", static_cast<int>(health)).Emit();
  if (!hud.enemyBar) co_return;
  // One more hit wins: from 20, a tap leaves 10 and shows FinishHim, and the next leaves 0 and
  // takes the branch below. Death sets IsGameOver, which makes AttackRoutine refuse further taps.
  if (health == kDamage) {
    ShowPiece(hud.FinishHim, true);
  } else if (health <= 0.0f) {
    ShowPiece(hud.FinishHim, false);
    if (boss) boss->Death();
    ShowPiece(hud.TapFastPanel, false);
  }
}

void Fighter::DeathAnim() {
  Trigger(_anim, "Die");
}

eng::Routine Fighter::GotHit() {
  co_await eng::Wait(kPlayerHitDelay);
  PlayFx(HitFX);
  if (shown) FightRecoil(shown->transform());
}

// ---------------------------------------------------------------------------------------------
// FighterBoss.

void FighterBoss::Start() {
  int index = eng::PlayerPrefs::GetInt(BossKey(), 0);
  if (index < 0 || index >= BossCount()) {
    eng::Log::Warn(std::string("FighterBoss: stored \"") + BossKey() + "\" = " +
                   std::to_string(index) + " is out of range; showing boss 0");
    index = 0;
  }
  if (_bosses.empty()) {
    eng::Log::Warn("FighterBoss: no boss models; none is shown");
    return;
  }
  shown = ShowOnly(_bosses, index);
  // An index below BossCount() can still point past _bosses or at an empty entry, for example 4
  // with three models. The first call has then hidden every model, so entry 0 is shown instead.
  if (!shown) {
    eng::Log::Warn("FighterBoss: no boss model " + std::to_string(index) + "; showing the first");
    shown = ShowOnly(_bosses, 0);
  }
  if (!Anim) Anim = FirstInChildren<eng::Animator>(shown.get());
  if (!HitFX) HitFX = FirstInChildren<eng::ParticleSystem>(shown.get());
}

void FighterBoss::Update() {
  FightManager* manager = _manager.get();
  // Returning before the timer moves means the boss counts only fight time. With the default
  // AttackDelay the first strike comes about 4 s after StartGame, not after the scene start.
  if (!manager || !manager->startGame || manager->IsGameOver) return;
  timer += eng::Time::deltaTime;
  if (timer >= AttackDelay) Strike();
}

void FighterBoss::OnDestroy() {
  EndFlash();
}

Fighter* FighterBoss::Opponent() const {
  if (!_manager || !_manager->Player) return nullptr;
  return _manager->Player->GetComponent<Fighter>();
}

void FighterBoss::Strike() {
  if (_manager) _manager->PlayHitByEnemy();
  timer = 0.0f;
  Trigger(Anim, "Attack");
  // Started on the player, so the recoil routine belongs to the player's component. It lands at
  // 0.15 s, ahead of the damage at 0.5 s.
  if (Fighter* player = Opponent()) player->StartCoroutine(player->GotHit());
  StartCoroutine(HealthDecreaseRoutine());
}

eng::Routine FighterBoss::HealthDecreaseRoutine() {
  co_await eng::Wait(kStrikeDelay);
  FightManager* manager = _manager.get();
  if (!manager) co_return;
  FightShake();
  const FightHud hud = manager->Hud();
  if (!hud.playerBar) {
    eng::Log::Warn("FighterBoss: the HUD has no player health bar; the strike does no damage");
    co_return;
  }
  hud.playerBar->Current -= kDamage;
  const float health = hud.playerBar->Current;
  eng::GameEvent("player_hit").Int("health", static_cast<int>(health)).Emit();
  // From 100 the bar goes 80, 60, 40, 20, 0, so the fifth strike loses the fight. isDead keeps a
  // strike still waiting when the boss fell from turning the win into a loss.
  if (health != 0.0f || isDead) co_return;
  if (Fighter* player = Opponent()) player->DeathAnim();
  manager->IsGameOver = true;
  ShowPiece(hud.FightUi, false);
  ShowPiece(hud.EndUi, true);
  eng::GameEvent("fight_lost").Emit();
}

void FighterBoss::GotHit() {
  FightShake();
  PlayFx(HitFX);
  Trigger(Anim, "Hit");
  if (shown) FightRecoil(shown->transform());
  StartCoroutine(RedFadeOnMat());
}

// A hit during a running flash has to restore the materials first. Otherwise the red copy would be
// recorded as the original and put back as such, leaving the model red.
eng::Routine FighterBoss::RedFadeOnMat() {
  // Shared materials stay untouched: each renderer draws a red copy of its own material for a
  // moment, so every other user of the model's materials keeps its colours.
  EndFlash();
  if (!shown) co_return;
  for (eng::MeshRenderer* r : shown->GetComponentsInChildren<eng::MeshRenderer>()) {
    const std::shared_ptr<eng::Material> original = r->sharedMaterial();
    // Renderers sharing a material share one red copy, and later hits reuse it. A renderer without
    // a material gets a copy of the default one, and its null is what EndFlash puts back.
    std::shared_ptr<eng::Material>& red = redCopies_[original];
    if (!red) {
      red = std::make_shared<eng::Material>(original ? *original : *eng::DefaultMaterial());
      red->name += " (Hit)";
    }
    red->SetColor("_Color", eng::Color::red());
    flashed_.emplace_back(eng::Ref<eng::MeshRenderer>(r), original);
    r->SetSharedMaterial(red);
  }
  co_await eng::Wait(kFlashTime);
  EndFlash();
}

// Clearing the list makes repeated calls harmless, which matters because the next hit, the flash's
// own timer, the boss's defeat and its destruction all end here.
void FighterBoss::EndFlash() {
  for (auto& [renderer, original] : flashed_) {
    if (renderer) renderer->SetSharedMaterial(original);
  }
  flashed_.clear();
}

// Setting isDead and IsGameOver here ends the fight at once, while the victory panel follows about
// 1.8 s later (0.3 + 1.5) through EndDelay.
void FighterBoss::Death() {
  isDead = true;
  StartCoroutine(BossDisapearRoutine());
  if (_manager) ShowPiece(_manager->Hud().FightUi, false);
  Trigger(Anim, "Death");
  if (_manager) _manager->IsGameOver = true;
  eng::GameEvent("fight_won").Emit();
}

eng::Routine FighterBoss::BossDisapearRoutine() {
  if (shown) {
    if (auto* spin = shown->GetComponentInChildren<SimpleRotator>(true)) spin->SetEnabled(true);
  }
  PlayFx(PoofFX);
  co_await eng::Wait(kPoofToSkull);
  PlayFx(SkullFX);
  EndFlash();
  if (shown) shown->SetActive(false);
  co_await eng::Wait(kSkullToPanel);
  EndDelay();
}

void FighterBoss::EndDelay() {
  FightManager* manager = _manager.get();
  if (!manager) return;
  // The panel is shown before GameEnd, so subscribers to OnFightEndEvent run with it already up.
  ShowPiece(manager->Hud().CompleteUI, true);
  manager->GameEnd();
}

}  // namespace Gorgostomp
