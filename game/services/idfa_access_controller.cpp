#include "game/services/idfa_access_controller.h"

namespace Morvik {

bool IDFAAccessController::AskIDFAAccessAtTheBeginning() { return false; }

}  // namespace Morvik
