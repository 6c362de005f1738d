// The level file parser: JSON in, LevelFile out, with one precise line on the first fault.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/content/json_fields.h"
#include "game/content/levels.h"

namespace gs::content {

namespace {

using nlohmann::json;
using namespace json_fields;  // Errors, TypeName, Fmt and the field readers

// Turns level JSON text into a LevelFile and maps object kinds and gun types to and from their
// JSON names. ParseLevelFile drives the work: it parses the JSON, reads the root settings, hands
// the path to ParseTrack and each array entry to ParseObject, then lets NameObjects fill in
// missing names once every distance is known. One Errors value is passed through all the steps,
// and the first failed check ends the parse. The level is built in a local and moved to the caller
// only at the end, so a failed parse leaves the caller's LevelFile as it was.
struct KindEntry {
  ObjectKind kind;
  std::string_view name;
};

// The single table behind KindName, KindFromName and AllKinds. A kind without a row here cannot be
// written in a level file and prints as "?". Row order is also the order AllKinds returns.
constexpr KindEntry kKinds[] = {
    {ObjectKind::GateGood, "gate_good"},
    {ObjectKind::GateBad, "gate_bad"},
    {ObjectKind::GunGate, "gun_gate"},
    {ObjectKind::Food, "food"},
    {ObjectKind::Bad, "bad"},
    {ObjectKind::Enemy, "enemy"},
    {ObjectKind::Trap, "trap"},
    {ObjectKind::Spike, "spike"},
    {ObjectKind::Boost, "boost"},
    {ObjectKind::Ramp, "ramp"},
    {ObjectKind::KillerWall, "killer_wall"},
    {ObjectKind::Gem, "gem"},
    {ObjectKind::Egg, "egg"},
    {ObjectKind::Key, "key"},
    {ObjectKind::Prop, "prop"},
    {ObjectKind::EndIt, "end_it"},
    {ObjectKind::EndWall, "end_wall"},
    {ObjectKind::Finish, "finish"},
};

// Indexed by the numeric value of GunType, so the order must follow the enum. Names are matched
// exactly, spelling and case included. The count 4 is repeated in GunTypeName and GunTypeFromName,
// and the names again in ParseObject's error text, so a new gun means changing all of them.
constexpr std::string_view kGunNames[] = {"Bzooka", "MachineGun", "CrazyGun", "Jetpack"};

// Limits that keep a hostile file from building absurd geometry.
constexpr double kMaxCoordinate = 10000.0;
constexpr size_t kMaxTrackPoints = 4000;
constexpr size_t kMaxObjects = 5000;
constexpr double kMaxMaxSpeed = 30.0;
constexpr double kMaxRoadWidth = 40.0;
constexpr float kMaxTrackLength = 5000.0f;

// Reads into doubles and checks the range before narrowing to float; `out` is written only once
// all three coordinates have passed.
bool ParsePoint(const json& v, const std::string& path, eng::Vector3& out, Errors& e) {
  if (!v.is_array() || v.size() != 3) return e.Fail(path, "must be a point [x, y, z]");
  double c[3];
  for (size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return e.Fail(path, "must be a point of three numbers");
    c[i] = v[i].get<double>();
    if (!std::isfinite(c[i]) || std::fabs(c[i]) > kMaxCoordinate) {
      return e.Fail(path, "coordinates must lie within +-" + Fmt(kMaxCoordinate) + " m");
    }
  }
  out = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  return true;
}

// Works in stages: the choice of points or anchors, the scalar settings, the points themselves,
// then the checks that need the whole list. `track` may be half filled on failure, which is
// harmless because ParseLevelFile then drops the whole level.
bool ParseTrack(const json& root, LevelTrack& track, Errors& e) {
  auto it = root.find("track");
  if (it == root.end()) return e.Fail("track", "missing");
  const json& t = *it;
  if (!t.is_object()) return e.Fail("track", std::string("must be an object, not ") + TypeName(t));
  // An unlisted key is an error, so a misspelt optional field is reported instead of being
  // ignored. A new track field has to be added to this list as well.
  if (!OnlyKnownFields(t, "track", {"points", "anchors", "controlSpacing", "closed", "width"}, e)) {
    return false;
  }
  const bool hasPoints = t.contains("points");
  const bool hasAnchors = t.contains("anchors");
  // Equal flags mean both keys are present or neither is; either way there is no single source for
  // the path.
  if (hasPoints == hasAnchors) {
    return e.Fail("track", "give exactly one of \"points\" (Bezier control points) or \"anchors\"");
  }
  track.anchorsOnly = hasAnchors;
  const char* key = hasAnchors ? "anchors" : "points";
  const std::string path = std::string("track.") + key;
  // Indexing a const json object requires the key to exist; the check above guarantees that for
  // the chosen key.
  const json& pts = t[key];
  if (!pts.is_array()) return e.Fail(path, std::string("must be an array, not ") + TypeName(pts));
  if (pts.size() > kMaxTrackPoints) {
    return e.Fail(path, "more than " + std::to_string(kMaxTrackPoints) + " points");
  }
  if (!GetBool(t, "track", "closed", track.closed, e)) return false;
  double width = track.width;
  if (!GetNumber(t, "track", "width", false, width, e)) return false;
  if (width <= 0.0 || width > kMaxRoadWidth) {
    return e.Fail("track.width",
                  "must be above 0 and at most " + Fmt(kMaxRoadWidth) + " m, not " + Fmt(width));
  }
  track.width = static_cast<float>(width);
  // Rejected rather than ignored: with "points" the control points are given in the file, so a
  // spacing would have no effect.
  if (t.contains("controlSpacing") && !hasAnchors) {
    return e.Fail("track.controlSpacing", "only applies to \"anchors\"");
  }
  double spacing = track.controlSpacing;
  if (!GetNumber(t, "track", "controlSpacing", false, spacing, e)) return false;
  if (spacing <= 0.0 || spacing > 1.0) {
    return e.Fail("track.controlSpacing", "must be above 0 and at most 1, not " + Fmt(spacing));
  }
  track.controlSpacing = static_cast<float>(spacing);

  track.points.clear();
  for (size_t i = 0; i < pts.size(); ++i) {
    eng::Vector3 p;
    if (!ParsePoint(pts[i], path + "[" + std::to_string(i) + "]", p, e)) return false;
    track.points.push_back(p);
  }
  // Counts by form: a closed path stores anchor, control, control per segment and its last segment
  // returns to point 0, so 2 segments take 6 points. An open path also stores its final anchor, so
  // 2 segments take 3 * 2 + 1 = 7. The lower bounds matter too: 0 and 3 are multiples of 3 but too
  // few for a closed path, and 1 leaves remainder 1 without forming a segment.
  const size_t n = track.points.size();
  if (hasAnchors) {
    if (n < 2) return e.Fail(path, "needs at least 2 anchors, has " + std::to_string(n));
  } else if (track.closed) {
    if (n < 6 || n % 3 != 0) {
      return e.Fail(path, "a closed path needs 3 points per segment (6, 9, 12, ...), has " +
                              std::to_string(n));
    }
  } else if (n < 4 || n % 3 != 1) {
    return e.Fail(path,
                  "an open path needs anchor, control, control, anchor, ... (4, 7, 10, ... "
                  "points), has " +
                      std::to_string(n));
  }
  // The polyline through the points is never shorter than the curve: bounding it keeps a hostile
  // file from asking for millions of track vertices.
  float polyline = 0.0f;
  for (size_t i = 1; i < n; ++i) polyline += (track.points[i] - track.points[i - 1]).magnitude();
  // The doubling means anchors may span at most 2500 m of straight-line distance before the 5000 m
  // limit refuses them.
  if (track.anchorsOnly) polyline *= 2.0f;  // computed controls can bow the curve out
  if (polyline > kMaxTrackLength) {
    return e.Fail(path, "the track is too long (at most " + Fmt(kMaxTrackLength) + " m)");
  }
  // Consecutive anchors at the same spot make a segment of zero length.
  const size_t step = hasAnchors ? 1 : 3;
  for (size_t i = step; i < n; i += step) {
    if ((track.points[i] - track.points[i - step]).magnitude() < 0.01f) {
      return e.Fail(path + "[" + std::to_string(i) + "]", "repeats the previous anchor");
    }
  }
  return true;
}

// Reads the kind first, since it decides whether "value" and "gunType" are allowed, required or
// filled in. `index` serves only to build the error path, such as "objects[12].kind".
bool ParseObject(const json& v, size_t index, LevelObject& o, Errors& e) {
  const std::string path = "objects[" + std::to_string(index) + "]";
  if (!v.is_object()) return e.Fail(path, std::string("must be an object, not ") + TypeName(v));
  if (!OnlyKnownFields(v, path, {"kind", "distance", "offset", "value", "gunType", "name"}, e)) {
    return false;
  }
  std::string kind;
  if (!GetString(v, path, "kind", true, kind, e)) return false;
  if (!KindFromName(kind, o.kind)) return e.Fail(path + ".kind", "unknown kind \"" + kind + "\"");
  double distance = 0.0;
  double offset = 0.0;
  if (!GetNumber(v, path, "distance", true, distance, e)) return false;
  if (!GetNumber(v, path, "offset", false, offset, e)) return false;
  // Distance may reach 100000 m either way and offset 10000 m. This is only a sanity bound; the
  // distance is not compared with the length of this level's track.
  if (std::fabs(distance) > kMaxCoordinate * 10.0 || std::fabs(offset) > kMaxCoordinate) {
    return e.Fail(path, "distance or offset out of any track's range");
  }
  o.distance = static_cast<float>(distance);
  o.offset = static_cast<float>(offset);

  const bool gate = o.kind == ObjectKind::GateGood || o.kind == ObjectKind::GateBad;
  if (v.contains("value")) {
    if (!gate) return e.Fail(path + ".value", "only gates (gate_good, gate_bad) carry a value");
    // The range check comes before the exact one, so 5 on a good gate passes here and is then
    // refused below with the message that names +3.
    if (!GetInt(v, path, "value", true, -99, 99, o.value, e)) return false;
    // The player body changes the growth level by exactly 3 per gate; a label saying anything
    // else would lie to the player.
    if (o.kind == ObjectKind::GateGood && o.value != 3) {
      return e.Fail(path + ".value", "a good gate gives +3, not " + std::to_string(o.value));
    }
    if (o.kind == ObjectKind::GateBad && o.value != -3) {
      return e.Fail(path + ".value", "a bad gate gives -3, not " + std::to_string(o.value));
    }
  } else if (gate) {
    // A gate may leave out its value and gets the only one its kind accepts.
    o.value = o.kind == ObjectKind::GateGood ? 3 : -3;
  }

  if (o.kind == ObjectKind::GunGate) {
    std::string gun;
    if (!GetString(v, path, "gunType", true, gun, e)) return false;
    if (!GunTypeFromName(gun, o.gunType)) {
      return e.Fail(path + ".gunType",
                    "unknown gun \"" + gun + "\" (Bzooka, MachineGun, CrazyGun or Jetpack)");
    }
  } else if (v.contains("gunType")) {
    return e.Fail(path + ".gunType", "only gun gates carry a gunType");
  }

  if (v.contains("name")) {
    if (!GetString(v, path, "name", true, o.name, e)) return false;
    // An empty name is refused, so hasName always goes with a usable name and NameObjects can rely
    // on the flag alone.
    if (o.name.empty()) return e.Fail(path + ".name", "must not be empty");
    o.hasName = true;
  }
  return true;
}

// The switch has no default label, which lets compilers that check enum coverage warn about an
// unhandled kind. The return after it serves values outside the listed kinds.
std::string_view DefaultName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::GateGood:
      return "GoodGate";
    case ObjectKind::GateBad:
      return "BadGate";
    case ObjectKind::GunGate:
      return "GunGate";
    case ObjectKind::Food:
      return "Food";
    case ObjectKind::Bad:
      return "Bad";
    case ObjectKind::Enemy:
      return "Enemy";
    case ObjectKind::Trap:
      return "Trap";
    case ObjectKind::Spike:
      return "Spike";
    case ObjectKind::Boost:
      return "Boost";
    case ObjectKind::Ramp:
      return "Ramp";
    case ObjectKind::KillerWall:
      return "KillerWall";
    case ObjectKind::Gem:
      return "Gem";
    case ObjectKind::Egg:
      return "Egg";
    case ObjectKind::Key:
      return "Key";
    case ObjectKind::Prop:
      return "Crate";
    case ObjectKind::EndIt:
      return "EndIt";
    case ObjectKind::EndWall:
      return "Wall";
    case ObjectKind::Finish:
      return "Finish";
  }
  return "Object";
}

