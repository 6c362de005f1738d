// The landscape beside the road: where the props stand on the shipped levels (off the road, out
// of the chase camera's sight lines, denser near the road), that a level always gets the same
// landscape, that it is drawn only (no physics) from a few shared models, that missing models
// fall back, and that the end-of-run shots see the boss and the player past every prop.
#include "game/content/scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "game/content/level_info.h"
#include "game/content/levels.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "tests/support/runner_level.h"
#include "tests/support/temp_dir.h"

namespace {

namespace gc = gs::content;
using eng::Vector3;

constexpr float kEps = 1e-3f;

// A shipped level as the level builder sees it.
struct Track {
  gc::LevelFile file;
  eng::VertexPath path;
  float finish = 0.0f;
  float groundY = 0.0f;

  gc::SceneryInput Input() const { return {&path, file.track.width, finish, groundY, file.id}; }
};

Track MakeTrack(gc::LevelFile file) {
  Track t;
  t.file = std::move(file);
  t.path = gc::TrackVertexPath(t.file.track);
  t.finish = t.path.length();
  for (const gc::LevelObject& o : t.file.objects) {
    if (o.kind == gc::ObjectKind::Finish) t.finish = o.distance;
  }
  float lowest = t.path.GetPoint(0).y;
  for (int i = 0; i < t.path.NumPoints(); ++i) lowest = std::min(lowest, t.path.GetPoint(i).y);
  t.groundY = lowest - 0.3f;
  return t;
}

Track LoadTrack(const std::string& id) {
  gc::LevelFile file;
  std::string error;
  EXPECT_TRUE(gc::LoadLevelFile(id, file, &error)) << error;
  return MakeTrack(std::move(file));
}

// A made-up track with bends tighter than any shipped level's.
Track TightBends() {
  gc::LevelFile file;
  file.id = "bends";
  file.track.anchorsOnly = true;
  file.track.points = {{0, 0, 0},    {0, 0, 25}, {14, 0, 40}, {0, 0, 55},
                       {-14, 0, 70}, {0, 0, 85}, {0, 0, 120}};
  return MakeTrack(std::move(file));
}

std::vector<std::string> ShippedIds() {
  std::vector<std::string> ids;
  for (int id = 101; id <= 120; ++id) ids.push_back(std::to_string(id));
  return ids;
}

// A model's real size, read from its meshes: the widest vertex from its upright axis (any yaw)
// and its height.
struct Size {
  float radius = 0.0f;
  float height = 0.0f;
};

Size SizeOf(int model) {
  auto asset = eng::LoadModel("models/props/" + std::string(gc::kSceneryModels[model]));
  EXPECT_FALSE(asset->standIn) << gc::kSceneryModels[model];
  Size s;
  for (const eng::ModelNode& node : asset->nodes) {
    EXPECT_LT((node.position).sqrMagnitude(), kEps) << "the sizes below assume untransformed nodes";
    EXPECT_LT((node.scale - Vector3::one()).sqrMagnitude(), kEps);
  }
  for (const auto& mesh : asset->meshes) {
    for (Vector3 v : mesh->data().vertices) {
      s.radius = std::max(s.radius, std::sqrt(v.x * v.x + v.z * v.z));
      s.height = std::max(s.height, v.y);
    }
  }
  return s;
}

const std::vector<Size>& Sizes() {
  static const std::vector<Size> sizes = [] {
    std::vector<Size> all;
    for (size_t i = 0; i < gc::kSceneryModels.size(); ++i) all.push_back(SizeOf(int(i)));
    return all;
  }();
  return sizes;
}

float Horizontal(Vector3 a, Vector3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// How far a point lies past the road's edge: from the track, or from its straight continuation
// past the end (where the knock-away flies the boss).
float FromEdge(const Track& track, Vector3 p) {
  const auto stop = eng::EndOfPathInstruction::Stop;
  const float half = track.file.track.width * 0.5f;
  float edge = Horizontal(p, track.path.GetClosestPointOnPath(p)) - half;
  const float length = track.path.length();
  const Vector3 end = track.path.GetPointAtDistance(length, stop);
  const eng::Quaternion frame = track.path.GetRotationAtDistance(length, stop);
  const Vector3 rel = p - end;
  if (Vector3::Dot(rel, frame * Vector3::forward()) > 0.0f) {
    edge = std::min(edge, std::fabs(Vector3::Dot(rel, frame * Vector3::right())) - half);
  }
  return edge;
}

std::string Where(const gc::SceneryProp& p) {
  return std::string(gc::kSceneryModels[p.model]) + " at (" + std::to_string(p.position.x) + ", " +
         std::to_string(p.position.z) + ")";
}

// Whether the segment a-b passes through the prop's upright cylinder (its real size).
bool Blocks(const gc::SceneryProp& p, Vector3 a, Vector3 b) {
  const Size size = Sizes()[p.model];
  const float radius = size.radius * p.scale;
  const float top = p.position.y + size.height * p.scale;
  for (int i = 0; i <= 40; ++i) {
    const Vector3 q = Vector3::Lerp(a, b, float(i) / 40.0f);
    if (q.y < top && Horizontal(q, p.position) < radius) return true;
  }
  return false;
}

class SceneryPlan : public gs::testing::RunnerSceneTest {};

// Every ground prop of every shipped level: past the road's edge (or its continuation past the
// end) by the clearance, its real footprint included, within reach, apart from its neighbours.
TEST_F(SceneryPlan, GroundPropsStandOffTheRoadAndApartOnEveryShippedLevel) {
  for (const std::string& id : ShippedIds()) {
    const Track track = LoadTrack(id);
    const std::vector<gc::SceneryProp> plan = gc::PlanScenery(track.Input());
    ASSERT_FALSE(plan.empty()) << id;
    for (size_t i = 0; i < plan.size(); ++i) {
      const gc::SceneryProp& p = plan[i];
      if (p.cloud) continue;
      const float radius = Sizes()[p.model].radius * p.scale;
      const float fromEdge = FromEdge(track, p.position) - radius;
      EXPECT_GE(fromEdge, gc::kSceneryRoadClearance - 0.05f) << id << ": " << Where(p);
      EXPECT_LE(fromEdge, gc::kSceneryReach + radius) << id << ": " << Where(p);
      EXPECT_NEAR(p.position.y, track.groundY, kEps) << id << ": " << Where(p);
      for (size_t j = 0; j < i; ++j) {
        if (plan[j].cloud) continue;
        EXPECT_GE(Horizontal(p.position, plan[j].position) + 0.05f, p.radius + plan[j].radius)
            << id << ": " << Where(p) << " overlaps " << Where(plan[j]);
      }
    }
  }
}

// The chase camera rides 10 m behind and 7.5 m above the player in the track's frame. From
// every spot of the run, wherever the player steers, its sight lines to the dino and to the
// road a little ahead (where the gates come from) pass no prop: on every shipped level, and on
// a track with tighter bends than theirs.
TEST_F(SceneryPlan, ChaseCameraSeesTheDinoAndTheRoadAheadPastEveryProp) {
  const auto stop = eng::EndOfPathInstruction::Stop;
  std::vector<Track> tracks;
  for (const std::string& id : ShippedIds()) tracks.push_back(LoadTrack(id));
  tracks.push_back(TightBends());
  for (const Track& track : tracks) {
    const std::string& id = track.file.id;
    std::vector<gc::SceneryProp> ground;
    for (const gc::SceneryProp& p : gc::PlanScenery(track.Input())) {
      if (!p.cloud) ground.push_back(p);
    }
    ASSERT_FALSE(ground.empty()) << id;
    int blocked = 0;
    for (float d = 0.0f; d <= track.finish && blocked < 3; d += 0.5f) {
      const Vector3 at = track.path.GetPointAtDistance(d, stop);
      const eng::Quaternion frame = track.path.GetRotationAtDistance(d, stop);
      const Vector3 right = frame * Vector3::right();
      const Vector3 camera = at + frame * Vector3{0.0f, 7.5f, -10.0f};
      std::vector<Vector3> targets;
      for (float steer : {-gc::kSteeringRange, 0.0f, gc::kSteeringRange}) {
        targets.push_back(at + right * steer + Vector3{0.0f, 1.0f, 0.0f});
      }
      for (float ahead : {8.0f, 16.0f}) {
        targets.push_back(track.path.GetPointAtDistance(d + ahead, stop) + Vector3{0, 1.0f, 0});
      }
      for (const gc::SceneryProp& p : ground) {
        if (Horizontal(p.position, at) > 30.0f) continue;
        for (Vector3 target : targets) {
          if (Blocks(p, camera, target)) {
            ++blocked;
            ADD_FAILURE() << id << ": " << Where(p) << " blocks the view from " << d << " m";
            break;
          }
        }
      }
    }
  }
}

// The landscape of a level is fixed by its id: building it twice gives the same props, another
// level gets another one, and the global random stream is left alone.
TEST_F(SceneryPlan, ALevelAlwaysGetsTheSameLandscape) {
  const Track track = LoadTrack("105");
  eng::Random::InitState(7);
  const float before = eng::Random::value();
  eng::Random::InitState(7);
  const std::vector<gc::SceneryProp> first = gc::PlanScenery(track.Input());
  EXPECT_EQ(eng::Random::value(), before) << "the plan drew on the global random stream";
  const std::vector<gc::SceneryProp> again = gc::PlanScenery(track.Input());
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].model, again[i].model) << i;
    EXPECT_EQ(first[i].position, again[i].position) << i;
    EXPECT_EQ(first[i].yaw, again[i].yaw) << i;
    EXPECT_EQ(first[i].scale, again[i].scale) << i;
  }
  gc::SceneryInput other = track.Input();
  other.seed = "106";
  const std::vector<gc::SceneryProp> different = gc::PlanScenery(other);
  size_t same = 0;
  for (size_t i = 0; i < std::min(first.size(), different.size()); ++i) {
    same += first[i].model == different[i].model && first[i].position == different[i].position;
  }
  EXPECT_LT(same, first.size() / 4) << "another seed should give another landscape";
}

