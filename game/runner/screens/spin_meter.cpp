/*
 * Swings a needle back and forth and turns its angle into a coin multiplier. The tween moves the
 * indicator, and Update reads the angle back to show the reward it would pay. A tap on the
 * watch-ad button hands the current multiplier to the level-complete screen, which does the
 * paying.
 */
#include "game/runner/screens/spin_meter.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "game/runner/screens/level_complete.h"
#include "game/runner/storage_manager.h"

namespace Gorgostomp {

namespace {
constexpr float kSweepEnd = -90.0f;
constexpr float kSweepSeconds = 1.0f;

// Maps an angle into (-180, 180]: 270 becomes -90, and -180 becomes 180.
float Signed(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}
}  // namespace

void SpinMeterLevelComplete::StartMeter() {
  if (rewardSystem2X) rewardSystem2X->SetActive(false);
  MeterMovement();
  if (btnWatchAd) btnWatchAd->onClick.AddListener(this, &SpinMeterLevelComplete::WatchAdCallBack);
}

void SpinMeterLevelComplete::Start() {
  StartMeter();
  if (!levelComplete) {
    // Climbs from this object towards the root and takes the nearest level-complete screen when
    // none was wired.
    for (eng::Transform* t = transform(); t && !levelComplete; t = t->parent()) {
      levelComplete = t->gameObject()->GetComponent<LevelCompleteUi>();
    }
  }
  if (btnNext)
    btnNext->onClick.AddListener(this, [this] {
      if (levelComplete) levelComplete->NextCallBack();
    });
}

void SpinMeterLevelComplete::MeterMovement() {
  if (!indicator) {
    eng::Log::Warn("SpinMeterLevelComplete: no indicator; the needle stays still");
    return;
  }
  // A value tween on the signed angle, so the needle always takes the way through zero.
  eng::Ref<eng::Transform> needle = indicator;
  // Runs from the needle's current angle to kSweepEnd and back without end, so the starting pose
  // sets the other limit of the swing.
  eng::DOTween::To([needle] { return needle ? Signed(needle->localEulerAngles().z) : 0.0f; },
                   [needle](float v) {
                     if (needle) needle->SetLocalEulerAngles({0.0f, 0.0f, v});
                   },
                   kSweepEnd, kSweepSeconds)
      .SetTarget(indicator.get())
      .SetLoops(-1, eng::LoopType::Yoyo);
}

void SpinMeterLevelComplete::Update() {
  if (!txtRewardValue) return;
  const int reward = StorageManager::IsInstanceNull() ? 0 : StorageManager::Instance()->RewardValue;
  txtRewardValue->text = std::to_string(reward * GetCurrentMultiplier());
}

float SpinMeterLevelComplete::NeedleAngle() const {
  if (!indicator) return 0.0f;
  // Euler angles come back from a quaternion with a little float noise; a thousandth of a
  // degree is far below anything a tap can aim at.
  return std::round(Signed(indicator->localEulerAngles().z) * 1000.0f) / 1000.0f;
}

// Zones share no angle, and each lower bound belongs to its zone: 25 pays 3 but -25 pays 5, and 60
// pays 2 but -60 pays 3. Beyond 90 either way the result is 0.
int SpinMeterLevelComplete::MultiplierForAngle(float a) {
  if (a >= 60.0f && a <= 90.0f) return 2;
  if (a >= 25.0f && a < 60.0f) return 3;
  if (a >= -25.0f && a < 25.0f) return 5;
  if (a >= -60.0f && a < -25.0f) return 3;
  if (a >= -90.0f && a < -60.0f) return 2;
  return 0;
}

int SpinMeterLevelComplete::GetCurrentMultiplier() {
  const int m = MultiplierForAngle(NeedleAngle());
  // Outside the zones the last valid multiplier is kept.
  if (m != 0) _currentRewardMultiplier = m;
  return _currentRewardMultiplier;
}

void SpinMeterLevelComplete::WatchAdCallBack() {
  if (!levelComplete) {
    eng::Log::Warn("SpinMeterLevelComplete: no level-complete screen; watch-ad ignored");
    return;
  }
  // Must be set before MultiplyCoins, which copies it for the trace; the payout reads it again
  // once the ad closes.
  levelComplete->multiplyValue = GetCurrentMultiplier();
  levelComplete->MultiplyCoins();
}

}  // namespace Gorgostomp
