// game/runner/transform: Gorgostomp::DTHelasthBar, the transform mode's fight health bar.
//
// Contract
// - The same rules as HelasthBar (game/ui/health_bar.h), on the body they share.
#pragma once

#include "game/ui/health_bar.h"

namespace Gorgostomp {

class DTHelasthBar : public FightHealthBar {};

}  // namespace Gorgostomp
