// game/runner/transform: Gorgostomp::DTGoForward, the forward mover on the transform player rig.
//
// Contract
// - _col is the DTCollsion below the rig (taken in Awake when unset). Start subscribes, on the
//   body's events: OnAttack -> AttackSpeed, OnSpeedBoost -> BoostSpeed, OnDefaultgateCollsion ->
//   DefaultSpeed, OnFlyGateCollsion -> FlySpeed, OnFishGateCollsion -> FishSpeed, OnEolEvent ->
//   EolSpeed; and DTGameManager::OnWarningEvent -> DecreseSpeed. All are removed when it goes.
// - Update: while the level manager's StartGame is set and GameOver is not, the rig moves in its
//   own space along its up axis (GoUp) or its forward axis by _defaultspeed x deltaTime (scaled
//   time, so slow motion slows it).
// - Speeds: DefaultSpeed 1, SpeedZero 0, DecreseSpeed 0.05, BoostSpeed _boostSpeed, FishSpeed
//   _fishSpeed, FlySpeed _flySpeed, AttackSpeed _attackSpeed, EolSpeed _eolBoostSpeed.
// - Trace (kind "game"): "speed" {value, cause} at every change (cause: the setter's name).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Gorgostomp {

class DTCollsion;

class DTGoForward : public eng::MonoBehaviour {
 public:
  // Scene settings (metres per second).
  float _defaultspeed = 6.0f;
  float _fishSpeed = 5.0f;
  float _flySpeed = 7.5f;
  float _boostSpeed = 9.0f;
  float _attackSpeed = 6.0f;
  float _eolBoostSpeed = 7.0f;

  eng::Ref<DTCollsion> _col;
  bool GoUp = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void DefaultSpeed();
  void SpeedZero();
  void FlySpeed();
  void FishSpeed();
  void BoostSpeed();
  void AttackSpeed();
  void EolSpeed();
  void DecreseSpeed();
};

}  // namespace Gorgostomp
