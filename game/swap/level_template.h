// game/swap: dino_swap::SwapLevelTemplate, one level of the dino-swap path runner, and its files.
//
// Contract
// - A template is one JSON file in assets/levels/swap/ named by its id ("101" … "105"; format
//   in docs/swap-levels.md). The folder is the swap runner's own: the runner's level loaders
//   never read it, and its ids never meet the runner's.
// - `path` is the road's centre line, control points in world space (x, y, z), at least two;
//   everything on the road is placed by `d`, the distance along the path from its start, and
//   `x`, the sideways offset from the centre line (|x| <= roadHalfWidth; the heroes steer in
//   -6 … 6). `y` is the height above the road (birds fly, so they sit higher).
// - Items are "Bird", "Dino" or "Gem". Enemies name their kind by the eEnemyType member name
//   ("Tank", "Chopper", "Spike", "Ice", "Lava"); `level` is the hero level that beats a Tank or
//   a Chopper (shown over it); `width` is how much of the road a Spike, Ice or Lava patch covers.
// - `blueAt` is where the camera starts its swing to the end pose; `finishAt` the finish line.
//   The boss stands `bossGap` past the finish line, facing the heroes; its knock-back track runs
//   on along the path's end direction, and `walls` are the breakable walls on that track, each
//   at a distance `z` from the boss's start (0 < z <= 30, ascending).
// - ParseSwapLevelTemplate reads one file's text; on any fault it answers nullopt and sets
//   `error` to one line naming the field. LintSwapLevelTemplate answers the rule breaks of a
//   parsed template (empty when it is fine): items and enemies on the road and before blueAt,
//   blueAt < finishAt <= path length, tank and chopper levels the heroes can have reached by
//   then, a way through every row of spikes, walls ascending inside the knock-back range
//   (docs/swap-levels.md).
// - LoadSwapLevelTemplates() reads every *.json of the folder, sorted by id; a file that does
//   not parse or lint logs one warning and is skipped. It answers what is left (possibly none:
//   the level manager then falls back to BuiltInSwapLevelTemplate()).
// - Main thread only; no caching here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace dino_swap {

enum class eEnemyType { Tank = 0, Chopper = 1, Spike = 2, Wall = 3, Ice = 4, KyptoBlock = 5,
                        KryptoCrstalguy = 6, ShieldGuy = 7, Lava = 8 };

struct ItemSpec {
  std::string kind = "Gem";  // "Bird", "Dino" or "Gem"
  float d = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
};

struct EnemySpec {
  eEnemyType type = eEnemyType::Tank;
  float d = 0.0f;
  float x = 0.0f;
  int level = 1;
  float width = 3.0f;
};

struct WallSpec {
  float z = 5.0f;
};

struct SwapLevelTemplate {
  std::string id;                 // "101" … "105"
  std::string theme = "meadow";   // ground and scenery look
  std::vector<eng::Vector3> path;
  float roadHalfWidth = 7.0f;
  std::vector<ItemSpec> items;
  std::vector<EnemySpec> enemies;
  float blueAt = 0.0f;
  float finishAt = 0.0f;
  float bossGap = 6.0f;
  std::vector<WallSpec> walls;
};

std::optional<SwapLevelTemplate> ParseSwapLevelTemplate(std::string_view json, std::string_view id,
                                                        std::string& error);
std::vector<std::string> LintSwapLevelTemplate(const SwapLevelTemplate& level);
SwapLevelTemplate BuiltInSwapLevelTemplate();
std::vector<SwapLevelTemplate> LoadSwapLevelTemplates();

}  // namespace dino_swap
