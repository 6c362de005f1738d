/*
 * Handles what surrounds the boss fight: the continue and retry steps, the completion panel that
 * waits for the level-end event, and the choice of which boss model is visible. BigBoss picks from
 * saved progress, BossSelector at random, and both show the result through ShowOnly.
 */
#include "game/ui/boss_ui.h"

#include <string>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"

namespace Gorgostomp {

namespace {

// Null slots are skipped but keep their index; an index matching no slot hides every model.
void ShowOnly(const std::vector<eng::Ref<eng::GameObject>>& models, int index) {
  for (size_t k = 0; k < models.size(); ++k) {
    if (models[k]) models[k]->SetActive(static_cast<int>(k) == index);
  }
}

}  // namespace

void BossUi::LoadMainScene() {
  if (!nextLevel) {
    eng::Log::Warn("BossUi: no next-level step is bound; the continue button does nothing");
    return;
  }
  nextLevel();
}

void BossUi::Reset() {
  eng::SceneManager::LoadScene("Boss");
}

void FightCompleteUi::Start() {
  gameObject()->SetActive(false);
  if (levelEnd) levelEnd->Add(this, &FightCompleteUi::EnableGameObject);
  // Remembers the event actually joined, so OnDestroy removes the handler from that one even if
  // levelEnd is changed later.
  subscribed_ = levelEnd;
}

void FightCompleteUi::OnDestroy() {
  if (subscribed_) subscribed_->Remove(this, &FightCompleteUi::EnableGameObject);
}

void FightCompleteUi::EnableGameObject() {
  gameObject()->SetActive(true);
}

void FightCompleteUi::LoadLevel() {
  if (nextLevel) nextLevel->Invoke();
}

void BigBoss::Start() {
  const int a = eng::PlayerPrefs::GetInt(CounterKey(), 0);
  levelNo = a + 1;
  const int stored = eng::PlayerPrefs::GetInt(BossKey(), 0);
  int index = stored;
  // A saved counter of 3 makes levelNo 4, so the boss moves on by the raised count. Landing
  // exactly on BossCount() wraps to 0; anything further falls to the range check below, which
  // warns and also uses 0.
  if (levelNo % 4 == 0) {
    count += 1;
    index += count;
    if (index == BossCount()) index = 0;
  }
  if (index < 0 || index >= BossCount()) {
    eng::Log::Warn(std::string("BigBoss: \"") + BossKey() + "\" = " + std::to_string(index) +
                   " is out of range; using 0");
    index = 0;
  }
  if (index != stored) eng::PlayerPrefs::SetInt(BossKey(), index);
  ShowOnly(_bosses, index);
}

void BossSelector::Awake() {
  // Leaves i unchanged when there is nothing to pick from.
  if (Boss.empty()) return;
  i = eng::Random::Range(0, static_cast<int>(Boss.size()));
  ShowOnly(Boss, i);
}

}  // namespace Gorgostomp
