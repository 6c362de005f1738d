#include "game/services/tenjin_manager.h"

namespace Morvik {

void TenjinManager::Init() {}

}  // namespace Morvik
