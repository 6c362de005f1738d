// game/services: Morvik::TenjinManager, the attribution service and its conversion value.
//
// Contract
// - Init() (static) is called by the game loader's start-up routine at boot, and again by
//   FirebaseManager when the remote-configuration fetch ends (its default StartAttribution).
//   Each call writes the trace line "attribution_init" (kind "game") with `enabled`
//   (TagManager::IsTenjinEnabled()) and `connected` (initialized after the call).
// - There is no attribution SDK on this platform yet, so nothing connects: `initialized` stays
//   false, and the first call of a launch that finds the service enabled logs that once.
// - The state is per launch: Shared() is the launch's instance, owned by gs::Services.
// - Main thread only.
#pragma once

namespace Morvik {

class TenjinManager {
 public:
  static TenjinManager& Shared();

  // The service was connected in this launch.
  bool initialized = false;

  static void Init();

 private:
  bool saidNoSdk_ = false;
};

}  // namespace Morvik
