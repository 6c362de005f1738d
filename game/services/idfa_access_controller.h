// game/services: Morvik::IDFAAccessController, the tracking-permission entry point (static).
//
// Contract
// - AskIDFAAccessAtTheBeginning() is called by the game loader once the runner scene has been
//   requested. On this build the permission is never asked: it answers false.
#pragma once

namespace Morvik {

class IDFAAccessController {
 public:
  // Answers false and does nothing else for now; the tracking-permission issue makes the rest
  // of this class real.
  static bool AskIDFAAccessAtTheBeginning();
};

}  // namespace Morvik
