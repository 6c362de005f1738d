#include "game/ui/fight_manager.h"

namespace Gorgostomp {

void FightManager::GameEnd() {
  OnFightEndEvent.Invoke();
}

}  // namespace Gorgostomp
