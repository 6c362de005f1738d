// game/ui: the defeated boss's spin is MySDK::SimpleRotator (game/mysdk/simple_rotator.h); these
// names keep the runner's spelling of it.
#pragma once

#include "game/mysdk/simple_rotator.h"

namespace Gorgostomp {

using SimpleRotator = MySDK::SimpleRotator;
using eUpdateType = MySDK::eUpdateType;

}  // namespace Gorgostomp
