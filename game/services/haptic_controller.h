// game/services: Morvik::HapticController, the single door to the vibration motor.
//
// Contract
// - Init() (static) is called once by the game loader's start-up routine; a second call does
//   nothing.
// - The state is per launch: Shared() is the launch's instance, owned by gs::Services.
// - Main thread only.
#pragma once

namespace Morvik {

class HapticController {
 public:
  static HapticController& Shared();

  bool HapticEnabled = true;
  bool initialised = false;

  // Only marks the controller initialised for now; the haptics issue makes it real.
  static void Init();
};

}  // namespace Morvik
