// The level templates: level files read from the assets, turned into object trees on demand.
#include "game/content/levels.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "game/content/level_info.h"
#include "game/content/level_loading.h"
#include "game/content/level_objects.h"
#include "game/content/road_mesh_creator.h"
#include "game/content/scenery.h"
#include "game/runner/level_details.h"

namespace gs::content {

namespace {

using eng::GameObject;
using eng::Quaternion;
using eng::Vector3;

constexpr float kGroundMargin = 200.0f;
constexpr float kGroundHeight = -0.3f;

// Moves a freshly built object from its factory pose (at the track's start, facing +Z) to its
// spot: the track's point at `distance`, `offset` metres to the track's right.
void Place(GameObject* go, const eng::VertexPath& path, float distance, float offset) {
  const Vector3 point = path.GetPointAtDistance(distance, eng::EndOfPathInstruction::Stop);
  const Quaternion rotation = path.GetRotationAtDistance(distance, eng::EndOfPathInstruction::Stop);
  const Vector3 spot = point + (rotation * Vector3::right()) * offset;
  eng::Transform* t = go->transform();
  t->SetLocalPosition(spot + rotation * t->localPosition());
  t->SetLocalRotation(rotation * t->localRotation());
}

}  // namespace

namespace {

std::string SameName(const std::string& id) { return id; }

constexpr level_loading::LevelFormat<LevelFile> kFormat{.folder = "levels",
                                                        .parse = ParseLevelFile,
                                                        .check = CheckLevel,
                                                        .build = BuildLevel,
                                                        .templateName = SameName};

}  // namespace

bool LoadLevelFile(const std::string& fileId, LevelFile& out, std::string* error) {
  return level_loading::LoadLevel(kFormat, fileId, out, error);
}

GameObject* BuildLevel(const LevelFile& level) {
  GameObject* root = GameObject::Create(level.id);
  auto* details = root->AddComponent<Gorgostomp::LevelDetails>();
  details->sky = level.sky;
  details->Fog = level.fog;
  details->fogColor = level.fogColor;
  details->cam = level.cam;

  GameObject* pathObject = GameObject::Create("pathWAY", root->transform());
  auto* creator = pathObject->AddComponent<eng::PathCreator>();
  creator->data().SetVertexSpacing(kPathVertexSpacing);
  creator->SetBezierPath(TrackBezier(level.track));
  auto* road = pathObject->AddComponent<RoadMeshCreator>();
  road->roadWidth = level.track.width;
  road->TriggerUpdate();
  // The template is built at the origin, so the path's own data is in the level's space.
  const eng::VertexPath& path = creator->data().path();
  const float length = path.length();

  auto* info = root->AddComponent<LevelInfo>();
  info->id = level.id;
  info->carryBossEnd = level.carryBossEnd;
  info->maxSpeed = level.maxSpeed;
  info->length = length;
  info->roadWidth = level.track.width;

  // The ground covers the track's extent with a margin.
  Vector3 lo = path.GetPoint(0);
  Vector3 hi = lo;
  for (int i = 0; i < path.NumPoints(); ++i) {
    lo = Vector3::Min(lo, path.GetPoint(i));
    hi = Vector3::Max(hi, path.GetPoint(i));
  }
  MakeGround(root->transform(), {(lo.x + hi.x) * 0.5f, lo.y + kGroundHeight, (lo.z + hi.z) * 0.5f},
             hi.x - lo.x + 2.0f * kGroundMargin, hi.z - lo.z + 2.0f * kGroundMargin);

  GameObject* objects = GameObject::Create("Objects", root->transform());
  float finish = length;
  for (const LevelObject& o : level.objects) {
    GameObject* go = MakeLevelObject(o, level.track.width, objects->transform());
    Place(go, path, o.distance, o.offset);
    if (o.kind == ObjectKind::Finish) finish = o.distance;
    if (o.kind == ObjectKind::EndWall) ++info->endWalls;
  }
  info->finishDistance = finish;
  BuildScenery(root->transform(),
               {&path, level.track.width, finish, lo.y + kGroundHeight, level.id});

  // Where the boss waits: on the centre line beyond the finish, facing back down the track.
  GameObject* bossPoint = GameObject::Create("BossPoint", root->transform());
  bossPoint->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
  Place(bossPoint, path, std::min(length, finish + kBossPointAfterFinish), 0.0f);
  info->bossPoint = bossPoint->transform();
  return root;
}

int RegisterLevelTemplates() { return level_loading::RegisterLevels(kFormat); }
int RegisterLevelTemplatesOnDemand() { return level_loading::RegisterLevelsOnDemand(kFormat); }

}  // namespace gs::content
