// game/defense: dino_defense::LevelTemplate, one level of the dino-defence lane, and its files.
//
// Contract
// - A template is one JSON file in assets/levels/defense/ (format in docs/defense-levels.md).
//   The lane runs along +z from the player's spawner (z = 0) to the enemy's spawner
//   (z = laneLength); x is across the lane, centred on 0, |x| <= laneHalfWidth.
// - Gates stand across the lane at (x, z) with a width; `value` is the base value printed on
//   the gate (the difficulty raise is applied by the gate at start, not here).
// - Look lines are trigger lines across the lane at z: a line of side "enemy" turns the enemy's
//   dinosaurs that cross it towards `target` ((x, z) on the lane), side "player" the player's.
// - ParseLevelTemplate reads one file's text; on any fault it answers nullopt and sets `error`
//   to one line naming the field. LintLevelTemplate answers the rule breaks of a parsed
//   template (empty when it is fine): gates inside the lane and not overlapping, values 1..10,
//   look lines and targets inside the lane.
// - LoadLevelTemplates() reads every *.json of the folder, sorted by file name; a file that does
//   not parse or lint logs one warning and is skipped; when none is left it answers the one
//   built-in template (BuiltInLevelTemplate()), so the scene always has a level.
// - Main thread only; no caching here (the caller keeps what it loaded).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dino_defense {

struct GateSpec {
  float x = 0.0f;
  float z = 10.0f;
  float width = 3.0f;
  int value = 2;
};

struct LookLineSpec {
  float z = 8.0f;
  bool enemySide = true;  // "enemy": turns the enemy's dinosaurs; "player": the player's
  float targetX = 0.0f;
  float targetZ = 0.0f;
};

struct LevelTemplate {
  std::string id;                  // the file's base name, e.g. "D01"
  std::string theme = "meadow";    // ground and scenery look: "meadow", "desert", "snow", "lava", "jungle"
  float laneLength = 26.0f;
  float laneHalfWidth = 5.5f;
  std::vector<GateSpec> gates;
  std::vector<LookLineSpec> lookLines;
};

std::optional<LevelTemplate> ParseLevelTemplate(std::string_view json, std::string_view id,
                                                std::string& error);
std::vector<std::string> LintLevelTemplate(const LevelTemplate& level);
LevelTemplate BuiltInLevelTemplate();
std::vector<LevelTemplate> LoadLevelTemplates();

}  // namespace dino_defense
