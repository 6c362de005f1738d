// The dino-defence level files: JSON in, LevelTemplate out (one precise line on the first
// fault), the layout rules, and the loader with its built-in fallback.
#include "game/defense/level_template.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/content/json_fields.h"
#include "game/content/level_loading.h"

namespace dino_defense {

namespace {

using nlohmann::json;
using namespace gs::content::json_fields;  // Errors, TypeName, Fmt and the field readers

constexpr const char* kFolder = "levels/defense";
// The unknown-theme message in ParseLevelTemplate spells these names out by hand, so a new theme
// has to be added there as well.
constexpr const char* kThemes[] = {"meadow", "desert", "snow", "lava", "jungle"};

// Limits that keep a hostile file from building an absurd field.
constexpr double kMinLaneLength = 10.0;
constexpr double kMaxLaneLength = 100.0;
constexpr double kMinHalfWidth = 2.0;
constexpr double kMaxHalfWidth = 15.0;
// ParseList checks these two counts before it reads a single entry.
constexpr size_t kMaxGates = 12;
constexpr size_t kMaxLookLines = 12;
// Wider than kMinValue..kMaxValue on purpose of order: a value of 50 parses and is then reported
// by the lint, while 1001 already fails the parse.
constexpr int kMaxParsedValue = 1000;

// Layout rules.
constexpr float kSpawnerClearance = 2.0f;  // no gate closer than this to either spawner
// Compared with a strict less-than, so gates exactly 1 apart along z do not share their space.
constexpr float kGateDepth = 1.0f;         // gates closer than this along z share their space
constexpr float kMinGateWidth = 1.0f;      // a small dinosaur must fit through
constexpr int kMinValue = 1;
constexpr int kMaxValue = 10;

// Reads one gate. On a fault it returns false with the message left in e; path is the entry's
// place in the file, such as "gates[2]", and prefixes the field names in messages.
bool ParseGate(const json& g, const std::string& path, GateSpec& out, Errors& e) {
  if (!g.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(g));
  if (!OnlyKnownFields(g, path, {"x", "z", "width", "value"}, e)) return false;
  // Width starts from the spec's default of 3 because the field may be left out; x and z are
  // required, so their zeros are only placeholders.
  double x = 0.0, z = 0.0, width = out.width;
  if (!GetNumber(g, path, "x", true, x, e)) return false;
  if (!GetNumber(g, path, "z", true, z, e)) return false;
  if (!GetNumber(g, path, "width", false, width, e)) return false;
  // Only zero and negative widths stop the parse; a width of 0.5 gets through here and is reported
  // by the lint, which wants at least 1.
  if (width <= 0.0) return e.Fail(path + ".width", "must be above 0, not " + Fmt(width));
  if (!GetInt(g, path, "value", true, -kMaxParsedValue, kMaxParsedValue, out.value, e)) {
    return false;
  }
  out.x = static_cast<float>(x);
  out.z = static_cast<float>(z);
  out.width = static_cast<float>(width);
  return true;
}

// Reads one look line. The position and target reach out only after every field has been read,
// while enemySide is set as soon as the side is known.
bool ParseLookLine(const json& l, const std::string& path, LookLineSpec& out, Errors& e) {
  if (!l.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(l));
  if (!OnlyKnownFields(l, path, {"z", "side", "target"}, e)) return false;
  double z = 0.0;
  if (!GetNumber(l, path, "z", true, z, e)) return false;
  std::string side;
  if (!GetString(l, path, "side", true, side, e)) return false;
  if (side == "enemy") {
    out.enemySide = true;
  } else if (side == "player") {
    out.enemySide = false;
  } else {
    return e.Fail(path + ".side", "unknown side \"" + side + "\" (enemy or player)");
  }
  // The nested object gets its own path, so a fault inside it is reported as, for example,
  // "lookLines[0].target" and not just as the line.
  const std::string targetPath = path + ".target";
  auto it = l.find("target");
  if (it == l.end()) return e.Fail(targetPath, "missing");
  if (!it->is_object()) {
    return e.Fail(targetPath, std::string("must be an object, not ") + TypeName(*it));
  }
  if (!OnlyKnownFields(*it, targetPath, {"x", "z"}, e)) return false;
  double tx = 0.0, tz = 0.0;
  if (!GetNumber(*it, targetPath, "x", true, tx, e)) return false;
  if (!GetNumber(*it, targetPath, "z", true, tz, e)) return false;
  out.z = static_cast<float>(z);
  out.targetX = static_cast<float>(tx);
  out.targetZ = static_cast<float>(tz);
  return true;
}

// Shared walk over the gates and lookLines arrays; parseOne supplies the reader for one entry. It
// stops at the first bad entry, with the earlier ones already in out, so the caller has to drop
// the whole level on false, as ParseLevelTemplate does.
template <class Spec>
bool ParseList(const json& root, const char* key, size_t maxCount, std::vector<Spec>& out,
               bool (*parseOne)(const json&, const std::string&, Spec&, Errors&), Errors& e) {
  auto it = root.find(key);
  if (it == root.end()) return true;  // both lists may be left out
  if (!it->is_array()) {
    return e.Fail(key, std::string("must be an array, not ") + TypeName(*it));
  }
  if (it->size() > maxCount) {
    return e.Fail(key, "more than " + std::to_string(maxCount) + " entries");
  }
  for (size_t i = 0; i < it->size(); ++i) {
    // A fresh spec for each entry, so an optional field left out takes its default and not the
    // value of the entry before.
    Spec spec;
    if (!parseOne((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", spec, e)) {
      return false;
    }
    out.push_back(spec);
  }
  return true;
}

// Names a gate by the same index form as the parse errors and adds its position, to make it easy
// to find in the file.
std::string GateLabel(size_t i, const GateSpec& g) {
  return "gates[" + std::to_string(i) + "] (x " + Fmt(g.x) + ", z " + Fmt(g.z) + ")";
}

std::string LookLineLabel(size_t i, const LookLineSpec& l) {
  return "lookLines[" + std::to_string(i) + "] (z " + Fmt(l.z) + ")";
}

}  // namespace

// Checks run from the outside in: JSON syntax, root object, field names, theme, lane size, then
// the two lists. The first fault returns nullopt, so a partly filled level never reaches the
// caller.
std::optional<LevelTemplate> ParseLevelTemplate(std::string_view text, std::string_view id,
                                                std::string& error) {
  Errors e{&error};
  // With exceptions off, bad syntax yields a discarded value, which must be tested before root is
  // used as an object.
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    e.Fail("", "not valid JSON");
    return std::nullopt;
  }
  if (!root.is_object()) {
    e.Fail("", std::string("the file must hold an object, not ") + TypeName(root));
    return std::nullopt;
  }
  if (!OnlyKnownFields(root, "", {"theme", "laneLength", "laneHalfWidth", "gates", "lookLines"},
                       e)) {
    return std::nullopt;
  }
  LevelTemplate level;
  level.id = std::string(id);
  if (!GetString(root, "", "theme", true, level.theme, e)) return std::nullopt;
  if (std::find(std::begin(kThemes), std::end(kThemes), level.theme) == std::end(kThemes)) {
    e.Fail("theme", "unknown theme \"" + level.theme + "\" (meadow, desert, snow, lava or jungle)");
    return std::nullopt;
  }
  // Both sizes are optional and start from the template's defaults, 26 and 5.5, which lie inside
  // the limits, so a file may omit them. The range checks accept the end values themselves.
  double length = level.laneLength, halfWidth = level.laneHalfWidth;
  if (!GetNumber(root, "", "laneLength", false, length, e)) return std::nullopt;
  if (length < kMinLaneLength || length > kMaxLaneLength) {
    e.Fail("laneLength", "must be " + Fmt(kMinLaneLength) + ".." + Fmt(kMaxLaneLength) +
                             ", not " + Fmt(length));
    return std::nullopt;
  }
  if (!GetNumber(root, "", "laneHalfWidth", false, halfWidth, e)) return std::nullopt;
  if (halfWidth < kMinHalfWidth || halfWidth > kMaxHalfWidth) {
    e.Fail("laneHalfWidth", "must be " + Fmt(kMinHalfWidth) + ".." + Fmt(kMaxHalfWidth) +
                                ", not " + Fmt(halfWidth));
    return std::nullopt;
  }
  level.laneLength = static_cast<float>(length);
  level.laneHalfWidth = static_cast<float>(halfWidth);
  if (!ParseList(root, "gates", kMaxGates, level.gates, &ParseGate, e)) return std::nullopt;
  if (!ParseList(root, "lookLines", kMaxLookLines, level.lookLines, &ParseLookLine, e)) {
    return std::nullopt;
  }
  return level;
}

// Unlike the parser, this gathers all the rule breaks it finds instead of stopping at the first,
// so one pass can show everything to correct in a level.
std::vector<std::string> LintLevelTemplate(const LevelTemplate& level) {
  std::vector<std::string> problems;
  const float half = level.laneHalfWidth;
  const float length = level.laneLength;
  for (size_t i = 0; i < level.gates.size(); ++i) {
    const GateSpec& g = level.gates[i];
    const std::string label = GateLabel(i, g);
    if (g.width < kMinGateWidth) {
      problems.push_back(label + ": width " + Fmt(g.width) + " is narrower than " +
                         Fmt(kMinGateWidth));
    }
    // x is the gate's centre, so half the width is added on the outer side: in a lane of
    // half-width 5.5, x -4.5 with width 3 reaches 6 and is reported, while x -2.5 reaches 4 and
    // fits.
    if (std::fabs(g.x) + g.width * 0.5f > half) {
      problems.push_back(label + ": reaches outside the lane (|x| + width/2 = " +
                         Fmt(std::fabs(g.x) + g.width * 0.5f) + ", the lane is +-" + Fmt(half) +
                         ")");
    }
    // For a lane 26 long this allows z from 2 to 24, both ends included.
    if (g.z < kSpawnerClearance || g.z > length - kSpawnerClearance) {
      problems.push_back(label + ": z must be " + Fmt(kSpawnerClearance) + ".." +
                         Fmt(length - kSpawnerClearance) + " (clear of both spawners)");
    }
    if (g.value < kMinValue || g.value > kMaxValue) {
      problems.push_back(label + ": value " + std::to_string(g.value) + " must be " +
                         std::to_string(kMinValue) + ".." + std::to_string(kMaxValue));
    }
    // Comparing only with earlier gates tests each pair once and reports it under the later gate.
    for (size_t j = 0; j < i; ++j) {
      const GateSpec& o = level.gates[j];
      const bool nearAlong = std::fabs(g.z - o.z) < kGateDepth;
      // Centres closer than half the summed widths overlap. Two gates 3 wide at x -2.5 and 2.5 are
      // 5 apart against a limit of 3, so they may stand side by side; edges that just touch are
      // also allowed.
      const bool overlapAcross = std::fabs(g.x - o.x) < (g.width + o.width) * 0.5f;
      if (nearAlong && overlapAcross) {
        problems.push_back(label + ": overlaps gates[" + std::to_string(j) + "]");
      }
    }
  }
  for (size_t i = 0; i < level.lookLines.size(); ++i) {
    const LookLineSpec& l = level.lookLines[i];
    const std::string label = LookLineLabel(i, l);
    // The line itself must lie strictly between the spawners, whereas the target check below
    // accepts z of exactly 0 or the lane length, so dinosaurs can be turned towards a spawner.
    if (l.z <= 0.0f || l.z >= length) {
      problems.push_back(label + ": z must lie inside the lane (0.." + Fmt(length) + ")");
    }
    if (std::fabs(l.targetX) > half || l.targetZ < 0.0f || l.targetZ > length) {
      problems.push_back(label + ": target (" + Fmt(l.targetX) + ", " + Fmt(l.targetZ) +
                         ") lies outside the lane");
    }
  }
  return problems;
}

// Keeps the default lane size and has no look lines. Its gates obey the layout rules, which
// matters because LoadLevelTemplates adds this level without linting it.
LevelTemplate BuiltInLevelTemplate() {
  LevelTemplate level;
  level.id = "builtin";
  level.theme = "meadow";
  level.gates = {{.x = -2.5f, .z = 10.0f, .width = 3.0f, .value = 2},
                 {.x = 2.5f, .z = 10.0f, .width = 3.0f, .value = 3}};
  return level;
}

std::vector<LevelTemplate> LoadLevelTemplates() {
  std::vector<LevelTemplate> out = gs::content::level_loading::ReadFolder<LevelTemplate>(
      kFolder, &ParseLevelTemplate, &LintLevelTemplate);
  // Guarantees at least one entry in the result, whatever the folder yielded.
  if (out.empty()) {
    eng::Log::Warn(std::string("defence levels: none usable under ") + eng::Resources::root() +
                   "/" + kFolder + "; playing the built-in level");
    out.push_back(BuiltInLevelTemplate());
  }
  return out;
}

}  // namespace dino_defense
