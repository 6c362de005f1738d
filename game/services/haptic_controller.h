// game/services: Morvik::HapticController, the single door to the vibration motor.
//
// Contract
// - The state is per launch: Shared() is the launch's instance, owned by gs::Services. The
//   static operations act on it.
// - Every operation except Init first asks ShouldReturn(caller), true while HapticEnabled is
//   false, and then does nothing.
// - Init() is called once by the game loader's start-up routine: it reads the player's stored
//   choice (gs::progress::HapticsEnabled) into HapticEnabled and, when not yet `initialised`,
//   starts the vibration device (platform/haptics; a gamepad's rumble, else trace-only unless
//   the setting haptics.gamepad is false) and sets `initialised`. A second call does nothing
//   more. The device starts even while haptics are off, so turning them on later vibrates.
// - PlayHaptic(type) plays the Type table: Light 20 ms, Medium 30, Heavy 40, Soft 17, Rigid 45,
//   Fail the pattern off 0 / on 50 / off 50 / on 50, Success 50, Warning 40.
// - PlayTapHaptic(strength) plays the device's default short vibration, kTapMs; `strength`
//   is ignored.
// - StartHapticEngine, GenerateHapticFromPattern, PlayCustomHaptic, PlayDiscreteHaptic and
//   PlayContinuousHaptic belong to a richer haptic engine this device does not have: they do
//   nothing.
// - SetEnabled(on) (the HUD toggle) writes HapticEnabled and stores the choice, so it
//   survives a relaunch. LoadChoice() reads the stored choice into HapticEnabled and returns it
//   (the HUD shows it on its icons at start).
// - Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Morvik {

class HapticController {
 public:
  enum class Type : int32_t {
    Light = 0,
    Medium = 1,
    Heavy = 2,
    Soft = 3,
    Rigid = 4,
    Fail = 5,
    Success = 6,
    Warning = 7,
  };

  // The device's default short vibration, in ms.
  static constexpr int kTapMs = 15;

  static HapticController& Shared();

  bool HapticEnabled = true;
  bool initialised = false;

  static void Init();
  static bool ShouldReturn(std::string_view caller);
  static void SetEnabled(bool on);
  static bool LoadChoice();

  static void PlayHaptic(Type type);
  static void PlayTapHaptic(float strength);

  static void StartHapticEngine();
  static void GenerateHapticFromPattern(const std::string& pattern);
  static void PlayCustomHaptic(float intensity, float sharpness, double duration, double startDelay);
  static void PlayDiscreteHaptic(float intensity, float sharpness, double startDelay);
  static void PlayContinuousHaptic(float intensity, float sharpness, double duration,
                                   double startDelay);
};

}  // namespace Morvik
