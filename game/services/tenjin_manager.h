// game/services: Morvik::TenjinManager, the attribution service and its conversion value.
//
// Contract
// - Init() (static) is called by the game loader's start-up routine at boot, and again when the
//   remote-configuration fetch ends; only the first call that finds the service enabled counts.
// - Main thread only.
#pragma once

namespace Morvik {

class TenjinManager {
 public:
  // The service was connected in this process.
  static inline bool initialized = false;

  // Does nothing yet; the attribution issue makes it real.
  static void Init();
};

}  // namespace Morvik