// What a player sees along a level: both sides of the road dressed, denser close to it, trees
// of more than one kind and size turned every way, a signpost and a fence by the start, clouds
// high above, and the sides by the end zone left open for the end-of-run cameras (but for low
// plants and stones before the finish).
TEST_F(SceneryPlan, DressesBothSidesDenserNearTheRoadWithRoadsidePropsAndClouds) {
  for (const std::string id : {"101", "105", "110"}) {
    const Track track = LoadTrack(id);
    const std::vector<gc::SceneryProp> plan = gc::PlanScenery(track.Input());
    const float half = track.file.track.width * 0.5f;
    int near[2] = {0, 0}, far[2] = {0, 0};
    std::set<int> trees;
    std::set<int> treeScales;
    int clouds = 0, signposts = 0, fences = 0, inEndZone = 0;
    for (const gc::SceneryProp& p : plan) {
      const std::string_view name = gc::kSceneryModels[p.model];
      if (p.cloud) {
        ++clouds;
        EXPECT_GT(p.position.y, track.groundY + 10.0f) << id << ": " << Where(p);
        continue;
      }
      const float along = track.path.GetClosestDistanceAlongPath(p.position);
      const Vector3 at = track.path.GetPointAtDistance(along, eng::EndOfPathInstruction::Stop);
      const Vector3 right =
          track.path.GetRotationAtDistance(along, eng::EndOfPathInstruction::Stop) *
          Vector3::right();
      const float side = Vector3::Dot(p.position - at, right);
      const float fromEdge = std::fabs(side) - half;
      // Same-width bands: the 7 m next to the road and the outermost 7 m of the reach.
      if (fromEdge < 8.5f) ++near[side > 0];
      if (fromEdge > gc::kSceneryReach - 7.0f) ++far[side > 0];
      if (name.starts_with("Tree")) {
        trees.insert(p.model);
        treeScales.insert(int(p.scale * 10.0f));
      }
      if (name == "Signpost") {
        ++signposts;
        EXPECT_LT(along, 15.0f) << id << ": the signpost stands by the start";
      }
      if (name == "Fence") ++fences;
      const bool low = Sizes()[p.model].height * p.scale <= gc::kEndZoneLowHeight + 0.05f;
      const bool pastFinish = along >= track.finish - kEps;
      if (along > track.finish - gc::kEndZoneBefore && (pastFinish || !low) &&
          FromEdge(track, p.position) - Sizes()[p.model].radius * p.scale < gc::kEndZoneClearance) {
        ++inEndZone;
      }
    }
    for (int s : {0, 1}) {
      EXPECT_GT(far[s], 0) << id << " side " << s;
      EXPECT_GT(near[s], far[s]) << id << " side " << s << ": not denser near the road";
    }
    EXPECT_GE(trees.size(), 3u) << id;
    EXPECT_GE(treeScales.size(), 4u) << id;
    EXPECT_EQ(signposts, 1) << id;
    EXPECT_GE(fences, 3) << id;
    EXPECT_GE(clouds, int(track.finish / 30.0f)) << id;
    EXPECT_EQ(inEndZone, 0) << id;
  }
}

