#include "game/runner/collsion.h"

namespace Gorgostomp {

void Collsion::EnableModel(int index) {
  if (index < 0 || index >= static_cast<int>(EvolveModels.size())) return;
  for (const auto& model : EvolveModels) {
    if (model) model->SetActive(false);
  }
  if (EvolveModels[static_cast<size_t>(index)])
    EvolveModels[static_cast<size_t>(index)]->SetActive(true);
}

}  // namespace Gorgostomp