// Default names; end walls are numbered from 1 in distance order (the ninth is "Wall 9").
void NameObjects(std::vector<LevelObject>& objects) {
  // Holds indices, not objects: sorting them numbers the walls by distance while the objects stay
  // in file order.
  std::vector<size_t> walls;
  for (size_t i = 0; i < objects.size(); ++i) {
    LevelObject& o = objects[i];
    if (o.kind == ObjectKind::EndWall) {
      walls.push_back(i);
    } else if (!o.hasName) {
      o.name = std::string(DefaultName(o.kind));
    }
  }
  // The stable sort lets walls at equal distances keep their file order, so numbering is
  // repeatable.
  std::stable_sort(walls.begin(), walls.end(),
                   [&](size_t a, size_t b) { return objects[a].distance < objects[b].distance; });
  for (size_t n = 0; n < walls.size(); ++n) {
    LevelObject& o = objects[walls[n]];
    // A wall with its own name still uses up its number. Walls at 30, 10 and 20 m, the one at 20 m
    // named in the file, give "Wall 1" at 10 m and "Wall 3" at 30 m.
    if (!o.hasName) o.name = "Wall " + std::to_string(n + 1);
  }
}

// Line and column (from 1) of a byte offset, for syntax errors.
void LineColumn(const std::string& text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  const size_t end = std::min(byte, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace

std::string_view KindName(ObjectKind kind) {
  for (const KindEntry& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

bool KindFromName(std::string_view name, ObjectKind& out) {
  for (const KindEntry& k : kKinds) {
    if (k.name == name) {
      out = k.kind;
      return true;
    }
  }
  return false;
}

// Built on the first call and kept for the life of the program, so callers may hold on to the
// reference.
const std::vector<ObjectKind>& AllKinds() {
  static const std::vector<ObjectKind> all = [] {
    std::vector<ObjectKind> v;
    for (const KindEntry& k : kKinds) v.push_back(k.kind);
    return v;
  }();
  return all;
}

std::string_view GunTypeName(GunType type) {
  // The cast allows a bounds check, so a value outside the table gives "?" instead of reading past
  // the array.
  const int i = static_cast<int>(type);
  return i >= 0 && i < 4 ? kGunNames[i] : "?";
}

bool GunTypeFromName(std::string_view name, GunType& out) {
  for (int i = 0; i < 4; ++i) {
    if (kGunNames[i] == name) {
      out = static_cast<GunType>(i);
      return true;
    }
  }
  return false;
}

bool ParseLevelFile(const std::string& text, LevelFile& out, std::string* error) {
  Errors e{error};
  json root;
  try {
    // Besides parse_error, the library throws out_of_range for a number too large for a double,
    // such as 1e999. The second handler catches that; it has no byte position to report.
    root = json::parse(text);
  } catch (const json::parse_error& ex) {
    size_t line = 0;
    size_t column = 0;
    LineColumn(text, ex.byte > 0 ? ex.byte - 1 : 0, line, column);
    return e.Fail("", "not valid JSON (line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ")");
  } catch (const json::exception&) {
    return e.Fail("", "not valid JSON");
  }
  if (!root.is_object())
    return e.Fail("", std::string("the file must hold an object, not ") + TypeName(root));
  if (!OnlyKnownFields(root, "", {"id", "details", "maxSpeed", "carryBossEnd", "track", "objects"},
                       e)) {
    return false;
  }

  LevelFile level;
  if (!GetString(root, "", "id", true, level.id, e)) return false;
  // One to six ASCII digits. The id stays a string, so leading zeros survive. The empty test is
  // needed because all_of is true for an empty range.
  if (level.id.empty() || level.id.size() > 6 ||
      !std::all_of(level.id.begin(), level.id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return e.Fail("id", "must be a level number such as \"101\", not \"" + level.id + "\"");
  }
  if (!ParseDetails(root, 1, {level.sky, level.fogColor, level.cam, level.fog}, e)) return false;
  double maxSpeed = 0.0;
  if (!GetNumber(root, "", "maxSpeed", true, maxSpeed, e)) return false;
  if (maxSpeed <= 0.0 || maxSpeed > kMaxMaxSpeed) {
    return e.Fail("maxSpeed",
                  "must be above 0 and at most " + Fmt(kMaxMaxSpeed) + ", not " + Fmt(maxSpeed));
  }
  level.maxSpeed = static_cast<float>(maxSpeed);
  if (!GetBool(root, "", "carryBossEnd", level.carryBossEnd, e)) return false;
  if (!ParseTrack(root, level.track, e)) return false;

  auto objs = root.find("objects");
  if (objs == root.end()) return e.Fail("objects", "missing");
  if (!objs->is_array())
    return e.Fail("objects", std::string("must be an array, not ") + TypeName(*objs));
  if (objs->size() > kMaxObjects) {
    return e.Fail("objects", "more than " + std::to_string(kMaxObjects) + " objects");
  }
  // Sized up front so each object is parsed in place from its default state, at the same index as
  // in the file.
  level.objects.resize(objs->size());
  for (size_t i = 0; i < objs->size(); ++i) {
    if (!ParseObject((*objs)[i], i, level.objects[i], e)) return false;
  }
  // Must follow the loop: a wall's number depends on the distances of all the others.
  NameObjects(level.objects);
  out = std::move(level);
  return true;
}

}  // namespace gs::content
