// game/defense: EnemyMoverDefense, an empty component (no fields, no behaviour); nothing uses it.
#pragma once

#include "engine/core/core.h"

class EnemyMoverDefense : public eng::MonoBehaviour {};
