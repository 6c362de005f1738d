#include "game/services/haptic_controller.h"

#include "game/core/services.h"

namespace Morvik {

HapticController& HapticController::Shared() {
  return gs::Services::Current().haptics();
}

void HapticController::Init() {
  Shared().initialised = true;
}

}  // namespace Morvik
