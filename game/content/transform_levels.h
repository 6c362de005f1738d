// game/content: the transform runner's level files (assets/levels/transform/<id>.json) and
// their level templates. The format is described in full in docs/transform-levels.md.
//
// Contract
// - A transform level is a straight road along +Z from the origin, made of road pieces
//   (Water, Land, Mountain) laid end to end. A Mountain piece starts with a cliff that raises
//   the road by its `height`; the piece is the plateau on top. The road never goes down.
// - ParseTransformLevelFile reads one file (schema only: fields, types, kinds, form names and
//   ranges that need no road), filling every default. On failure it returns false and `error`
//   holds one line: the JSON path of the fault and why ("objects[3].kind: unknown kind ...").
// - CheckTransformLevel runs the rules that need the road, one line per problem (empty: good):
//   the id equals the file name; objects on the road (eggs may stand beside it), before its
//   end and apart; exactly one finish, at least 10 m before the road's end, with no hazard on
//   or after it; every gate pair with exactly one side whose form survives the road up to the
//   next pair (or the finish); nothing but gems, enemies, boosts and eggs, and no hazard but
//   water, within 3 m after a pair; the road before the first pair passable as Default (so a
//   cliff only comes after a pair); a lane past every row of traps; at least kMinBossWalls
//   walls. Survival is Gorgostomp::FormSurvives (dt_types.h); traps are dodged, not survived.
// - Survival on its own: HazardsBetween(level, from, to) lists, in distance order, the hazards a
//   player meets in [from, to): water pieces (at the later of their start and `from`), cliffs,
//   rock walls, rocks, spikes and traps (with their offset and half width); an Aqua side of a
//   pair whose road 2 m on is Land is a LandGate hazard of that side alone.
// - RoadAt / RoadHeightAt: the piece under a distance (Land past the last piece) and the road's
//   height there (the sum of the cliffs at or before it).
// - RegisterTransformLevelTemplates reads every levels/transform/*.json of the asset root and
//   registers one engine template per good file, named Gorgostomp::TransformTemplateName(id);
//   a bad file is logged (one line with the file and its first problem) and skipped. Returns
//   how many were registered.
// - BuildTransformLevel makes a fresh level tree: the root named by the id with
//   Gorgostomp::DTLevelDetails and TransformLevelInfo; the road pieces ("Road" children: solid
//   boxes with the surface at the piece's height, tag "Water" on water, cliffs with their
//   "Copy", "Blast" and "Walk" markers), and "RoadLeadIn", land behind the start; every placed
//   object in file order under "Objects";
//   the finish; "BossPoint" (kBossAfterFinish metres beyond the finish, facing back down the
//   road) and the boss "Boss" standing there (tag "Boss", DTBoss, the figure, its "Grip");
//   "Walls": the boss walls (DTWall, tag "Wall", "Wall 1" nearest) from kFirstWallAfterBoss
//   beyond the boss every kWallSpacing metres; land to 20 m past the last wall; the ground and
//   scenery beside the road (transform_objects.h has the pieces' structure).
// - LoadTransformLevelFile reads levels/transform/<fileId>.json through the resources root,
//   parses and checks it; false with `error` ("levels/transform/<id>.json: <first problem>").
// - Nothing here throws; the parser never crashes on any input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/runner/transform/dt_types.h"