// The table of sizes the planner uses covers each model's real size.
TEST_F(SceneryPlan, FootprintsCoverTheRealModels) {
  for (size_t i = 0; i < gc::kSceneryModels.size(); ++i) {
    if (gc::kSceneryModels[i].starts_with("Cloud") || gc::kSceneryModels[i] == "Fence") continue;
    EXPECT_GE(gc::SceneryModelRadius(int(i)) + 0.05f, Sizes()[i].radius) << gc::kSceneryModels[i];
    EXPECT_GE(gc::SceneryModelHeight(int(i)) + 0.05f, Sizes()[i].height) << gc::kSceneryModels[i];
  }
}

// The built level: one copy per planned prop, under "Scenery", drawn from the models' shared
// meshes and materials (so they draw instanced), without any physics.
TEST_F(SceneryPlan, TheLevelTreeHoldsTheLandscapeAsDrawnSharedModelsOnly) {
  const Track track = LoadTrack("110");
  eng::GameObject* root = gc::BuildLevel(track.file);
  eng::Transform* scenery = root->transform()->Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  EXPECT_EQ(scenery->childCount(), int(gc::PlanScenery(track.Input()).size()));
  EXPECT_TRUE(scenery->gameObject()->GetComponentsInChildren<eng::Collider>(true).empty());
  EXPECT_TRUE(scenery->gameObject()->GetComponentsInChildren<eng::Rigidbody>(true).empty());
  std::set<uint64_t> meshes;
  std::set<const eng::Material*> materials;
  const auto renderers = scenery->gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true);
  ASSERT_GT(renderers.size(), 100u);
  for (eng::MeshRenderer* r : renderers) {
    EXPECT_FALSE(r->hasInstancedMaterial());
    materials.insert(r->sharedMaterial().get());
    meshes.insert(r->gameObject()->GetComponent<eng::MeshFilter>()->mesh->id());
  }
  EXPECT_LE(meshes.size(), 2 * gc::kSceneryModels.size());
  EXPECT_LE(materials.size(), 2 * gc::kSceneryModels.size());
}

