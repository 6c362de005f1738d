#include "game/ui/pg_board.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/progress.h"
#include "game/core/services.h"

namespace Gorgostomp {

int PGBoard::getUnlockedKeysAmount() {
  return gs::progress::UnlockedKeysAmount();
}

void PGBoard::setUnlockedKeysAmount(int amount) {
  gs::progress::SetUnlockedKeysAmount(amount);
  OnUpdateKey.Invoke();
}

void PGBoard::addUnlockedKeysAmount(int amount) {
  gs::progress::SetUnlockedKeysAmount(
      std::min(getUnlockedKeysAmount() + amount, gs::progress::kMaxUnlockedKeys));
}

bool PGBoard::isUnlockedKeysFulled() {
  return getUnlockedKeysAmount() == gs::progress::kMaxUnlockedKeys;
}

PgBoardLoader& PgBoardLoader::instance() {
  return gs::Services::Current().pgBoardLoader();
}

eng::GameObject* PgBoardLoader::OpenPgBoard(eng::GameObject* parent) {
  (void)parent;
  ++openCount;
  eng::Log::Info("PgBoardLoader: the progress board is not built yet; nothing opened");
  return nullptr;
}

}  // namespace Gorgostomp