namespace gs::content {

using Gorgostomp::DTEType;
using Gorgostomp::DTERoadType;
using Gorgostomp::DTHazard;

// What a level places along its road.
enum class TransformKind {
  Gates,     // a pair of form gates side by side ("left" and "right" forms)
  RockWall,  // tag "WallSolo": a rock wall across the road (the Rock form breaks it)
  Rock,      // tag "Rock": boulders across the road (the Rock form smashes them)
  Spikes,    // tag "Spike": spikes across the road (only a flyer passes)
  Trap,      // tag "Trap": a jaw trap on a lane (kills every form: dodge it)
  Boost,     // tag "Boost": the boost speed and the speed lines
  Portal,    // tag "GateLevelUp": the player grows
  Enemy,     // tag "Enemy": eaten
  Gem,       // one coin
  Egg,       // scenery that chirps when the run starts
  Ramp,      // tag "Ramp": a jump
  Finish,    // tag "Finish": the slow-motion power taps, then the boss
};

struct TransformObject {
  TransformKind kind = TransformKind::Gem;
  float distance = 0.0f;  // metres along the road from its start
  float offset = 0.0f;    // metres right of the centre line (negative: left)
  DTEType left = DTEType::Default;   // gates: the form of the left side (offset -kGateSide)
  DTEType right = DTEType::Default;  // gates: the form of the right side (offset +kGateSide)
  std::string name;                  // always set after parsing
  bool hasName = false;
};

struct TransformRoad {
  DTERoadType type = DTERoadType::Land;
  float length = 10.0f;
  float height = 0.0f;  // Mountain: how far its cliff raises the road
};

struct TransformLevelFile {
  std::string id;
  int sky = 0;
  bool fog = true;
  int fogColor = 0;
  int cam = 0;
  float width = 6.0f;
  std::vector<TransformRoad> roads;
  std::vector<TransformObject> objects;
  int walls = 18;  // the boss walls beyond the finish
};

// The level's own settings on the template root (beside DTLevelDetails).
class TransformLevelInfo : public eng::MonoBehaviour {
 public:
  std::string id;
  float length = 0.0f;          // road length, start to the end of the wall zone
  float finishDistance = 0.0f;  // metres to the finish
  float roadWidth = 6.0f;
  int walls = 0;
};

inline constexpr float kGateSide = 1.5f;          // each side of a pair stands this far off centre
inline constexpr float kBossAfterFinish = 6.0f;   // the boss stands this far beyond the finish
inline constexpr float kFirstWallAfterBoss = 5.0f;
inline constexpr float kWallSpacing = 4.5f;       // more than the end-of-level speed x 0.5 s
inline constexpr int kMinBossWalls = 17;          // the most the tap power can ask for

struct Hazard {
  DTHazard hazard = DTHazard::Water;
  float distance = 0.0f;
  float offset = 0.0f;     // traps: where it stands; others span the road
  float halfWidth = 99.0f;  // traps: half its width
  bool leftOnly = false;    // LandGate: of one side only
  bool rightOnly = false;
};

// The file spelling of a kind ("gates", "rock_wall", ...); "?" when out of range.
std::string_view TransformKindName(TransformKind kind);
// Kinds that stand across the whole road (gates, rock walls, rocks, spikes, the finish): they
// take no offset.
bool SpansRoad(TransformKind kind);

// The ground an object covers around its spot (half across, half along). The linter keeps
// footprints on the road (eggs, scenery, may stand beside it) and apart.
struct TransformFootprint {
  float halfWidth = 0.5f;
  float halfLength = 0.5f;
};
TransformFootprint TransformFootprintOf(TransformKind kind, float roadWidth);

// The road pieces' total length (the finish zone and the boss walls come after it in a built
// level, on land at the last piece's height).
float RoadLength(const TransformLevelFile& level);

bool ParseTransformLevelFile(const std::string& json, TransformLevelFile& out, std::string* error);
std::vector<std::string> CheckTransformLevel(const TransformLevelFile& level,
                                             const std::string& fileId);
std::vector<Hazard> HazardsBetween(const TransformLevelFile& level, float from, float to);
// The road piece under `distance` and the road's height there.
DTERoadType RoadAt(const TransformLevelFile& level, float distance);
float RoadHeightAt(const TransformLevelFile& level, float distance);
bool LoadTransformLevelFile(const std::string& fileId, TransformLevelFile& out,
                            std::string* error);
eng::GameObject* BuildTransformLevel(const TransformLevelFile& level);
int RegisterTransformLevelTemplates();
// The same templates, each file read and checked only when its level is first built
// (level_loading::RegisterLevelsOnDemand); what the game registers at start.
int RegisterTransformLevelTemplatesOnDemand();

}  // namespace gs::content
