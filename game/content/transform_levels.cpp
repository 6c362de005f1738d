// The transform level templates: level files read from the assets, built into object trees.
#include "game/content/transform_levels.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "game/content/dino_models.h"
#include "game/content/level_loading.h"
#include "game/content/level_objects.h"
#include "game/content/levels.h"
#include "game/content/scenery.h"
#include "game/content/transform_objects.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::PrimitiveType;
using eng::Quaternion;
using eng::Transform;
using eng::Vector3;

// Measured down from the grass plane, so every road box ends at -0.3 - 1.0 = -1.3 m, however high
// its surface is.
constexpr float kRoadDepth = 1.0f;      // how far below the ground the road boxes reach
constexpr float kGroundHeight = -0.3f;  // the grass plane, below the road's surface
constexpr float kGroundMargin = 150.0f;
constexpr float kLeadIn = 30.0f;  // metres of land behind the start
constexpr float kLandAfterWalls = 20.0f;
constexpr float kMarkerDepth = 0.4f;
constexpr float kCopyBefore = 0.7f;     // the climb marker stands this far before the face
constexpr float kCopyHeight = 1.5f;
constexpr float kBlastAbove = 1.65f;    // above the plateau: the climbing body's top meets it
constexpr float kWalkOnto = 1.0f;

constexpr Color kDirt{0.66f, 0.52f, 0.36f, 1.0f};
constexpr Color kStoneEdge{0.78f, 0.76f, 0.72f, 1.0f};
constexpr Color kWater{0.12f, 0.50f, 0.92f, 1.0f};
constexpr Color kFoam{0.92f, 0.97f, 1.0f, 1.0f};
constexpr Color kCliff{0.50f, 0.44f, 0.40f, 1.0f};
constexpr Color kCliffDark{0.40f, 0.35f, 0.32f, 1.0f};
constexpr Color kPlateau{0.60f, 0.50f, 0.38f, 1.0f};

// Keeps one material per colour for the whole run and shares it between all slabs and levels, so
// changing a returned material repaints everything of that colour. Colours are matched by exact
// equality, which suits the constants above.
std::shared_ptr<eng::Material> RoadPaint(Color c) {
  static std::vector<std::pair<Color, std::shared_ptr<eng::Material>>> cache;
  for (auto& [color, m] : cache) {
    if (color.r == c.r && color.g == c.g && color.b == c.b && color.a == c.a) return m;
  }
  cache.emplace_back(c, eng::Material::Create("TransformRoad", c));
  return cache.back().second;
}

