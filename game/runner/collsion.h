// game/runner: Gorgostomp::Collsion, the player body on every spawned dinosaur model.
//
// Contract (this issue: the slot only; the next issue gives it its trigger reactions, growth
// and evolution)
// - Sits on the root of each skin template, the object tagged "Player".
// - EvolveModels are the evolution models under the root, smallest first; exactly one is
//   active. Index is the one shown.
// - EnableModel(index) shows EvolveModels[index] and hides the others (an index outside the
//   array is ignored).
#pragma once

#include <vector>

#include "engine/core/core.h"

namespace Gorgostomp {

class Collsion : public eng::MonoBehaviour {
 public:
  int Index = 0;
  std::vector<eng::Ref<eng::GameObject>> EvolveModels;

  void EnableModel(int index);
};

}  // namespace Gorgostomp