// Without the model files the level still builds: stand-ins, one warning per model.
TEST_F(SceneryPlan, MissingModelsGiveStandInsAndOneWarningEach) {
  const Track track = LoadTrack("101");
  const std::string saved = eng::Resources::root();
  TempDir dir("gs-scenery");
  std::filesystem::create_directories(dir.file("models"));
  eng::Resources::SetRoot(dir.path());
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  eng::GameObject* root = gc::BuildLevel(track.file);
  const int warned = eng::Log::Count(eng::LogLevel::Warning) - warnings;
  eng::Resources::SetRoot(saved);
  eng::Transform* scenery = root->transform()->Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  EXPECT_GT(scenery->childCount(), 0);
  std::set<std::string> used;
  for (const gc::SceneryProp& p : gc::PlanScenery(track.Input())) {
    used.insert(std::string(gc::kSceneryModels[p.model]));
  }
  EXPECT_EQ(warned, int(used.size()));
}

// The real run to the end of shipped levels: while the end-of-run shots play (the fight or the
// carried boss, the knock-away and the closing shot), no prop comes within kCameraRoom of the
// camera (it would fill the view) and the camera's lines to the boss and to the player pass none.
constexpr float kCameraRoom = 2.5f;

class SceneryEndShots : public gs::testing::RunnerSceneTest,
                        public ::testing::WithParamInterface<const char*> {
 protected:
  struct Box {
    std::string name;
    eng::Bounds bounds;
  };
  // The world boxes of the scenery's props, clouds included (the knock-away lifts the camera).
  std::vector<Box> SceneryBoxes() const {
    std::vector<Box> boxes;
    eng::GameObject* scenery = sim.Find("Scenery");
    if (!scenery) return boxes;
    for (eng::MeshRenderer* r : scenery->GetComponentsInChildren<eng::MeshRenderer>()) {
      eng::Transform* prop = r->transform();
      while (prop->parent() && prop->parent() != scenery->transform()) prop = prop->parent();
      const eng::Bounds local = r->gameObject()->GetComponent<eng::MeshFilter>()->mesh->bounds();
      const eng::Matrix4x4 m = r->transform()->localToWorldMatrix();
      eng::Bounds world{m.MultiplyPoint3x4(local.center), {}};
      for (int c = 0; c < 8; ++c) {
        const Vector3 corner{c & 1 ? local.max().x : local.min().x,
                             c & 2 ? local.max().y : local.min().y,
                             c & 4 ? local.max().z : local.min().z};
        world.Encapsulate(m.MultiplyPoint3x4(corner));
      }
      boxes.push_back({prop->gameObject()->name, world});
    }
    return boxes;
  }
  static bool Crosses(const eng::Bounds& b, Vector3 from, Vector3 to) {
    for (int i = 0; i <= 60; ++i) {
      if (b.Contains(Vector3::Lerp(from, to, float(i) / 60.0f))) return true;
    }
    return false;
  }
};