// Adds one coloured box to a piece. The size goes in as the local scale, so anything parented to
// the slab would be stretched with it; callers parent to the piece instead.
GameObject* Slab(const char* name, Transform* parent, Vector3 center, Vector3 size, Color c) {
  GameObject* go = eng::CreatePrimitive(PrimitiveType::Cube, name, parent);
  go->transform()->SetLocalPosition(center);
  go->transform()->SetLocalScale(size);
  if (auto* r = go->GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(RoadPaint(c));
  return go;
}

// Makes an unseen trigger across the road whose tag is also its name. `bottom` is the lower edge,
// so the centre sits half the height above it: a 1.5 m marker standing on height 0 is centred at
// 0.75.
GameObject* Marker(const char* tag, Transform* parent, float z, float bottom, float height,
                   float width) {
  GameObject* go = GameObject::Create(tag, parent);
  go->tag = tag;
  AddTrigger(go, {0.0f, bottom + height * 0.5f, z}, {width, height, kMarkerDepth});
  return go;
}

// One road piece from `start` for `length` m, its surface at `top`. `below` is the road's
// height before it (a mountain's cliff rises from there).
GameObject* Piece(DTERoadType type, int index, float start, float length, float top, float below,
                  float width, Transform* parent) {
  const char* kind = type == DTERoadType::Water      ? "Water"
                     : type == DTERoadType::Mountain ? "Mountain"
                                                     : "Land";
  GameObject* piece = GameObject::Create(std::string(kind) + " " + std::to_string(index), parent);
  // Water is the only type whose piece gets a tag; mountains carry theirs on the marker children.
  if (type == DTERoadType::Water) piece->tag = "Water";
  // All pieces share this bottom, so raised road stands on a solid block with no gap beneath. With
  // the surface at 4 m the box is 4 + 1.3 = 5.3 m tall.
  const float bottom = kGroundHeight - kRoadDepth;
  const float mid = start + length * 0.5f;
  // One solid box on the piece itself spans the full width and length, with its upper face at
  // `top`. The slabs below may sit a few centimetres off it for looks.
  auto* box = piece->AddComponent<eng::BoxCollider>();
  box->isTrigger = false;
  box->center = {0.0f, (top + bottom) * 0.5f, mid};
  box->size = {width, top - bottom, length};
  Transform* t = piece->transform();
  // Edge strips are 0.3 m wide, so a centre 0.15 m outside puts their inner side exactly on the
  // road's edge.
  const float edge = width * 0.5f + 0.15f;
  switch (type) {
    case DTERoadType::Water:
      // The water flows towards the player: ripples about two metres apart.
      gs::fx::AddFlowingWater(Slab("Surface", t, {0.0f, (top + bottom) * 0.5f - 0.02f, mid},
                                   {width, top - bottom, length}, kWater),
                              {width * 0.5f, length * 0.5f}, -0.6f);
      Slab("FoamL", t, {-edge, top - 0.04f, mid}, {0.3f, 0.12f, length}, kFoam);
      Slab("FoamR", t, {edge, top - 0.04f, mid}, {0.3f, 0.12f, length}, kFoam);
      // Centred 0.2 m inside each end, so the 0.4 m strips stay within the water and do not run
      // onto the neighbouring pieces.
      Slab("FoamIn", t, {0.0f, top - 0.01f, start + 0.2f}, {width, 0.04f, 0.4f}, kFoam);
      Slab("FoamOut", t, {0.0f, top - 0.01f, start + length - 0.2f}, {width, 0.04f, 0.4f}, kFoam);
      break;
    case DTERoadType::Mountain: {
      // The lower centre and smaller height together keep the bottom in place and bring the top
      // down 10 cm. That leaves room for the Plateau slab, whose upper face ends 1 cm above `top`,
      // so the two faces never coincide.
      Slab("Rock", t, {0.0f, (top + bottom) * 0.5f - 0.05f, mid},
           {width + 1.6f, top - bottom - 0.1f, length}, kCliff);
      // Covers only the rise from the old road height to the new one, and stands 10 cm out in
      // front of the rock.
      Slab("Face", t, {0.0f, (below + top) * 0.5f, start - 0.05f},
           {width + 1.6f, top - below, 0.1f}, kCliffDark);
      Slab("Plateau", t, {0.0f, top - 0.04f, mid}, {width, 0.1f, length}, kPlateau);
      // For a cliff at 50 m rising from 0 to 4, Copy stands at 49.3 m from height 0 to 1.5, Blast
      // at 49.3 m from 5.65 to 6.15, and Walk at 51 m from 4 to 6. Copy is measured from the lower
      // road and the other two from the plateau.
      Marker("Copy", t, start - kCopyBefore, below, kCopyHeight, width);
      Marker("Blast", t, start - kCopyBefore, top + kBlastAbove, 0.5f, width);
      Marker("Walk", t, start + kWalkOnto, top, 2.0f, width);
      break;
    }
    default:
      Slab("Dirt", t, {0.0f, (top + bottom) * 0.5f, mid}, {width, top - bottom, length}, kDirt);
      Slab("EdgeL", t, {-edge, top - 0.05f, mid}, {0.3f, 0.2f, length}, kStoneEdge);
      Slab("EdgeR", t, {edge, top - 0.05f, mid}, {0.3f, 0.2f, length}, kStoneEdge);
      break;
  }
  return piece;
}

// Moves an object built at the origin to its spot on the road.
void Place(GameObject* go, float distance, float offset, float height) {
  Transform* t = go->transform();
  // Adds to the position the object already has, so a builder's own lift above the ground
  // survives. Calling this twice on one object would move it twice.
  t->SetLocalPosition(Vector3{offset, height, distance} + t->localPosition());
}

// Adds up the id's digits, so a level gets the same boss every time: "12" and "21" both give 3.
// The parser's digits-only rule keeps the sum from going negative.
int BossModelFor(const std::string& id) {
  int sum = 0;
  for (char c : id) sum += c - '0';
  return sum % kBossModelCount;
}

// The single description of this level format. Loading one file and both ways of registering go
// through it, so they share the same folder, parser, check and builder.
constexpr level_loading::LevelFormat<TransformLevelFile> kFormat{
    .folder = "levels/transform",
    .parse = ParseTransformLevelFile,
    .check = CheckTransformLevel,
    .build = BuildTransformLevel,
    .templateName = Gorgostomp::TransformTemplateName,
    .kindForLog = "transform "};

}  // namespace

bool LoadTransformLevelFile(const std::string& fileId, TransformLevelFile& out,
                            std::string* error) {
  return level_loading::LoadLevel(kFormat, fileId, out, error);
}

