/*
 * Moves the rig each frame at one current speed, which collision and warning events overwrite.
 * Each setter replaces _defaultspeed outright and nothing keeps the previous value, so the last
 * event to fire sets the pace until another arrives. Update only reads that field, and until the
 * first event it holds the scene's own value.
 */
#include "game/runner/transform/dt_go_forward.h"

#include <string_view>

#include "engine/core/core.h"
#include "engine/core/trace.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_game_manager.h"

namespace Gorgostomp {

namespace {
void TraceSpeed(float value, std::string_view cause) {
  eng::GameEvent("speed").Num("value", value).Str("cause", cause).Emit();
}
}  // namespace

void DTGoForward::Awake() {
  if (!_col) _col = GetComponentInChildren<DTCollsion>(true);
}

void DTGoForward::Start() {
  // Repeats the Awake lookup for a body that could not be found then; without _col, none of the
  // gate, boost or attack handlers get bound.
  if (!_col) _col = GetComponentInChildren<DTCollsion>(true);
  if (DTCollsion* col = _col.get()) {
    col->OnAttack.Add(this, &DTGoForward::AttackSpeed);
    col->OnSpeedBoost.Add(this, &DTGoForward::BoostSpeed);
    col->OnDefaultgateCollsion.Add(this, &DTGoForward::DefaultSpeed);
    col->OnFlyGateCollsion.Add(this, &DTGoForward::FlySpeed);
    col->OnFishGateCollsion.Add(this, &DTGoForward::FishSpeed);
    col->OnEolEvent.Add(this, &DTGoForward::EolSpeed);
  } else {
    eng::Log::Warn("DTGoForward: no DTCollsion below the rig; only the warning changes the speed");
  }
  DTGameManager::OnWarningEvent.Add(this, &DTGoForward::DecreseSpeed);
}

void DTGoForward::OnDestroy() {
  if (DTCollsion* col = _col.get()) {
    col->OnAttack.RemoveAll(this);
    col->OnSpeedBoost.RemoveAll(this);
    col->OnDefaultgateCollsion.RemoveAll(this);
    col->OnFlyGateCollsion.RemoveAll(this);
    col->OnFishGateCollsion.RemoveAll(this);
    col->OnEolEvent.RemoveAll(this);
  }
  // Stands outside the _col test because Start subscribes here with or without a body, and this
  // static event outlives the object.
  DTGameManager::OnWarningEvent.RemoveAll(this);
}

void DTGoForward::Update() {
  DTGameManager* gm = DTGameManager::Instance.get();
  if (!gm || !gm->StartGame || gm->GameOver) return;
  const eng::Vector3 axis = GoUp ? eng::Vector3::up() : eng::Vector3::forward();
  // At speed 6 and a frame of 0.02 s the step is 0.12 units; Space::Self makes it follow the rig's
  // rotation.
  transform()->Translate(axis * (_defaultspeed * eng::Time::deltaTime), eng::Space::Self);
}

void DTGoForward::DefaultSpeed() {
  // Writes a fixed 1, not the scene value, which is lost once a setter has run.
  _defaultspeed = 1.0f;
  TraceSpeed(_defaultspeed, "DefaultSpeed");
}
void DTGoForward::SpeedZero() {
  _defaultspeed = 0.0f;
  TraceSpeed(_defaultspeed, "SpeedZero");
}
void DTGoForward::FlySpeed() {
  _defaultspeed = _flySpeed;
  TraceSpeed(_defaultspeed, "FlySpeed");
}
void DTGoForward::FishSpeed() {
  _defaultspeed = _fishSpeed;
  TraceSpeed(_defaultspeed, "FishSpeed");
}
void DTGoForward::BoostSpeed() {
  _defaultspeed = _boostSpeed;
  TraceSpeed(_defaultspeed, "BoostSpeed");
}
void DTGoForward::AttackSpeed() {
  _defaultspeed = _attackSpeed;
  TraceSpeed(_defaultspeed, "AttackSpeed");
}
void DTGoForward::EolSpeed() {
  _defaultspeed = _eolBoostSpeed;
  TraceSpeed(_defaultspeed, "EolSpeed");
}
void DTGoForward::DecreseSpeed() {
  _defaultspeed = 0.05f;
  TraceSpeed(_defaultspeed, "DecreseSpeed");
}

}  // namespace Gorgostomp