TEST_P(SceneryEndShots, TheEndOfRunCamerasSeeTheBossAndThePlayerPastEveryProp) {
  const std::string id = GetParam();
  gs::testing::RunnerTestLevel().shippedId = id;
  ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
  Gorgostomp::GameManager* gm = Gorgostomp::GameManager::Instance.get();
  const auto* info = gm->currentLvlPrefab->GetComponent<gc::LevelInfo>();
  ASSERT_NE(info, nullptr);
  int ends = 0;
  const auto listener = Gorgostomp::GameManager::OnLevelEndEvent.Add([&] { ++ends; });
  gm->StartIt();
  gm->p->distanceTravelled = info->finishDistance - 6.0f;
  gm->p->speed = gm->p->MaxSpeed;
  const std::vector<Box> boxes = SceneryBoxes();
  ASSERT_FALSE(boxes.empty());
  int problems = 0;
  double tapAt = 0.0;
  double endedAt = -1.0;
  sim.RunUntil(
      [&] {
        if (gm->IsFightScene && eng::Time::time > tapAt) {
          sim.Tap({360.0f, 640.0f});
          tapAt = eng::Time::time + 0.6;
        }
        if (ends > 0 && endedAt < 0.0) endedAt = eng::Time::time;
        const bool done = endedAt >= 0.0 && eng::Time::time > endedAt + 1.5;
        eng::Camera* cam = eng::Camera::main();
        // The shots of the end: from the finish line on.
        const bool atEnd = gm->p->distanceTravelled >= info->finishDistance || gm->IsFightScene;
        if (!cam || !gm->Boss || !atEnd || problems > 2) return done;
        const Vector3 eye = cam->transform()->position();
        const Vector3 boss = gm->Boss->transform()->position() + Vector3{0.0f, 2.0f, 0.0f};
        eng::GameObject* body = eng::GameObject::FindWithTag("Player");
        for (const Box& box : boxes) {
          const char* what = nullptr;
          if ((box.bounds.ClosestPoint(eye) - eye).magnitude() < kCameraRoom) {
            what = "fills the camera's view";
          } else if (Crosses(box.bounds, eye, boss)) {
            what = "hides the boss";
          } else if (body && Crosses(box.bounds, eye,
                                     body->transform()->position() + Vector3{0.0f, 1.0f, 0.0f})) {
            what = "hides the player";
          }
          if (what) {
            ++problems;
            ADD_FAILURE() << box.name << " " << what << " at t " << eng::Time::time;
            break;
          }
        }
        return done;
      },
      90.0);
  Gorgostomp::GameManager::OnLevelEndEvent.Remove(listener);
  EXPECT_GT(ends, 0) << "the level did not end";
}

// A tap fight with the knock-away, a carry-the-boss level, a later level on a winding track.
INSTANTIATE_TEST_SUITE_P(Shipped, SceneryEndShots, ::testing::Values("101", "105", "110"));

}  // namespace
