// game/content: the dinosaur models of the runner: the evolution models of the seven skins and
// the boss's figure, built from primitives.
//
// Contract
// - A model faces +Z with its feet on y = 0 and has at most 12 primitives, all under its first
//   child "Body" (the body root). "Body" rests at local (0, 0.3, 0), the spot where the player
//   body's ramp jump lands the model's first child, so a jump leaves every part where it was.
// - BuildSkinModels(index, parent) builds the four evolution models "Evolve1".."Evolve4" of skin
//   `index` (0..kSkinCount-1, catalogue order) under `parent`, smallest first, each with an
//   Animator on its root; only the first is active. They grow in size, proportions and accents.
//   The materials are made once per skin and shared by every copy (drawn instanced).
// - BuildBossModel(parent) builds the boss's figure "BossModel" (no Animator of its own: the
//   boss's animator sits above it) under `parent`: about 4.5 m tall, reaching about 3.5 m
//   behind its feet (the stub tail) and 4.4 m ahead (the jaw, 3.9 m up).
// - Main thread only.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace gs::content {

std::vector<eng::GameObject*> BuildSkinModels(int index, eng::Transform* parent);
eng::GameObject* BuildBossModel(eng::Transform* parent);

}  // namespace gs::content