// Builds the whole object tree under one root and returns the root. It reports no problems itself
// and expects a level that has passed CheckTransformLevel.
GameObject* BuildTransformLevel(const TransformLevelFile& level) {
  GameObject* root = GameObject::Create(level.id);
  auto* details = root->AddComponent<Gorgostomp::DTLevelDetails>();
  details->sky = level.sky;
  details->Fog = level.fog;
  details->fogColor = level.fogColor;
  details->cam = level.cam;

  // Falls back to the end of the file's road when there is no finish object.
  float finish = RoadLength(level);
  for (const TransformObject& o : level.objects) {
    if (o.kind == TransformKind::Finish) finish = o.distance;
  }
  const float bossAt = finish + kBossAfterFinish;
  const float firstWall = bossAt + kFirstWallAfterBoss;
  // The last wall is walls - 1 gaps past the first, so five walls span four gaps. The max keeps
  // zero walls from placing it before the first.
  const float lastWall = firstWall + kWallSpacing * static_cast<float>(std::max(0, level.walls - 1));
  // The level ends at the file's road or 20 m past the last wall, whichever is farther, so the
  // walls always have road under them.
  const float length = std::max(RoadLength(level), lastWall + kLandAfterWalls);

  auto* info = root->AddComponent<TransformLevelInfo>();
  info->id = level.id;
  info->length = length;
  info->finishDistance = finish;
  info->roadWidth = level.width;
  info->walls = level.walls;

  // The road: the file's pieces, then land at the last height to the end of the wall zone.
  GameObject* road = GameObject::Create("Road", root->transform());
  float start = 0.0f;
  float height = 0.0f;
  int index = 0;
  for (const TransformRoad& r : level.roads) {
    // The height before this piece is added, which is where a cliff's face has to begin.
    const float below = height;
    height += r.height;
    Piece(r.type, index++, start, r.length, height, below, level.width, road->transform());
    start += r.length;
  }
  // Land at the last height matches what RoadAt and RoadHeightAt answer beyond the last piece, so
  // objects placed by those queries sit on this surface.
  if (length > start) {
    Piece(DTERoadType::Land, index, start, length - start, height, height, level.width,
          road->transform());
  }

  // Land behind the start, so the chase camera sees road under and behind the player rather
  // than the road's cut end. Not one of the file's pieces (it lies before distance 0).
  GameObject* leadIn = Piece(DTERoadType::Land, 0, -kLeadIn, kLeadIn, 0.0f, 0.0f, level.width,
                             root->transform());
  // Piece has named it "Land 0", which would clash with a first piece of land; it also hangs under
  // the root instead of "Road".
  leadIn->name = "RoadLeadIn";

  GameObject* objects = GameObject::Create("Objects", root->transform());
  for (const TransformObject& o : level.objects) {
    // The road type is taken 2 m ahead, as in HazardsBetween, so what is built agrees with what
    // was checked. The height below uses the object's own distance, since that is where it stands.
    GameObject* go = MakeTransformObject(o, level.width, RoadAt(level, o.distance + 2.0f),
                                         objects->transform());
    Place(go, o.distance, o.offset, RoadHeightAt(level, o.distance));
  }

  // The boss waits beyond the finish on the centre line, facing back down the road.
  const float endHeight = RoadHeightAt(level, length);
  GameObject* bossPoint = GameObject::Create("BossPoint", root->transform());
  // An empty anchor on the road at the boss's distance. The boss is a separate child of the root
  // and copies this position just below.
  bossPoint->transform()->SetLocalPosition({0.0f, RoadHeightAt(level, bossAt), bossAt});
  bossPoint->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
  GameObject* boss = MakeTransformBoss(BossModelFor(level.id), root->transform());
  boss->transform()->SetLocalPosition(bossPoint->transform()->localPosition());
  boss->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));

  GameObject* walls = GameObject::Create("Walls", root->transform());
  for (int i = 0; i < level.walls; ++i) {
    const float z = firstWall + kWallSpacing * static_cast<float>(i);
    // Walls are numbered from 1, while their distance counts from 0, so wall 1 stands exactly at
    // firstWall.
    GameObject* wall = MakeBossWall(i + 1, level.width, walls->transform());
    Place(wall, z, 0.0f, endHeight);
  }

  // Centred on the middle of the level and 300 m longer than it, so the ground reaches 150 m past
  // both ends.
  MakeGround(root->transform(), {0.0f, kGroundHeight, length * 0.5f}, 2.0f * kGroundMargin,
             length + 2.0f * kGroundMargin);
  // Scenery is laid out along a path, so the road is given as a straight line from 0 to `length`.
  // The line stays at height 0, whatever cliffs the level has.
  LevelTrack straight;
  straight.anchorsOnly = true;
  straight.points = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, length}};
  straight.width = level.width;
  const eng::VertexPath path = TrackVertexPath(straight);
  BuildScenery(root->transform(), {&path, level.width + 1.6f, finish, kGroundHeight, "T" + level.id});
  return root;
}

int RegisterTransformLevelTemplates() { return level_loading::RegisterLevels(kFormat); }
int RegisterTransformLevelTemplatesOnDemand() { return level_loading::RegisterLevelsOnDemand(kFormat); }

}  // namespace gs::content
