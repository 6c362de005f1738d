// Temporary: the built-in swap level until the template files and their reader land.
#include "game/swap/level_template.h"

namespace dino_swap {

std::optional<SwapLevelTemplate> ParseSwapLevelTemplate(std::string_view, std::string_view,
                                                        std::string& error) {
  error = "no template reader yet";
  return std::nullopt;
}

std::vector<std::string> LintSwapLevelTemplate(const SwapLevelTemplate&) { return {}; }

// Distances rise in order: the last enemy at 195, blueAt 205, finishAt 215, all inside a path of
// about 242 (60 + 61.2 + 61.2 + 60 in straight lines).
SwapLevelTemplate BuiltInSwapLevelTemplate() {
  SwapLevelTemplate t;
  t.id = "101";
  t.path = {{0, 0, 0}, {0, 0, 60}, {12, 0, 120}, {0, 0, 180}, {0, 0, 240}};
  // Twelve side-by-side pairs, from d = 15 to 15 + 11 * 6 = 81, all ahead of the first enemy at
  // 110.
  for (int i = 0; i < 12; ++i) {
    const float d = 15.0f + i * 6.0f;
    t.items.push_back({.kind = "Bird", .d = d, .x = -1.5f, .y = 2.5f});
    t.items.push_back({.kind = "Dino", .d = d, .x = 1.5f, .y = 0.0f});
  }
  for (int i = 0; i < 6; ++i) t.items.push_back({.kind = "Gem", .d = 100.0f + i * 4.0f, .x = 0.0f, .y = 1.0f});
  // Initialisers must keep EnemySpec's field order; a field left out takes its default, so the Ice
  // patch is 3 wide.
  t.enemies = {{.type = eEnemyType::Tank, .d = 110.0f, .x = 4.0f, .level = 3},
               {.type = eEnemyType::Chopper, .d = 130.0f, .x = -4.0f, .level = 3},
               {.type = eEnemyType::Spike, .d = 150.0f, .x = -4.5f, .width = 4.0f},
               {.type = eEnemyType::Lava, .d = 165.0f, .x = 4.5f, .width = 4.0f},
               {.type = eEnemyType::Ice, .d = 180.0f, .x = 1.5f},
               {.type = eEnemyType::Tank, .d = 195.0f, .x = 1.5f, .level = 30}};
  t.blueAt = 205.0f;
  t.finishAt = 215.0f;
  // Counted from the boss at 215 + 6 = 221, not from the path's start.
  t.walls = {{.z = 8.0f}, {.z = 16.0f}, {.z = 24.0f}};
  return t;
}

std::vector<SwapLevelTemplate> LoadSwapLevelTemplates() { return {}; }

}  // namespace dino_swap
