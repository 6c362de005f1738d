#include "game/services/haptic_controller.h"

namespace Morvik {

void HapticController::Init() { initialised = true; }

}  // namespace Morvik
