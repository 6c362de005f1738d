// game/services: Morvik::HapticController, the single door to the vibration motor (static).
//
// Contract
// - Init() is called once by the game loader's start-up routine; a second call does nothing.
// - Main thread only.
#pragma once

namespace Morvik {

class HapticController {
 public:
  static inline bool HapticEnabled = true;
  static inline bool initialised = false;

  // Only marks the controller initialised for now; the haptics issue makes it real.
  static void Init();
};

}  // namespace Morvik
