// game/content/scenery: the landscape beside a level's road (trees, rocks, bushes, flowers,
// fences, a signpost and clouds), placed once when the level is built.
//
// Contract
// - PlanScenery is pure: the same track, road width, finish and seed give the same props, in
//   the same order. It draws on its own generator seeded from `seed` (the level's id), never on
//   the global random stream, so building the scenery changes no run.
// - Ground props stand on `groundY`, at least kSceneryRoadClearance past the road's edge (the
//   prop's own ground radius included) measured from the nearest point of the whole track or of
//   its straight continuation for kSceneryBeyondEnd metres past its end (where the knock-away
//   flies the boss), and no further than kSceneryReach past that edge. They are denser near the
//   road and thin out away from it. None stands in the chase corridor: the road's width plus the
//   clearance on either side, from kChaseCorridorBehind metres behind any point of the track to
//   just ahead of it (the view of the chase camera on curves). From kEndZoneBefore metres before
//   the finish on (the continuation included), where the end-of-run cameras swing out beside the
//   road, ground props keep kEndZoneClearance from the road's edge; only before the finish may
//   props up to kEndZoneLowHeight (flowers, small stones) stand closer. Ground props do not
//   overlap.
// - A few fence runs and a signpost stand near the start; clouds float high along the track.
// - Every prop is one of kSceneryModels (a small, fixed set, so copies draw instanced).
// - BuildScenery instantiates the plan under a new "Scenery" child of `parent` (in its local
//   space, which must be the track's space). No collider, rigidbody or behaviour is added: the
//   props are only drawn. A missing model gives the loader's stand-in (one warning per file).
//   Call it at level build, never per frame.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/path/path.h"

namespace gs::content {

inline constexpr float kSceneryRoadClearance = 1.5f;  // metres kept clear past the road's edge
inline constexpr float kSceneryReach = 25.0f;         // how far past the edge props stand
inline constexpr float kSceneryBeyondEnd = 130.0f;    // the knock-away flies the boss this far
inline constexpr float kChaseCorridorBehind = 12.0f;  // the chase camera rides 10 m behind
inline constexpr float kEndZoneBefore = 25.0f;        // metres before the finish
inline constexpr float kEndZoneClearance = 11.0f;     // past the road's edge in the end zone
inline constexpr float kEndZoneLowHeight = 0.7f;      // props up to this high may stand closer

// The models the scenery uses ("models/props/<name>").
inline constexpr std::array<std::string_view, 12> kSceneryModels = {
    "Tree_1", "Tree_2",  "Tree_3", "Boulder_1", "Boulder_2", "Boulder_3",
    "Bush",   "Flowers", "Fence",  "Signpost",  "Cloud_1",   "Cloud_2"};

struct SceneryInput {
  const eng::VertexPath* path = nullptr;  // the track, in the parent's space
  float roadWidth = 6.0f;
  float finishDistance = 0.0f;  // along the track; <= 0 means the track's end
  float groundY = 0.0f;         // the height the ground props stand on
  std::string seed;             // the level's id
};

struct SceneryProp {
  int model = 0;  // index into kSceneryModels
  eng::Vector3 position;
  float yaw = 0.0f;     // degrees about +Y
  float scale = 1.0f;   // uniform
  float radius = 0.0f;  // on the ground, scale included (0 for clouds)
  bool cloud = false;
};

// A model's radius on the ground at scale 1 (a tree's crown, the widest part), and its height.
float SceneryModelRadius(int model);
float SceneryModelHeight(int model);

std::vector<SceneryProp> PlanScenery(const SceneryInput& input);

// Builds the plan under a new "Scenery" object below `parent` and returns it.
eng::GameObject* BuildScenery(eng::Transform* parent, const SceneryInput& input);

}  // namespace gs::content
