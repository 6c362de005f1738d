// game/content: the dinosaur models of the runner: the evolution models of the seven skins and
// the boss's figure, built from primitives.
//
// Contract
// - A model faces +Z with its feet on y = 0 and has at most 12 primitives.
// - BuildSkinModels(index, parent) builds the four evolution models "Evolve1".."Evolve4" of skin
//   `index` (0..kSkinCount-1, catalogue order) under `parent`, smallest first, each with an
//   Animator on its root; only the first is active. They grow in size, proportions and accents.
//   The materials are made once per skin and shared by every copy (drawn instanced).
// - BuildBossModel(parent) builds the boss's figure "BossModel" (no Animator of its own: the
//   boss's animator sits above it) under `parent`.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace gs::content {

std::vector<eng::GameObject*> BuildSkinModels(int index, eng::Transform* parent);
eng::GameObject* BuildBossModel(eng::Transform* parent);

}  // namespace gs::content
