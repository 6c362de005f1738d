// Weak stand-ins for the level-template loader, so the scene builds and plays before the real
// loader (level_template.cpp) is linked in; its definitions replace these.
#include <vector>

#include "game/defense/level_template.h"

namespace dino_defense {

__attribute__((weak)) LevelTemplate BuiltInLevelTemplate() {
  LevelTemplate level{.id = "builtin"};
  level.gates = {{.x = -2.6f, .z = 9.0f, .width = 3.6f, .value = 2},
                 {.x = 2.6f, .z = 9.0f, .width = 3.6f, .value = 3},
                 {.x = 0.0f, .z = 15.0f, .width = 4.0f, .value = 2}};
  level.lookLines = {{.z = 5.0f, .enemySide = true, .targetX = 0.0f, .targetZ = 0.0f},
                     {.z = 20.0f, .enemySide = false, .targetX = 0.0f, .targetZ = 26.0f}};
  return level;
}

__attribute__((weak)) std::vector<LevelTemplate> LoadLevelTemplates() {
  return {BuiltInLevelTemplate()};
}

}  // namespace dino_defense
