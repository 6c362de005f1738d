// The transform level file parser (JSON in, TransformLevelFile out, one precise line on the
// first fault) and the road queries every other part uses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/content/json_fields.h"
#include "game/content/transform_levels.h"

namespace gs::content {

namespace {

using nlohmann::json;
using namespace json_fields;  // Errors, TypeName, Fmt and the field readers

// One row per object kind: the word used in level files, and the name an object gets when its file
// entry gives none.
struct KindEntry {
  TransformKind kind;
  std::string_view name;
  std::string_view defaultName;
};

// Used in both directions: ParseObject turns a word into a kind, and TransformKindName turns a
// kind back into the word. A kind without a row cannot be read from a file and prints as "?".
constexpr KindEntry kKinds[] = {
    {TransformKind::Gates, "gates", "Gates"},
    {TransformKind::RockWall, "rock_wall", "RockWall"},
    {TransformKind::Rock, "rock", "Rock"},
    {TransformKind::Spikes, "spikes", "Spikes"},
    {TransformKind::Trap, "trap", "Trap"},
    {TransformKind::Boost, "boost", "Boost"},
    {TransformKind::Portal, "portal", "Portal"},
    {TransformKind::Enemy, "enemy", "Enemy"},
    {TransformKind::Gem, "gem", "Gem"},
    {TransformKind::Egg, "egg", "Egg"},
    {TransformKind::Ramp, "ramp", "Ramp"},
    {TransformKind::Finish, "finish", "Finish"},
};

// Limits that keep a hostile file from building absurd geometry.
constexpr double kMaxRoadLength = 3000.0;  // all pieces together
// Limits each cliff on its own, not the summed height of the road.
constexpr double kMaxPieceHeight = 20.0;
constexpr double kMinWidth = 4.0;  // the +-2 m steering range
constexpr double kMaxWidth = 20.0;
// Wider than half the widest road (10 m), which leaves room for eggs beside it.
// CheckTransformLevel holds the other kinds to the real road edge.
constexpr double kMaxOffset = 20.0;
constexpr size_t kMaxPieces = 500;
constexpr size_t kMaxObjects = 3000;
constexpr int kMaxWalls = 40;

// Reads the pieces in travel order and stops at the first fault. Pieces read before a fault stay
// in `out`, which does no harm because the caller passes a local level that it drops on failure.
bool ParseRoads(const json& root, TransformLevelFile& out, Errors& e) {
  auto it = root.find("roads");
  if (it == root.end()) return e.Fail("roads", "missing");
  const json& roads = *it;
  if (!roads.is_array()) {
    return e.Fail("roads", std::string("must be an array, not ") + TypeName(roads));
  }
  if (roads.empty()) return e.Fail("roads", "needs at least one piece");
  // Tested before the loop, so an oversized array is refused without reading its pieces.
  if (roads.size() > kMaxPieces) {
    return e.Fail("roads", "more than " + std::to_string(kMaxPieces) + " pieces");
  }
  double total = 0.0;
  for (size_t i = 0; i < roads.size(); ++i) {
    const std::string path = "roads[" + std::to_string(i) + "]";
    const json& r = roads[i];
    if (!r.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(r));
    // Refusing unknown fields turns a misspelt name into an error instead of a value that is
    // quietly ignored.
    if (!OnlyKnownFields(r, path, {"type", "length", "height"}, e)) return false;
    std::string type;
    if (!GetString(r, path, "type", true, type, e)) return false;
    TransformRoad road;
    if (type == "land") {
      road.type = DTERoadType::Land;
    } else if (type == "water") {
      road.type = DTERoadType::Water;
    } else if (type == "mountain") {
      road.type = DTERoadType::Mountain;
    } else {
      return e.Fail(path + ".type",
                    "unknown road \"" + type + "\" (land, water or mountain)");
    }
    double length = 0.0;
    if (!GetNumber(r, path, "length", true, length, e)) return false;
    // Lengths must be positive because RoadAt walks the pieces by adding them up: it could never
    // return a piece of zero length, and a negative one would pull later pieces backwards.
    if (length <= 0.0) return e.Fail(path + ".length", "must be above 0, not " + Fmt(length));
    total += length;
    // The running total is tested at each piece, so the error names the one that crosses the
    // limit. Pieces of 2000 and 1000 m pass at exactly 3000; any further piece fails.
    if (total > kMaxRoadLength) {
      return e.Fail(path + ".length",
                    "the road is too long (at most " + Fmt(kMaxRoadLength) + " m in all)");
    }
    road.length = static_cast<float>(length);
    if (road.type == DTERoadType::Mountain) {
      double height = 0.0;
      if (!GetNumber(r, path, "height", true, height, e)) return false;
      if (height <= 0.0 || height > kMaxPieceHeight) {
        return e.Fail(path + ".height", "must be above 0 and at most " + Fmt(kMaxPieceHeight) +
                                            " m, not " + Fmt(height));
      }
      road.height = static_cast<float>(height);
    } else if (r.contains("height")) {
      // RoadHeightAt adds the height of every piece whatever its type, so a height on land or
      // water would lift the road with no cliff to show for it.
      return e.Fail(path + ".height", "only a mountain piece has a height");
    }
    out.roads.push_back(road);
  }
  return true;
}

// Reads one side of a gate pair. The field is required, so a parsed pair never keeps a default
// form on a side the file forgot.
bool ParseForm(const json& o, const std::string& path, const char* key, DTEType& out,
               Errors& e) {
  std::string name;
  if (!GetString(o, path, key, true, name, e)) return false;
  if (!Gorgostomp::FormFromName(name, out)) {
    return e.Fail(Join(path, key), "unknown form \"" + name +
                                       "\" (Default, Aqua, Bird, climber, Rock or Obsticle)");
  }
  return true;
}

bool ParseObject(const json& o, const std::string& path, TransformObject& out, Errors& e) {
  if (!o.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(o));
  std::string kind;
  if (!GetString(o, path, "kind", true, kind, e)) return false;
  const KindEntry* entry = nullptr;
  // No break is needed, as each word appears once in the table.
  for (const KindEntry& k : kKinds) {
    if (k.name == kind) entry = &k;
  }
  if (!entry) return e.Fail(path + ".kind", "unknown kind \"" + kind + "\"");
  out.kind = entry->kind;
  // The kind has to be read first because it decides which fields are allowed: only gates take
  // "left" and "right".
  const bool gates = out.kind == TransformKind::Gates;
  if (gates) {
    if (!OnlyKnownFields(o, path, {"kind", "distance", "offset", "left", "right", "name"}, e)) {
      return false;
    }
  } else if (!OnlyKnownFields(o, path, {"kind", "distance", "offset", "name"}, e)) {
    return false;
  }
  double distance = 0.0;
  if (!GetNumber(o, path, "distance", true, distance, e)) return false;
  // Only a coarse bound, the longest road allowed. Whether the object lies on this level's road is
  // tested in CheckTransformLevel, once all pieces are known.
  if (distance < 0.0 || distance > kMaxRoadLength) {
    return e.Fail(path + ".distance",
                  "must be 0.." + Fmt(kMaxRoadLength) + " m, not " + Fmt(distance));
  }
  out.distance = static_cast<float>(distance);
  double offset = 0.0;
  if (!GetNumber(o, path, "offset", false, offset, e)) return false;
  if (std::fabs(offset) > kMaxOffset) {
    return e.Fail(path + ".offset", "must lie within +-" + Fmt(kMaxOffset) + " m, not " +
                                        Fmt(offset));
  }
  // A spanning object is as wide as the road, so any shift would push it over an edge. Writing an
  // offset of 0 explicitly is still accepted.
  if (offset != 0.0 && SpansRoad(out.kind)) {
    return e.Fail(path + ".offset", "a " + kind + " spans the road: no offset");
  }
  out.offset = static_cast<float>(offset);
  if (gates) {
    if (!ParseForm(o, path, "left", out.left, e)) return false;
    if (!ParseForm(o, path, "right", out.right, e)) return false;
  }
  // hasName keeps the difference between a name written in the file and the table's default, which
  // `name` alone could not show. A name that is present but empty is an error, not a request for
  // the default.
  out.hasName = o.contains("name");
  if (out.hasName) {
    if (!GetString(o, path, "name", true, out.name, e)) return false;
    if (out.name.empty()) return e.Fail(path + ".name", "must not be empty");
  } else {
    out.name = std::string(entry->defaultName);
  }
  return true;
}

}  // namespace

// The view points at a string literal in the table, so it stays valid for the whole run.
std::string_view TransformKindName(TransformKind kind) {
  for (const KindEntry& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// Must agree with TransformFootprintOf: the kinds listed here are the ones given half the road as
// their half width there. A new spanning kind has to be added in both.
bool SpansRoad(TransformKind kind) {
  switch (kind) {
    case TransformKind::Gates:
    case TransformKind::RockWall:
    case TransformKind::Rock:
    case TransformKind::Spikes:
    case TransformKind::Finish:
      return true;
    default:
      return false;
  }
}

// Gives half sizes, across the road first and then along it. Gates on a 6 m road give {3, 0.2}, a
// box 6 m wide and 0.4 m long. Road width matters only for the spanning kinds; the others have
// fixed sizes.
TransformFootprint TransformFootprintOf(TransformKind kind, float roadWidth) {
  const float road = roadWidth * 0.5f;
  switch (kind) {
    case TransformKind::Gates:
      return {road, 0.2f};
    case TransformKind::RockWall:
      return {road, 0.5f};
    case TransformKind::Rock:
      return {road, 1.0f};
    case TransformKind::Spikes:
      return {road, 0.5f};
    case TransformKind::Finish:
      return {road, 0.5f};
    case TransformKind::Trap:
      return {0.6f, 0.6f};
    case TransformKind::Boost:
      return {0.8f, 1.0f};
    case TransformKind::Portal:
      return {1.5f, 0.4f};
    case TransformKind::Enemy:
      return {0.5f, 0.6f};
    case TransformKind::Gem:
      return {0.3f, 0.3f};
    case TransformKind::Egg:
      return {0.35f, 0.35f};
    case TransformKind::Ramp:
      return {1.2f, 1.5f};
  }
  return {};
}

// Fills a local level and moves it into `out` only at the very end, so a failed parse leaves the
// caller's object untouched.
bool ParseTransformLevelFile(const std::string& text, TransformLevelFile& out,
                             std::string* error) {
  Errors e{error};
  json root;
  // Only the parse is inside the try. After it, wrong types and missing fields are reported
  // through Errors, with the path of the field.
  try {
    root = json::parse(text);
  } catch (const json::parse_error& ex) {
    return e.Fail("", std::string("not valid JSON: ") + ex.what());
  }
  if (!root.is_object()) {
    return e.Fail("", std::string("the file must hold an object, not ") + TypeName(root));
  }
  if (!OnlyKnownFields(root, "", {"id", "details", "width", "roads", "objects", "walls"}, e)) {
    return false;
  }
  TransformLevelFile level;
  if (!GetString(root, "", "id", true, level.id, e)) return false;
  // The empty test is needed because all_of is true for an empty string. BossModelFor relies on
  // this rule, since it subtracts '0' from every character.
  if (level.id.empty() ||
      !std::all_of(level.id.begin(), level.id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return e.Fail("id", "must be digits, not \"" + level.id + "\"");
  }
  if (!ParseDetails(root, 2, {level.sky, level.fogColor, level.cam, level.fog}, e)) return false;
  // Starts from the struct's default, so a file without a width keeps it and goes through the same
  // range test.
  double width = level.width;
  if (!GetNumber(root, "", "width", false, width, e)) return false;
  if (width < kMinWidth || width > kMaxWidth) {
    return e.Fail("width", "must be " + Fmt(kMinWidth) + ".." + Fmt(kMaxWidth) + " m, not " +
                               Fmt(width));
  }
  level.width = static_cast<float>(width);
  if (!ParseRoads(root, level, e)) return false;
  auto objs = root.find("objects");
  if (objs == root.end()) return e.Fail("objects", "missing");
  if (!objs->is_array()) {
    return e.Fail("objects", std::string("must be an array, not ") + TypeName(*objs));
  }
  if (objs->size() > kMaxObjects) {
    return e.Fail("objects", "more than " + std::to_string(kMaxObjects) + " objects");
  }
  // The index goes into the path, so a fault in the third object reads "objects[2]" followed by
  // the field.
  for (size_t i = 0; i < objs->size(); ++i) {
    TransformObject o;
    if (!ParseObject((*objs)[i], "objects[" + std::to_string(i) + "]", o, e)) return false;
    level.objects.push_back(std::move(o));
  }
  if (!GetInt(root, "", "walls", false, 0, kMaxWalls, level.walls, e)) return false;
  out = std::move(level);
  return true;
}

// Only the file's own pieces. BuildTransformLevel adds more land beyond them, so the built level
// can be longer.
float RoadLength(const TransformLevelFile& level) {
  float total = 0.0f;
  for (const TransformRoad& r : level.roads) total += r.length;
  return total;
}

// A piece covers its start but not its end. With 50 m of land and then 30 m of water, 49.9 is
// land, 50 is water and 80 is land again. A negative distance gives the first piece's type.
DTERoadType RoadAt(const TransformLevelFile& level, float distance) {
  float start = 0.0f;
  for (const TransformRoad& r : level.roads) {
    if (distance < start + r.length) return r.type;
    start += r.length;
  }
  return DTERoadType::Land;  // the finish zone and the walls beyond the last piece
}

// Sums the heights of all pieces begun by this distance, so the road only ever climbs. With cliffs
// of 4 m at 50 and 3 m at 80, the height is 0 at 49, 4 at 50 and 7 at 80. Past the last piece it
// keeps the full sum, which the boss and wall zone rests on.
float RoadHeightAt(const TransformLevelFile& level, float distance) {
  float start = 0.0f;
  float height = 0.0f;
  for (const TransformRoad& r : level.roads) {
    if (distance < start) break;
    height += r.height;  // a cliff raises the road where its piece starts
    start += r.length;
  }
  return height;
}

}  // namespace gs::content
