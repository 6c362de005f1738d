// game/content: the dinosaur models of the runner: the evolution models of the seven skins and
// the boss's figure, loaded from the glTF files in assets/models (made by tools/modelgen, see
// docs/models.md).
//
// Contract
// - A model faces +Z with its feet on y = 0. Everything it draws sits under its first child
//   "Body" (the body root): the loaded model, named "Body" too, with one mesh (a second one for
//   glowing parts). "Body" rests at local (0, 0.3, 0), the spot where the player body's ramp jump
//   lands the model's first child, so a jump leaves every part where it was.
// - BuildSkinModels(index, parent) builds the four evolution models "Evolve1".."Evolve4" of skin
//   `index` (0..kSkinCount-1, catalogue order) from "models/dinos/<Skin>_<stage>" under
//   `parent`, smallest first, each with an Animator on its root; only the first is active. They
//   grow in size, proportions and accents. Copies share the loaded meshes and materials (drawn
//   instanced).
// - BuildBossModel(parent, bossNo) builds the boss's figure "BossModel" (no Animator of its own:
//   the boss's animator sits above it) from boss model `bossNo` (0..kBossModelCount-1, the
//   order of "BossNo"; out of range gives boss 0) under `parent`: about 4.5 m tall, reaching at
//   most 3.5 m behind its feet and 4.4 m ahead.
// - A missing or broken file gives the loader's stand-in shape and one log line; nothing else
//   changes.
// - Main thread only.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace gs::content {

inline constexpr int kBossModelCount = 5;

std::vector<eng::GameObject*> BuildSkinModels(int index, eng::Transform* parent);
eng::GameObject* BuildBossModel(eng::Transform* parent, int bossNo = 0);

}  // namespace gs::content
