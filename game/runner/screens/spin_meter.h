// game/runner/screens: Gorgostomp::SpinMeterLevelComplete, the needle over the coin multipliers on
// the runner's level-complete screen.
//
// Contract
// - Start (the meter's first frame on screen): hides rewardSystem2X; starts the needle tween,
//   which turns `indicator` about the screen normal (local z) from its rest angle to -90 degrees
//   in 1 s and back, forever (yoyo, default ease OutQuad); binds btnWatchAd to WatchAdCallBack and
//   btnNext to NextCallBack of the level-complete screen that contains the meter (the nearest
//   LevelCompleteUi on this object or a parent, unless levelComplete is set).
// - Every frame: txtRewardValue shows R x GetCurrentMultiplier() (R = the coin store's
//   RewardValue).
// - GetCurrentMultiplier: the needle's signed angle a in (-180, 180], rounded to 1/1000 degree so
//   the zone edges are exact: 60 <= a <= 90 -> 2; 25 <= a < 60 -> 3; -25 <= a < 25 -> 5;
//   -60 <= a < -25 -> 3; -90 <= a < -60 -> 2. Stored in _currentRewardMultiplier. Outside
//   -90..90 the stored value (initially 0) is returned unchanged.
// - WatchAdCallBack: the screen's multiplyValue = GetCurrentMultiplier() (the angle at the tap),
//   then its MultiplyCoins.
// - MultiplierForAngle is the zone rule on its own.
// - The transform twin is DTSpinMeterLevelComplete (game/runner/transform/dt_spin_meter.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class LevelCompleteUi;

class SpinMeterLevelComplete : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> rewardSystem2X;
  eng::Ref<eng::Transform> indicator;
  int _currentRewardMultiplier = 0;
  eng::Ref<eng::Button> btnWatchAd;
  eng::Ref<eng::Button> btnNext;
  eng::Ref<eng::Text> txtRewardValue;
  eng::Ref<LevelCompleteUi> levelComplete;

  void Start() override;
  void Update() override;

  void MeterMovement();
  int GetCurrentMultiplier();
  virtual void WatchAdCallBack();

  // The needle's signed angle in degrees, (-180, 180], rounded to 1/1000 degree.
  float NeedleAngle() const;
  // 2, 3 or 5 for an angle in -90..90; 0 outside it.
  static int MultiplierForAngle(float degrees);

 protected:
  // Hides rewardSystem2X, starts the needle and binds btnWatchAd.
  void StartMeter();
};

}  // namespace Gorgostomp
