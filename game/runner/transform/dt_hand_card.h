// game/runner/transform: Gorgostomp::DTHandCard, the transform mode's copy of HandCard (the
// same fields and behaviour; see game/runner/market/hand_card.h).
#pragma once

#include "game/runner/market/hand_card.h"

namespace Gorgostomp {

class DTHandCard : public HandCard {};

}  // namespace Gorgostomp
