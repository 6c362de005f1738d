// game/content: the runner level files (assets/levels/<id>.json) and the level templates.
//
// Contract (the file format is described in full in docs/levels.md)
// - ParseLevelFile reads one level file: the schema only (fields, types, known kinds and gun
//   types, value ranges that need no track). It fills every default, including the default
//   object names (end walls are "Wall 1", "Wall 2", ... in distance order). On failure it
//   returns false and `error` holds one precise line: the JSON path of the fault and why
//   ("objects[3].kind: unknown kind \"gatee\"").
// - CheckLevel runs the rules that need the track (the linter's rules, and the loader's): ids,
//   objects on the road, a reachable end (the finish, or an "EndIt" marker), the finish last,
//   the end zone, the end walls, a lane past every killer wall before the end, the track's
//   shape. It returns one line per problem; an empty list means the level is good.
// - RegisterLevelTemplates reads every levels/*.json of the asset root, and registers one engine
//   template per good file, named by its id. A file that does not parse or breaks a rule is
//   logged (one error line with the file and the first problem) and skipped. Returns how many
//   were registered. Calling it again re-registers the same templates.
// - BuildLevel makes a fresh level tree (what a level template's factory does): the root named
//   by the id with Gorgostomp::LevelDetails and LevelInfo, the child "pathWAY" with
//   eng::PathCreator and RoadMeshCreator (the road mesh already built), the ground, every placed
//   object (level_objects.h) and the empty "BossPoint".
// - Placement: an object at (distance d, offset o) stands at the track's point at d plus the
//   track's right x o, turned with the track's rotation at d (forward along the track, up the
//   track's normal).
// - Nothing here throws; the parser never crashes on any input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/path/path.h"

namespace gs::content {

// Every kind of object a level can place along its track.
enum class ObjectKind {
  GateGood,    // green "+3" gate
  GateBad,     // red "-3" gate
  GunGate,     // hands out a gun
  Food,        // tag "Good": +1
  Bad,         // tag "Bad": -1
  Enemy,       // tag "Enemy": eaten
  Trap,        // tag "Trap": -3
  Spike,       // tag "Spike": -1
  Boost,       // tag "Boost": speed 5
  Ramp,        // tag "Ramp": a jump
  KillerWall,  // kills unless shot down first
  Gem,         // one coin
  Egg,         // a prop that turns and sounds once the run starts
  Key,         // a key for the progress board
  Prop,        // a crate knocked away when touched
  EndIt,       // tag "EndIt": ends the run by tipping the pivot
  EndWall,     // tag "Wall": breakable wall of the end zone
  Finish,      // tag "Finish": the finish line
};

// The file spelling of a kind ("gate_good", ...), and back. False for an unknown name.
std::string_view KindName(ObjectKind kind);
bool KindFromName(std::string_view name, ObjectKind& out);
const std::vector<ObjectKind>& AllKinds();

// Gun types of a gun gate, in the order and with the values of the game's eGunType.
enum class GunType { Bzooka = 0, MachineGun = 1, CrazyGun = 2, Jetpack = 3 };
std::string_view GunTypeName(GunType type);
bool GunTypeFromName(std::string_view name, GunType& out);

struct LevelObject {
  ObjectKind kind = ObjectKind::Food;
  float distance = 0.0f;  // metres along the track
  float offset = 0.0f;    // metres to the right of the track centre (negative: left)
  int value = 0;          // gates: the label value (+3 / -3 by default); 0 for other kinds
  GunType gunType = GunType::Bzooka;
  std::string name;      // always set after parsing (the kind's default when the file has none)
  bool hasName = false;  // the file gave "name"
};

struct LevelTrack {
  // Explicit Bezier points (anchor, control, control, anchor, ...), or anchors whose controls
  // are computed (eng::BezierPath::FromAnchors with controlSpacing).
  std::vector<eng::Vector3> points;
  bool anchorsOnly = false;
  float controlSpacing = 0.5f;
  bool closed = false;
  float width = 6.0f;
};

struct LevelFile {
  std::string id;
  // LevelDetails.
  int sky = 0;
  bool fog = true;
  int fogColor = 0;
  int cam = 0;
  float maxSpeed = 8.0f;
  bool carryBossEnd = false;
  LevelTrack track;
  std::vector<LevelObject> objects;
};

// Constants of the rules.
inline constexpr float kSteeringRange = 2.0f;  // the player's offset stays within +-2
inline constexpr float kMinRoadWidth = 2.0f * kSteeringRange;
inline constexpr int kCarryBossWalls = 10;
inline constexpr float kPathVertexSpacing = 0.2f;  // metres between track vertices
inline constexpr float kBossPointAfterFinish = 10.0f;
// A killer wall needs a lane past it: an offset within the steering range where the player's
// trigger (kPlayerHalfWidth either side of its offset) misses it and every killer wall within
// kLaneWindow of it along the track (edge to edge: too close to weave between).
inline constexpr float kPlayerHalfWidth = 0.6f;
inline constexpr float kLaneWindow = 3.0f;

// The ground an object covers around its spot: half its width across the track and half its
// length along it. Kinds that span the road (end walls, the finish, end markers) take the road's
// width. The linter keeps footprints on the road and apart; the factories size their triggers
// from them.
struct Footprint {
  float halfWidth = 0.5f;
  float halfLength = 0.5f;
};
Footprint FootprintOf(ObjectKind kind, float roadWidth);

bool ParseLevelFile(const std::string& json, LevelFile& out, std::string* error);

// The track as an engine path, and its vertex path (in the level's own space).
eng::BezierPath TrackBezier(const LevelTrack& track);
eng::VertexPath TrackVertexPath(const LevelTrack& track);

// The rule check. `fileId` is the file's name without ".json" (empty: not checked).
std::vector<std::string> CheckLevel(const LevelFile& level, const std::string& fileId);

// Reads levels/<fileId> through the resources root, parses and checks it. False (and `error`)
// for a missing, bad or rule-breaking file.
bool LoadLevelFile(const std::string& fileId, LevelFile& out, std::string* error);

// A fresh level tree (see the contract). The caller owns the build batch (Instantiate does).
eng::GameObject* BuildLevel(const LevelFile& level);

int RegisterLevelTemplates();
// The same templates, each file read and checked only when its level is first built
// (level_loading::RegisterLevelsOnDemand); what the game registers at start.
int RegisterLevelTemplatesOnDemand();

}  // namespace gs::content
