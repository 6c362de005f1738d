// game/services: Morvik::TenjinManager, the attribution service and its conversion value.
//
// Contract
// - Init() (static) is called by the game loader's start-up routine at boot, and again by
//   FirebaseManager when the remote-configuration fetch ends (its default StartAttribution).
//   Each call writes the trace line "attribution_init" (kind "game") with `enabled`
//   (TagManager::IsTenjinEnabled()) and `connected` (initialized after the call).
// - There is no attribution SDK on this platform yet, so nothing connects: `initialized` stays
//   false, and the first call that finds the service enabled logs that once per process.
// - Main thread only.
#pragma once

namespace Morvik {

class TenjinManager {
 public:
  // The service was connected in this process.
  static inline bool initialized = false;

  static void Init();

  // Forgets the process state (a new launch in tests).
  static void ResetForTests();

 private:
  static inline bool saidNoSdk_ = false;
};

}  // namespace Morvik
