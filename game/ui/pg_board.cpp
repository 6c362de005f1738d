#include "game/ui/pg_board.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/core/services.h"

namespace Gorgostomp {

namespace {
constexpr const char* kKeysKey = "puzzleGameUnlockedKeysAmount";
constexpr int kMaxKeys = 3;
}  // namespace

int PGBoard::getUnlockedKeysAmount() {
  return eng::PlayerPrefs::GetInt(kKeysKey, 2);
}

void PGBoard::setUnlockedKeysAmount(int amount) {
  eng::PlayerPrefs::SetInt(kKeysKey, amount);
  OnUpdateKey.Invoke();
}

void PGBoard::addUnlockedKeysAmount(int amount) {
  eng::PlayerPrefs::SetInt(kKeysKey, std::min(getUnlockedKeysAmount() + amount, kMaxKeys));
}

bool PGBoard::isUnlockedKeysFulled() {
  return getUnlockedKeysAmount() == kMaxKeys;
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
