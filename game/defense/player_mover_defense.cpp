/*
 * Keeps the state of one walking dinosaur. The methods mostly set flags and end times, such as
 * goneAt and contactsOnAt, that the crowd acts on later. Reset clears that state for another life.
 */
#include "game/defense/player_mover_defense.h"

#include "engine/prefs/prefs.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/difficulty.h"

namespace dino_defense {

float PlayerMoverDefense::CopyOffset(int i) {
  // Copies fan out in pairs: i = 0, 1, 2, 3 gives -0.5, 0.5, -1, 1.
  const float step = static_cast<float>(i / 2 + 1) * 0.5f;
  return i % 2 == 1 ? step : -step;
}

void PlayerMoverDefense::Start() {
  Level();
}

void PlayerMoverDefense::Level() {
  const DefenseCrowd* crowd = DefenseCrowd::Current();
  levelNo = crowd ? crowd->levelNo : eng::PlayerPrefs::GetInt(kLevelKey, 0);
  // Always computed from baseSpeed, so repeated calls do not stack the raise.
  speed = enemy ? EnemySpeed(baseSpeed, levelNo) : baseSpeed;
}

void PlayerMoverDefense::Reset() {
  Level();
  health = baseHealth;
  lookActive = false;
  lookObject.reset();
  fromGate.reset();
  dying = false;
  contactsOff = false;
  sliding = false;
}

void PlayerMoverDefense::OnEnable() {
  if (DefenseCrowd* crowd = DefenseCrowd::Current()) crowd->Join(this);
}

void PlayerMoverDefense::OnDisable() {
  if (DefenseCrowd* crowd = DefenseCrowd::Current()) crowd->Leave(this);
}

void PlayerMoverDefense::Die(bool quietly) {
  // A second call would push goneAt further back.
  if (dying) return;
  dying = true;
  speed = 0.0f;
  contactsOff = true;
  goneAt = eng::Time::time + 0.5f;
  if (!quietly) {
    if (body) body->SetActive(false);
    if (destroyParticle) destroyParticle->SetActive(true);
  }
}

void PlayerMoverDefense::temporaryColliderOff() {
  contactsOff = true;
  contactsOnAt = eng::Time::time + 1.0f;
}

void PlayerMoverDefense::MovementX(float x) { SlideX(x, 0.5f); }

void PlayerMoverDefense::SlideX(float x, float seconds) {
  sliding = true;
  slideFrom = transform()->position().x;
  slideTo = x;
  slideStart = eng::Time::time;
  // Keeps the duration above zero for whoever divides by it.
  slideTime = seconds > 0.0f ? seconds : 1e-3f;
}

}  // namespace dino_defense
