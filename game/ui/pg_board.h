// game/ui: the progress board's key store (PGBoard) and its loader (PgBoardLoader).
//
// Contract (this issue: only what the level-end screens need; the board issue builds the panel)
// - The key count is the int pref "puzzleGameUnlockedKeysAmount", 0..3; absent reads as 2.
//   setUnlockedKeysAmount stores it and raises OnUpdateKey; addUnlockedKeysAmount stores
//   min(current + amount, 3); isUnlockedKeysFulled answers count == 3.
// - PgBoardLoader::OpenPgBoard(parent): no board panel exists yet, so it logs, counts the
//   request (openCount) and returns null.
#pragma once

#include "engine/core/event.h"
#include "engine/core/game_object.h"

namespace Gorgostomp {

class PGBoard {
 public:
  static inline constinit eng::Event OnUpdateKey;

  static int getUnlockedKeysAmount();
  static void setUnlockedKeysAmount(int amount);
  static void addUnlockedKeysAmount(int amount);
  static bool isUnlockedKeysFulled();
};

class PgBoardLoader {
 public:
  // The launch's loader, owned by gs::Services.
  static PgBoardLoader& instance();

  eng::GameObject* OpenPgBoard(eng::GameObject* parent);

  int openCount = 0;
};

}  // namespace Gorgostomp
