// The dino-swap level files: JSON in, SwapLevelTemplate out (one precise line on the first
// fault), the layout rules, and the loader.
#include "game/swap/level_template.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/content/json_fields.h"
#include "game/content/level_loading.h"

namespace dino_swap {

namespace {

using nlohmann::json;
using namespace gs::content::json_fields;  // Errors, TypeName, Fmt and the field readers

constexpr const char* kFolder = "levels/swap";
// The error text in ParseSwapLevelTemplate spells these names out again, so a new theme has to be
// added in both places.
constexpr const char* kThemes[] = {"meadow", "desert", "snow", "lava", "jungle"};

// Limits that keep a hostile file from building an absurd level.
constexpr size_t kMinPathPoints = 2;
constexpr size_t kMaxPathPoints = 64;
constexpr double kMaxCoordinate = 5000.0;
constexpr double kMinHalfWidth = 3.0;
constexpr double kMaxHalfWidth = 15.0;
constexpr size_t kMaxItems = 600;
constexpr size_t kMaxEnemies = 120;
constexpr size_t kMaxWalls = 10;
// Far wider than the playable 1..200, so that a level of 300 still parses and the layout check can
// report it with its place on the road. It also keeps the sums there small: 120 enemies of 100000
// add up to 12 million, well inside an int.
constexpr int kMaxParsedLevel = 100000;
constexpr double kMinBossGap = 2.0;
constexpr double kMaxBossGap = 30.0;

// Layout rules.
constexpr float kMaxItemHeight = 10.0f;
constexpr float kMinHazardWidth = 1.0f;
constexpr int kMinEnemyLevel = 1;
constexpr int kMaxEnemyLevel = 200;
constexpr float kMaxWallZ = 30.0f;  // the farthest knock-back reaches just short of this
constexpr float kSteerRange = 6.0f;   // the heroes steer in -6 .. 6
constexpr float kSpikeRowDepth = 1.0f;  // spikes closer than this along the path form one row
constexpr float kMinSpikeHole = 2.0f;   // a hero's body must fit through a spike row somewhere

// One row of the table that is read both ways: ParseEnemy looks up the type by name, and
// EnemyTypeName the name by type.
struct EnemyName {
  const char* name;
  eEnemyType type;
};
// The kinds that do something on the road; the others of eEnemyType have no behaviour.
constexpr std::array<EnemyName, 5> kEnemyNames = {{{"Tank", eEnemyType::Tank},
                                                   {"Chopper", eEnemyType::Chopper},
                                                   {"Spike", eEnemyType::Spike},
                                                   {"Ice", eEnemyType::Ice},
                                                   {"Lava", eEnemyType::Lava}}};

const char* EnemyTypeName(eEnemyType type) {
  for (const EnemyName& n : kEnemyNames) {
    if (n.type == type) return n.name;
  }
  // Types read from a file are always in the table; this answer is for a template built in code
  // with another kind.
  return "?";
}

// Splits the enemies into those with a level, which a hero's count is measured against, and
// hazards with a width. Parsing and the layout check both branch on it, so a new kind in
// kEnemyNames has to fall on the right side here.
bool HasLevel(eEnemyType type) { return type == eEnemyType::Tank || type == eEnemyType::Chopper; }

bool ParsePoint(const json& p, const std::string& path, eng::Vector3& out, Errors& e) {
  if (!p.is_array() || p.size() != 3) {
    return e.Fail(path, std::string("must be an array of 3 numbers [x, y, z], not ") +
                            (p.is_array() ? std::to_string(p.size()) + " entries" : TypeName(p)));
  }
  double v[3] = {0.0, 0.0, 0.0};
  for (size_t i = 0; i < 3; ++i) {
    if (!p[i].is_number()) {
      return e.Fail(path + "[" + std::to_string(i) + "]",
                    std::string("must be a number, not ") + TypeName(p[i]));
    }
    v[i] = p[i].get<double>();
    // The finite test is needed on its own, because a NaN compares false with the limit and would
    // slip past it.
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > kMaxCoordinate) {
      return e.Fail(path + "[" + std::to_string(i) + "]",
                    "must be within +-" + Fmt(kMaxCoordinate) + ", not " + Fmt(v[i]));
    }
  }
  // The point is written only when all three numbers have passed, so a failure leaves it
  // untouched.
  out = eng::Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  return true;
}

// Reads the shape of an item only. Whether it lies on the road and before blueAt depends on the
// rest of the level, so LintSwapLevelTemplate judges that later.
bool ParseItem(const json& it, const std::string& path, ItemSpec& out, Errors& e) {
  if (!it.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(it));
  if (!OnlyKnownFields(it, path, {"kind", "d", "x", "y"}, e)) return false;
  if (!GetString(it, path, "kind", true, out.kind, e)) return false;
  if (out.kind != "Bird" && out.kind != "Dino" && out.kind != "Gem") {
    return e.Fail(path + ".kind", "unknown kind \"" + out.kind + "\" (Bird, Dino or Gem)");
  }
  // y starts from the spec's own default, which therefore stands when the optional field is
  // absent.
  double d = 0.0, x = 0.0, y = out.y;
  if (!GetNumber(it, path, "d", true, d, e)) return false;
  if (!GetNumber(it, path, "x", true, x, e)) return false;
  if (!GetNumber(it, path, "y", false, y, e)) return false;
  out.d = static_cast<float>(d);
  out.x = static_cast<float>(x);
  out.y = static_cast<float>(y);
  return true;
}

bool ParseEnemy(const json& en, const std::string& path, EnemySpec& out, Errors& e) {
  if (!en.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(en));
  if (!OnlyKnownFields(en, path, {"type", "d", "x", "level", "width"}, e)) return false;
  std::string type;
  if (!GetString(en, path, "type", true, type, e)) return false;
  const auto named = std::find_if(kEnemyNames.begin(), kEnemyNames.end(),
                                  [&](const EnemyName& n) { return type == n.name; });
  if (named == kEnemyNames.end()) {
    return e.Fail(path + ".type",
                  "unknown type \"" + type + "\" (Tank, Chopper, Spike, Ice or Lava)");
  }
  out.type = named->type;
  double d = 0.0, x = 0.0, width = out.width;
  if (!GetNumber(en, path, "d", true, d, e)) return false;
  if (!GetNumber(en, path, "x", true, x, e)) return false;
  // A levelled enemy must have a level and may not have a width, and a hazard the other way round.
  // The wrong field is refused with its path in the message instead of being ignored.
  if (HasLevel(out.type)) {
    if (!GetInt(en, path, "level", true, -kMaxParsedLevel, kMaxParsedLevel, out.level, e)) {
      return false;
    }
    if (en.contains("width")) return e.Fail(path + ".width", "only for Spike, Ice or Lava");
  } else {
    if (en.contains("level")) return e.Fail(path + ".level", "only for Tank or Chopper");
    if (!GetNumber(en, path, "width", false, width, e)) return false;
    // Only widths that make no sense stop the parse. A width of 0.5 is accepted here and then
    // reported by the layout check, which asks for at least 1.
    if (width <= 0.0) return e.Fail(path + ".width", "must be above 0, not " + Fmt(width));
  }
  out.d = static_cast<float>(d);
  out.x = static_cast<float>(x);
  out.width = static_cast<float>(width);
  return true;
}

bool ParseWall(const json& w, const std::string& path, WallSpec& out, Errors& e) {
  if (!w.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(w));
  if (!OnlyKnownFields(w, path, {"z"}, e)) return false;
  double z = 0.0;
  if (!GetNumber(w, path, "z", true, z, e)) return false;
  out.z = static_cast<float>(z);
  return true;
}

// Reads an optional or required array by handing each entry to parseOne, with a path such as
// "items[3]" for its messages. It stops at the first bad entry and leaves the earlier ones in out,
// so the caller must drop the whole template on failure, as ParseSwapLevelTemplate does.
template <class Spec>
bool ParseList(const json& root, const char* key, bool required, size_t maxCount,
               std::vector<Spec>& out,
               bool (*parseOne)(const json&, const std::string&, Spec&, Errors&), Errors& e) {
  auto it = root.find(key);
  if (it == root.end()) return required ? e.Fail(key, "missing") : true;
  if (!it->is_array()) {
    return e.Fail(key, std::string("must be an array, not ") + TypeName(*it));
  }
  // The count is checked before the first entry is read, so an oversized list costs no parsing of
  // its entries.
  if (it->size() > maxCount) {
    return e.Fail(key, "more than " + std::to_string(maxCount) + " entries");
  }
  for (size_t i = 0; i < it->size(); ++i) {
    // A new Spec for each entry keeps an omitted field at its default rather than at the previous
    // entry's value.
    Spec spec;
    if (!parseOne((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", spec, e)) {
      return false;
    }
    out.push_back(spec);
  }
  return true;
}

// The length along the straight lines between the control points. The road is a smooth curve
// through the same points, so it is never shorter.
float PolylineLength(const std::vector<eng::Vector3>& path) {
  // A path with no points or one point skips the loop and has length 0.
  float length = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) {
    const eng::Vector3 a = path[i - 1], b = path[i];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

// The widest stretch of -kSteerRange .. kSteerRange that the spikes of the row starting at
// enemies[first] leave free.
float WidestSpikeHole(const std::vector<EnemySpec>& enemies, size_t first) {
  std::vector<std::pair<float, float>> covered;
  for (const EnemySpec& en : enemies) {
    // The row is measured from the spike at first, in both directions along the path. With a depth
    // of 1, a spike 0.9 away belongs to it and one exactly 1 away does not.
    if (en.type == eEnemyType::Spike && std::fabs(en.d - enemies[first].d) < kSpikeRowDepth) {
      covered.emplace_back(en.x - en.width * 0.5f, en.x + en.width * 0.5f);
    }
  }
  // The sweep below needs the stretches ordered by their left edge.
  std::sort(covered.begin(), covered.end());
  float widest = 0.0f;
  float from = -kSteerRange;
  for (const auto& [lo, hi] : covered) {
    // from is the right edge of what is covered so far. A stretch that overlaps it gives a
    // negative gap, which the max drops, and lo is capped so that free room beyond the steering
    // range does not count.
    widest = std::max(widest, std::min(lo, kSteerRange) - from);
    // The max matters when a narrow spike lies inside a wider one: its smaller right edge must not
    // move from back.
    from = std::max(from, hi);
  }
  // The last gap runs from the final spike to the right end of the range. One spike at x 0 with
  // width 4 covers -2..2, leaving 4 on the left and 6 - 2 = 4 on the right, so the answer is 4.
  return std::max(widest, kSteerRange - from);
}

std::string ItemLabel(size_t i, const ItemSpec& it) {
  return "items[" + std::to_string(i) + "] (" + it.kind + " at " + Fmt(it.d) + ")";
}

std::string EnemyLabel(size_t i, const EnemySpec& en) {
  return "enemies[" + std::to_string(i) + "] (" + EnemyTypeName(en.type) + " at " + Fmt(en.d) +
         ")";
}

}  // namespace

// Turns the text into a template or gives up at the first fault, with the reason in error. It
// checks types, names, counts and a few ranges; rules that relate one part of the level to another
// are left to LintSwapLevelTemplate, so a parsed template is not yet known to be playable.
std::optional<SwapLevelTemplate> ParseSwapLevelTemplate(std::string_view text, std::string_view id,
                                                        std::string& error) {
  Errors e{&error};
  // With exceptions off, broken text comes back as a discarded value, which has to be tested
  // before root is used.
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    e.Fail("", "not valid JSON");
    return std::nullopt;
  }
  if (!root.is_object()) {
    e.Fail("", std::string("the file must hold an object, not ") + TypeName(root));
    return std::nullopt;
  }
  // A misspelt optional field would otherwise go unnoticed and leave its default in force.
  if (!OnlyKnownFields(root, "",
                       {"theme", "path", "roadHalfWidth", "items", "enemies", "blueAt",
                        "finishAt", "bossGap", "walls"},
                       e)) {
    return std::nullopt;
  }
  SwapLevelTemplate level;
  level.id = std::string(id);
  if (!GetString(root, "", "theme", true, level.theme, e)) return std::nullopt;
  if (std::find(std::begin(kThemes), std::end(kThemes), level.theme) == std::end(kThemes)) {
    e.Fail("theme", "unknown theme \"" + level.theme + "\" (meadow, desert, snow, lava or jungle)");
    return std::nullopt;
  }
  auto path = root.find("path");
  if (path == root.end()) {
    e.Fail("path", "missing");
    return std::nullopt;
  }
  if (!path->is_array()) {
    e.Fail("path", std::string("must be an array, not ") + TypeName(*path));
    return std::nullopt;
  }
  if (path->size() < kMinPathPoints || path->size() > kMaxPathPoints) {
    e.Fail("path", "must hold " + std::to_string(kMinPathPoints) + ".." +
                       std::to_string(kMaxPathPoints) + " points, not " +
                       std::to_string(path->size()));
    return std::nullopt;
  }
  for (size_t i = 0; i < path->size(); ++i) {
    eng::Vector3 p;
    if (!ParsePoint((*path)[i], "path[" + std::to_string(i) + "]", p, e)) return std::nullopt;
    level.path.push_back(p);
  }
  // The two optional numbers start from the template's defaults and pass through the same range
  // checks as values from the file.
  double halfWidth = level.roadHalfWidth, blueAt = 0.0, finishAt = 0.0, bossGap = level.bossGap;
  if (!GetNumber(root, "", "roadHalfWidth", false, halfWidth, e)) return std::nullopt;
  // Compared as a double, before the narrowing to float below.
  if (halfWidth < kMinHalfWidth || halfWidth > kMaxHalfWidth) {
    e.Fail("roadHalfWidth", "must be " + Fmt(kMinHalfWidth) + ".." + Fmt(kMaxHalfWidth) +
                                ", not " + Fmt(halfWidth));
    return std::nullopt;
  }
  if (!GetNumber(root, "", "blueAt", true, blueAt, e)) return std::nullopt;
  if (!GetNumber(root, "", "finishAt", true, finishAt, e)) return std::nullopt;
  if (!GetNumber(root, "", "bossGap", false, bossGap, e)) return std::nullopt;
  if (bossGap < kMinBossGap || bossGap > kMaxBossGap) {
    e.Fail("bossGap", "must be " + Fmt(kMinBossGap) + ".." + Fmt(kMaxBossGap) + ", not " +
                          Fmt(bossGap));
    return std::nullopt;
  }
  level.roadHalfWidth = static_cast<float>(halfWidth);
  level.blueAt = static_cast<float>(blueAt);
  level.finishAt = static_cast<float>(finishAt);
  level.bossGap = static_cast<float>(bossGap);
  if (!ParseList(root, "items", false, kMaxItems, level.items, &ParseItem, e)) return std::nullopt;
  if (!ParseList(root, "enemies", false, kMaxEnemies, level.enemies, &ParseEnemy, e)) {
    return std::nullopt;
  }
  // Unlike items and enemies, the walls key has to be present, though an empty array is accepted.
  if (!ParseList(root, "walls", true, kMaxWalls, level.walls, &ParseWall, e)) return std::nullopt;
  return level;
}

// Checks the layout rules and gathers every breach instead of stopping at the first, so a level's
// author sees them together. An empty result means that no rule was broken. It does not change the
// level and also copes with a template that has no path points.
std::vector<std::string> LintSwapLevelTemplate(const SwapLevelTemplate& level) {
  std::vector<std::string> problems;
  const float half = level.roadHalfWidth;
  const float length = PolylineLength(level.path);
  if (level.path.size() < kMinPathPoints) {
    problems.push_back("path: needs at least " + std::to_string(kMinPathPoints) + " points");
  }
  if (level.blueAt <= 0.0f || level.blueAt >= level.finishAt) {
    problems.push_back("blueAt " + Fmt(level.blueAt) + " must lie between 0 and finishAt (" +
                       Fmt(level.finishAt) + ")");
  }
  // The road is at least as long as this measure, so a finish that passes is surely on it. On a
  // strongly bent road the rule is strict: a finish slightly past the straight-line length is
  // refused even if the curve would reach it.
  if (level.finishAt > length) {
    problems.push_back("finishAt " + Fmt(level.finishAt) + " lies past the end of the path (" +
                       Fmt(length) + " long)");
  }
  for (size_t i = 0; i < level.items.size(); ++i) {
    const ItemSpec& it = level.items[i];
    const std::string label = ItemLabel(i, it);
    // An item may lie at distance 0, while an enemy there is refused further down; neither may lie
    // at blueAt itself.
    if (it.d < 0.0f || it.d >= level.blueAt) {
      problems.push_back(label + ": d must be 0.." + Fmt(level.blueAt) + " (before blueAt)");
    }
    if (std::fabs(it.x) > half) {
      problems.push_back(label + ": x " + Fmt(it.x) + " lies off the road (+-" + Fmt(half) + ")");
    }
    if (it.y < 0.0f || it.y > kMaxItemHeight) {
      problems.push_back(label + ": y must be 0.." + Fmt(kMaxItemHeight) + ", not " + Fmt(it.y));
    }
  }
  // What each hero can have collected by a point: every bird (dino) before it plus the level of
  // every chopper (tank) before it. An enemy above that cannot be beaten by anyone.
  for (size_t i = 0; i < level.enemies.size(); ++i) {
    const EnemySpec& en = level.enemies[i];
    const std::string label = EnemyLabel(i, en);
    if (en.d <= 0.0f || en.d >= level.blueAt) {
      problems.push_back(label + ": d must lie between 0 and blueAt (" + Fmt(level.blueAt) + ")");
    }
    if (HasLevel(en.type)) {
      if (std::fabs(en.x) > half) {
        problems.push_back(label + ": x " + Fmt(en.x) + " lies off the road (+-" + Fmt(half) +
                           ")");
      }
      if (en.level < kMinEnemyLevel || en.level > kMaxEnemyLevel) {
        problems.push_back(label + ": level " + std::to_string(en.level) + " must be " +
                           std::to_string(kMinEnemyLevel) + ".." + std::to_string(kMaxEnemyLevel));
        // Skips the reach test, so a level outside the range is reported once and not a second
        // time as out of reach.
        continue;
      }
      const bool tank = en.type == eEnemyType::Tank;
      const char* food = tank ? "Dino" : "Bird";
      // In the built-in level the Tank at 120 has 8 Dinos before it, so reachable is 8 and its
      // level 5 passes. A second Tank at 130 could have a level up to 8 + 5 = 13. Food or an enemy
      // at the very same distance does not count, since it is not yet collected on arrival.
      int reachable = 0;
      for (const ItemSpec& it : level.items) {
        if (it.kind == food && it.d < en.d) ++reachable;
      }
      for (const EnemySpec& o : level.enemies) {
        if (o.type == en.type && o.d < en.d) reachable += o.level;
      }
      if (en.level > reachable) {
        problems.push_back(label + ": level " + std::to_string(en.level) + " is out of reach (at most " +
                           std::to_string(reachable) + " by then: every " + food +
                           " and " + (tank ? "Tank" : "Chopper") + " before it)");
      }
    } else {
      if (en.type == eEnemyType::Spike) {
        // Reported once per row, at its first spike.
        bool firstOfRow = true;
        for (size_t j = 0; j < i; ++j) {
          const EnemySpec& o = level.enemies[j];
          // Compares with spikes earlier in the list, not earlier on the road, so the order in the
          // file decides which spike carries the report.
          firstOfRow &= !(o.type == eEnemyType::Spike && std::fabs(o.d - en.d) < kSpikeRowDepth);
        }
        // Later spikes of a row get the full range of 12 as their hole, which always passes the
        // test below and keeps the row from being reported again.
        const float hole = firstOfRow ? WidestSpikeHole(level.enemies, i) : kSteerRange * 2.0f;
        if (hole < kMinSpikeHole) {
          problems.push_back(label + ": its row of spikes leaves no hole " + Fmt(kMinSpikeHole) +
                             " wide in the heroes' range -" + Fmt(kSteerRange) + ".." +
                             Fmt(kSteerRange) + " (the widest is " + Fmt(hole) + ")");
        }
      }
      if (en.width < kMinHazardWidth) {
        problems.push_back(label + ": width " + Fmt(en.width) + " is narrower than " +
                           Fmt(kMinHazardWidth));
      }
      // The whole hazard has to fit, not only its middle: x -4 with width 4 reaches 4 + 2 = 6, too
      // far for a road of half width 5.
      if (std::fabs(en.x) + en.width * 0.5f > half) {
        problems.push_back(label + ": reaches off the road (|x| + width/2 = " +
                           Fmt(std::fabs(en.x) + en.width * 0.5f) + ", the road is +-" +
                           Fmt(half) + ")");
      }
    }
  }
  float last = 0.0f;
  for (size_t i = 0; i < level.walls.size(); ++i) {
    const float z = level.walls[i].z;
    const std::string label = "walls[" + std::to_string(i) + "] (z " + Fmt(z) + ")";
    if (z <= 0.0f || z > kMaxWallZ) {
      problems.push_back(label + ": z must be above 0 and at most " + Fmt(kMaxWallZ));
    } else if (z <= last) {
      problems.push_back(label + ": must lie past the wall before it");
    }
    // Keeps the farthest wall so far, so one misplaced wall does not lower the bar for the next.
    // With z 6, 4, 5 both the 4 and the 5 are reported.
    last = std::max(last, z);
  }
  return problems;
}

// The level of last resort, played when no templates were loaded. It is returned without passing
// through the parser or the layout check, so whoever edits the numbers has to keep those rules by
// hand.
SwapLevelTemplate BuiltInSwapLevelTemplate() {
  SwapLevelTemplate level;
  level.id = "builtin";
  level.theme = "meadow";
  // The straight lines between these points add up to about 220.3, which leaves room for the
  // finish at 205.
  level.path = {eng::Vector3(0, 0, 0), eng::Vector3(0, 0, 60), eng::Vector3(4, 1, 120),
                eng::Vector3(0, 1, 180), eng::Vector3(0, 1, 220)};
  for (int i = 0; i < 8; ++i) {
    // The pairs of food stand at 20, 28 and so on up to 76, all before the first enemy at 120, so
    // either hero can have 8 by then against a level of 5.
    const float d = 20.0f + 8.0f * static_cast<float>(i);
    level.items.push_back({.kind = "Bird", .d = d, .x = -3.0f, .y = 3.0f});
    level.items.push_back({.kind = "Dino", .d = d, .x = 3.0f, .y = 0.0f});
  }
  for (int i = 0; i < 5; ++i) {
    level.items.push_back({.kind = "Gem", .d = 110.0f + 10.0f * static_cast<float>(i), .x = 0.0f});
  }
  level.enemies = {{.type = eEnemyType::Tank, .d = 120.0f, .x = 3.0f, .level = 5},
                   {.type = eEnemyType::Chopper, .d = 140.0f, .x = -3.0f, .level = 5},
                   {.type = eEnemyType::Spike, .d = 165.0f, .x = 0.0f, .width = 4.0f}};
  level.blueAt = 190.0f;
  level.finishAt = 205.0f;
  level.walls = {{.z = 6.0f}, {.z = 13.0f}, {.z = 20.0f}};
  return level;
}

std::vector<SwapLevelTemplate> LoadSwapLevelTemplates() {
  // The result may be empty; LevelPrefabManager then falls back to the built-in level.
  return gs::content::level_loading::ReadFolder<SwapLevelTemplate>(
      kFolder, &ParseSwapLevelTemplate, &LintSwapLevelTemplate);
}

}  // namespace dino_swap
