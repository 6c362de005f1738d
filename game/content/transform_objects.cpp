// The transform runner's level pieces: primitives in shared colours, the form models, triggers.
#include "game/content/transform_objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "game/content/dino_models.h"
#include "game/content/level_objects.h"
#include "game/content/object_parts.h"
#include "game/content/scene_build.h"
#include "game/runner/transform/dt_boss.h"
#include "game/runner/transform/dt_gates.h"
#include "game/runner/transform/dt_world.h"
#include "game/runner/world/egg.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::PrimitiveType;
using eng::Transform;
using eng::Vector3;

constexpr Color kPost{0.95f, 0.95f, 0.97f, 1.0f};
constexpr Color kRockGrey{0.52f, 0.50f, 0.48f, 1.0f};
constexpr Color kRockDark{0.38f, 0.36f, 0.35f, 1.0f};
constexpr Color kRubble{0.45f, 0.42f, 0.40f, 1.0f};
constexpr Color kSpikeRed{0.85f, 0.12f, 0.10f, 1.0f};
constexpr Color kSpikeBase{0.35f, 0.30f, 0.30f, 1.0f};
constexpr Color kTrapRed{0.85f, 0.12f, 0.10f, 1.0f};
constexpr Color kTrapTooth{0.92f, 0.92f, 0.92f, 1.0f};
constexpr Color kBoostBlue{0.10f, 0.45f, 1.0f, 1.0f};
constexpr Color kBoostArrow{0.80f, 0.95f, 1.0f, 1.0f};
constexpr Color kPortalRim{0.62f, 0.22f, 0.95f, 1.0f};
// An alpha below 1, as in the form panels, where the solid parts use 1.
constexpr Color kPortalGlow{0.78f, 0.45f, 1.0f, 0.55f};
constexpr Color kRampOrange{1.0f, 0.55f, 0.12f, 1.0f};
constexpr Color kGemCyan{0.25f, 0.95f, 1.0f, 1.0f};
constexpr Color kBrickA{0.70f, 0.66f, 0.60f, 1.0f};
constexpr Color kBrickB{0.80f, 0.76f, 0.68f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBlack{0.05f, 0.05f, 0.05f, 1.0f};
constexpr Color kShell{0.98f, 0.94f, 0.82f, 1.0f};
constexpr Color kShellSpot{0.55f, 0.75f, 0.35f, 1.0f};

// The panel colour of each form, so a gate reads at a glance (DTEType order).
constexpr std::array<Color, 6> kFormPanel = {{
    {0.25f, 0.85f, 0.30f, 0.55f},  // Default: green
    {0.15f, 0.55f, 1.00f, 0.55f},  // Aqua: blue
    {0.55f, 0.90f, 1.00f, 0.55f},  // Bird: sky
    {1.00f, 0.62f, 0.10f, 0.55f},  // climber: orange
    {0.55f, 0.50f, 0.45f, 0.60f},  // Rock: stone
    {0.90f, 0.20f, 0.75f, 0.55f},  // Obsticle: magenta
}};
// Same order as kFormPanel: GateSide indexes both tables with one DTEType value, so a new form
// needs an entry in each, at the same place.
constexpr std::array<Color, 6> kFormRim = {{
    {0.05f, 0.55f, 0.15f, 1.0f},
    {0.05f, 0.30f, 0.80f, 1.0f},
    {0.20f, 0.60f, 0.85f, 1.0f},
    {0.85f, 0.40f, 0.02f, 1.0f},
    {0.32f, 0.28f, 0.25f, 1.0f},
    {0.62f, 0.08f, 0.50f, 1.0f},
}};

// Metres of warning an enemy gets: the length of its "Sense" box, which lies wholly on the side
// the player comes from.
constexpr float kEnemySenseRange = 8.0f;
// Applied to each icon holder and not to the models, so the variants under a holder shrink alike.
constexpr float kIconScale = 0.55f;

// Equal colours share one material, so changing a material obtained here recolours every piece
// painted with it, not just one object.
std::shared_ptr<eng::Material> PaintFor(Color c) { return parts::PaintFor("Transform", c); }

// Position, scale and angles are local to `parent`; under a scaled parent they are no longer
// metres or plain turns, which is why MakeRockWall puts an unscaling node in between.
GameObject* Part(PrimitiveType type, const char* name, Transform* parent, Vector3 position,
                 Vector3 scale, Color color, Vector3 euler = Vector3::zero()) {
  return parts::Part("Transform", type, name, parent, position, scale, color, euler);
}

using parts::Empty;

// A null `tag` leaves the object's tag as created; gates and eggs use that, since the player body
// goes by tags. The root stays unscaled, so sizes below it are in metres.
GameObject* Root(const TransformObject& o, const char* tag, Transform* parent) {
  GameObject* go = GameObject::Create(o.name, parent);
  if (tag) go->tag = tag;
  return go;
}

// Takes its ground size from the same footprint the level check uses, so what the linter keeps
// apart is also what the player hits. Half sizes are doubled, and the centre is lifted by half the
// height to rest the box on the ground: a height of 2.2 gives a centre at 1.1 and a box from 0 to
// 2.2.
void Footprint(GameObject* go, TransformKind kind, float roadWidth, float height) {
  const TransformFootprint f = TransformFootprintOf(kind, roadWidth);
  AddTrigger(go, {0.0f, height * 0.5f, 0.0f}, {f.halfWidth * 2.0f, height, f.halfLength * 2.0f});
}

// One side of a pair: the frame with its form-coloured panel, the six icon holders and the
// trigger the player hits.
Gorgostomp::DTGates* GateSide(const char* name, DTEType form, DTERoadType road, float x,
                              Transform* parent) {
  GameObject* side = Empty(name, parent, {x, 0.0f, 0.0f});
  // Used unchecked as an index into both colour tables and stored as GateType, so `form` must be
  // one of the six real forms.
  const int f = static_cast<int>(form);
  // Everything visible hangs under this one node, apart from the trigger, so DTGates holds the
  // look and the collider as two separate handles.
  GameObject* frame = Empty("Frame", side->transform());
  Part(PrimitiveType::Cube, "Panel", frame->transform(), {0, 1.35f, 0}, {2.5f, 2.3f, 0.06f},
       kFormPanel[static_cast<size_t>(f)]);
  Part(PrimitiveType::Cube, "RimTop", frame->transform(), {0, 2.55f, 0}, {2.7f, 0.14f, 0.14f},
       kFormRim[static_cast<size_t>(f)]);
  Part(PrimitiveType::Cube, "RimBottom", frame->transform(), {0, 0.15f, 0}, {2.7f, 0.1f, 0.14f},
       kFormRim[static_cast<size_t>(f)]);
  Part(PrimitiveType::Cylinder, "PostL", frame->transform(), {-1.33f, 1.3f, 0},
       {0.14f, 1.3f, 0.14f}, kPost);
  Part(PrimitiveType::Cylinder, "PostR", frame->transform(), {1.33f, 1.3f, 0},
       {0.14f, 1.3f, 0.14f}, kPost);

  // The icons float in the panel, facing the oncoming player; DTGates shows one of them.
  GameObject* icons = Empty("Icons", frame->transform(), {0.0f, 0.75f, -0.15f});
  // Filled once per form in loop order, so an index into this list is a DTEType value; skipping a
  // form would shift all the later ones.
  std::vector<eng::Ref<GameObject>> sprites;
  // Each side carries the icons of all the forms, not just its own: six forms with three variants
  // make 18 models a side.
  for (int i = 0; i < Gorgostomp::kDTFormCount; ++i) {
    const std::string formName(Gorgostomp::FormName(static_cast<DTEType>(i)));
    GameObject* holder = Empty(formName, icons->transform());
    holder->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    holder->transform()->SetLocalScale(Vector3::one() * kIconScale);
    // Variants count from 1 because the number is part of the model's file name.
    for (int v = 1; v <= Gorgostomp::kDTVariantCount; ++v) {
      GameObject* variant = eng::InstantiateModel(
          *eng::LoadModel("models/transform/" + formName + "_" + std::to_string(v)),
          holder->transform(), formName + "_" + std::to_string(v));
      variant->SetActive(false);
    }
    // Holder and variants both start inactive, so an icon shows only when its holder and one
    // variant under it are switched on.
    holder->SetActive(false);
    sprites.emplace_back(holder);
  }

  GameObject* collider = Empty("Collider", side->transform());
  collider->tag = "Gate";
  // With the sides 1.5 m off centre, a 2.8 m box covers 0.1 to 2.9 m on its side. The two triggers
  // therefore leave a 0.2 m gap on the centre line, and a body wider than that can touch both.
  AddTrigger(collider, {0.0f, 1.25f, 0.0f}, {2.8f, 2.5f, 0.4f});

  auto* gate = side->AddComponent<Gorgostomp::DTGates>();
  gate->GateType = f;
  gate->RoadType = static_cast<int>(road);
  gate->_gateProperties = frame;
  gate->_collider = collider;
  gate->EvolveModelSprites = std::move(sprites);
  return gate;
}

GameObject* MakeRockWall(const TransformObject& o, float roadWidth, Transform* parent) {
  // The root's own mesh is the wall (the body hides it when the wall is hit), so the root is
  // the scaled cube and its trigger and children are in that scaled space.
  constexpr float kHeight = 2.6f;
  constexpr float kDepth = 0.8f;
  GameObject* root = eng::CreatePrimitive(PrimitiveType::Cube, o.name, parent);
  root->tag = "WallSolo";
  if (auto* r = root->GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(PaintFor(kRockGrey));
  root->transform()->SetLocalScale({roadWidth, kHeight, kDepth});
  // The cube is centred on its origin, so this lift of 1.3 m puts its foot on the ground. Code
  // that moves the wall must keep this y, or half of it sinks into the road.
  root->transform()->SetLocalPosition({0.0f, kHeight * 0.5f, 0.0f});
  // A unit box in the scaled space is exactly the visible wall: road width by 2.6 by 0.8 m. Unlike
  // most pieces, it does not go through Footprint.
  AddTrigger(root, Vector3::zero(), Vector3::one());
  // "Broken" undoes the wall's scale, so the rubble below it is in metres.
  GameObject* broken = Empty("Broken", root->transform(), {0.0f, -0.5f, 0.0f});
  // The node's y of -0.5 is still in wall units: half the wall's height down, which is ground
  // level.
  broken->transform()->SetLocalScale({1.0f / roadWidth, 1.0f / kHeight, 1.0f / kDepth});
  for (int i = 0; i < 7; ++i) {
    // Spreads the seven pieces evenly, staying 0.5 m inside each road edge: on a 6 m road x runs
    // from -2.5 to 2.5 in steps of about 0.83. The sizes cycle through 0.35, 0.47 and 0.59.
    const float x = -roadWidth * 0.5f + 0.5f + static_cast<float>(i) * (roadWidth - 1.0f) / 6.0f;
    const float s = 0.35f + 0.12f * static_cast<float>(i % 3);
    Part(PrimitiveType::Cube, "Rubble", broken->transform(),
         {x, s * 0.5f, i % 2 ? 0.2f : -0.2f}, {s, s, s}, i % 2 ? kRubble : kRockDark,
         {0.0f, 25.0f * static_cast<float>(i), 10.0f});
  }
  broken->SetActive(false);
  return root;
}

GameObject* MakeRock(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Rock", parent);
  // A quarter of the road, so each boulder is centred on its own half. On a 6 m road q is 1.5 and
  // each is 3.15 m wide, so they overlap by 0.15 m in the middle and reach just past the edges,
  // leaving no gap to aim for.
  const float q = roadWidth * 0.25f;
  // Children 0 and 1: the two big boulders; then the fragments inside them.
  Part(PrimitiveType::Sphere, "BoulderL", root->transform(), {-q, 1.0f, 0}, {q * 2.1f, 2.0f, 2.0f},
       kRockGrey, {0, 20, 8});
  Part(PrimitiveType::Sphere, "BoulderR", root->transform(), {q, 0.9f, 0.1f},
       {q * 2.1f, 1.8f, 1.9f}, kRockDark, {0, -35, -6});
  // Two rows of four: i % 4 picks the column and the whole-number i / 4 the row. With q at 1.5 the
  // columns stand at -1.8, -0.6, 0.6 and 1.8, the rows at 0.5 and 1.2 m.
  for (int i = 0; i < 8; ++i) {
    const float x = (static_cast<float>(i % 4) - 1.5f) * q * 0.8f;
    const float y = 0.5f + 0.7f * static_cast<float>(i / 4);
    Part(PrimitiveType::Cube, "Fragment", root->transform(), {x, y, 0.0f}, {0.5f, 0.45f, 0.5f},
         i % 2 ? kRockGrey : kRubble, {15.0f * static_cast<float>(i), 30.0f, 0.0f});
  }
  Footprint(root, o.kind, roadWidth, 2.2f);
  root->AddComponent<Gorgostomp::DTRock>();
  return root;
}

GameObject* MakeSpikes(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Spike", parent);
  Part(PrimitiveType::Cube, "Base", root->transform(), {0, 0.03f, 0}, {roadWidth, 0.06f, 1.0f},
       kSpikeBase);
  // One column per half metre, counted from the left edge: a 6 m road gets 12, from -2.75 to 2.75.
  // The cast rounds down, so a width that is no multiple of 0.5 leaves its spare strip bare on the
  // right.
  const int cols = std::max(2, static_cast<int>(roadWidth / 0.5f));
  for (int row = 0; row < 2; ++row) {
    for (int c = 0; c < cols; ++c) {
      // Tilting a plain cube about two axes turns a corner upwards, which makes it read as a
      // spike; its lower part sinks into the base.
      Part(PrimitiveType::Cube, "Spike", root->transform(),
           {-roadWidth * 0.5f + 0.25f + 0.5f * static_cast<float>(c), 0.16f,
            -0.22f + 0.44f * static_cast<float>(row)},
           {0.3f, 0.3f, 0.3f}, kSpikeRed, {45, 0, 35.26f});
    }
  }
  Footprint(root, o.kind, roadWidth, 0.6f);
  return root;
}

// Built on the centre line like the rest; `o.offset` is not applied here, so the lane comes from
// whoever places the root.
GameObject* MakeTrap(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Trap", parent);
  parts::BuildTrapJaws("Transform", root->transform(), kTrapRed, kTrapTooth);
  Footprint(root, o.kind, roadWidth, 0.6f);
  return root;
}

GameObject* MakeBoost(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Boost", parent);
  Part(PrimitiveType::Cube, "Pad", root->transform(), {0, 0.02f, 0}, {1.6f, 0.04f, 2.0f},
       kBoostBlue);
  for (int i = 0; i < 3; ++i) {
    const float z = -0.6f + 0.6f * static_cast<float>(i);
    // Chevrons pointing ahead (+Z).
    Part(PrimitiveType::Cube, "ArrowL", root->transform(), {-0.2f, 0.05f, z}, {0.6f, 0.02f, 0.14f},
         kBoostArrow, {0, -45, 0});
    // The mirror of ArrowL. A 0.6 m bar turned by 45 degrees reaches about 0.21 m to each side, so
    // centres at -0.2 and 0.2 make the two bars just meet at the tip. They lie on the pad's top at
    // 0.04 m, clear of its surface.
    Part(PrimitiveType::Cube, "ArrowR", root->transform(), {0.2f, 0.05f, z}, {0.6f, 0.02f, 0.14f},
         kBoostArrow, {0, 45, 0});
  }
  Footprint(root, o.kind, roadWidth, 1.0f);
  return root;
}

GameObject* MakePortal(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "GateLevelUp", parent);
  Part(PrimitiveType::Cylinder, "PostL", root->transform(), {-1.55f, 1.5f, 0}, {0.25f, 1.5f, 0.25f},
       kPortalRim);
  Part(PrimitiveType::Cylinder, "PostR", root->transform(), {1.55f, 1.5f, 0}, {0.25f, 1.5f, 0.25f},
       kPortalRim);
  Part(PrimitiveType::Cube, "Top", root->transform(), {0, 3.1f, 0}, {3.6f, 0.35f, 0.35f},
       kPortalRim);
  // Fills the opening: 2.9 m wide between posts whose inner faces are about 2.85 m apart, and up
  // to the underside of the beam.
  Part(PrimitiveType::Cube, "Glow", root->transform(), {0, 1.5f, 0}, {2.9f, 3.0f, 0.05f},
       kPortalGlow);
  Footprint(root, o.kind, roadWidth, 3.0f);
  return root;
}

GameObject* MakeEnemy(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Enemy", parent);
  eng::Animator* anim = parts::BuildEnemyFigure("Transform", root->transform());
  Footprint(root, o.kind, roadWidth, 1.6f);
  // Made after the figure, which has to stay child 0. It is left untagged so that entering it does
  // not count as touching the enemy; only the root's smaller trigger does.
  GameObject* sense = Empty("Sense", root->transform());
  // Shifted back by half its length, the box covers z from -8 to 0, so the player enters it 8 m
  // before reaching the enemy.
  AddTrigger(sense, {0.0f, 0.8f, -kEnemySenseRange * 0.5f}, {roadWidth, 1.6f, kEnemySenseRange});
  sense->AddComponent<Gorgostomp::DTEnemy>()->_anim = anim;
  return root;
}

// The root is the scaled mesh itself, as with the rock wall, so its y of 0.6 must survive placing,
// and children such as "Sparkle" inherit its scale.
GameObject* MakeGem(const TransformObject& o, Transform* parent) {
  GameObject* root = eng::CreatePrimitive(PrimitiveType::Sphere, o.name, parent);
  root->transform()->SetLocalPosition({0.0f, 0.6f, 0.0f});
  root->transform()->SetLocalScale({0.4f, 0.55f, 0.4f});
  if (auto* r = root->GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(PaintFor(kGemCyan));
  // In the gem's scaled space: a 0.6 m box around it.
  AddTrigger(root, Vector3::zero(), {1.5f, 1.1f, 1.5f});
  auto* gem = root->AddComponent<Gorgostomp::DTGem>();
  gem->_pr = Burst("Sparkle", root->transform(), Vector3::zero(), kGemCyan, 12, 2.0f, 0.1f, 0.4f);
  return root;
}

GameObject* MakeEgg(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, nullptr, parent);
  // Added before DTEgg, so the sound source is already on the object when that component arrives.
  root->AddComponent<eng::AudioSource>();
  Part(PrimitiveType::Sphere, "Shell", root->transform(), {0, 0.45f, 0}, {0.6f, 0.85f, 0.6f},
       kShell);
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {0.2f, 0.55f, -0.2f},
       {0.14f, 0.14f, 0.14f}, kShellSpot);
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {-0.22f, 0.35f, -0.16f},
       {0.12f, 0.12f, 0.12f}, kShellSpot);
  Footprint(root, o.kind, roadWidth, 0.9f);
  root->AddComponent<Gorgostomp::Rotator>();
  root->AddComponent<Gorgostomp::DTEgg>();
  return root;
}

GameObject* MakeRamp(const TransformObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, "Ramp", parent);
  // The tilt lifts the far end: 3.1 m at 11 degrees rises about 0.59 m, so around a centre at 0.3
  // the slab runs from the road up to about 0.6, where the lip, 0.64 m high, closes the drop
  // behind it.
  Part(PrimitiveType::Cube, "Wedge", root->transform(), {0, 0.3f, 0}, {2.4f, 0.1f, 3.1f},
       kRampOrange, {-11, 0, 0});
  Part(PrimitiveType::Cube, "Lip", root->transform(), {0, 0.32f, 1.45f}, {2.4f, 0.64f, 0.2f},
       kRampOrange);
  Footprint(root, o.kind, roadWidth, 1.0f);
  return root;
}

}  // namespace

// `o.offset` is not read: a pair always straddles the centre. Both sides get the same road type,
// and Gate1 must stay the left one, matching `o.left`.
GameObject* MakeFormGates(const TransformObject& o, DTERoadType road, Transform* parent) {
  GameObject* root = Root(o, nullptr, parent);
  auto* main = root->AddComponent<Gorgostomp::DTMainGate>();
  main->Gate1 = GateSide("Left", o.left, road, -kGateSide, root->transform());
  main->Gate2 = GateSide("Right", o.right, road, kGateSide, root->transform());
  return root;
}

// Only gates use `road`, and gems need no width. Each kind returns from its own case, so a new
// kind needs one too.
GameObject* MakeTransformObject(const TransformObject& o, float roadWidth, DTERoadType road,
                                Transform* parent) {
  switch (o.kind) {
    case TransformKind::Gates:
      return MakeFormGates(o, road, parent);
    case TransformKind::RockWall:
      return MakeRockWall(o, roadWidth, parent);
    case TransformKind::Rock:
      return MakeRock(o, roadWidth, parent);
    case TransformKind::Spikes:
      return MakeSpikes(o, roadWidth, parent);
    case TransformKind::Trap:
      return MakeTrap(o, roadWidth, parent);
    case TransformKind::Boost:
      return MakeBoost(o, roadWidth, parent);
    case TransformKind::Portal:
      return MakePortal(o, roadWidth, parent);
    case TransformKind::Enemy:
      return MakeEnemy(o, roadWidth, parent);
    case TransformKind::Gem:
      return MakeGem(o, parent);
    case TransformKind::Egg:
      return MakeEgg(o, roadWidth, parent);
    case TransformKind::Ramp:
      return MakeRamp(o, roadWidth, parent);
    case TransformKind::Finish: {
      // Borrows the runner's finish through its own object type; only kind and name are carried
      // over, the other fields keep their defaults.
      LevelObject finish;
      finish.kind = ObjectKind::Finish;
      finish.name = o.name;
      return MakeFinish(finish, roadWidth, parent);
    }
  }
  // Reached only by a value outside the enum: the caller still gets a named, empty object and not
  // null.
  return GameObject::Create(o.name, parent);
}

// `bossModel` picks only the figure; the triggers, laser, effects and bossType are the same for
// each model. BuildBossRoot sets `boss` through its first argument, so nothing may use it before
// that call.
GameObject* MakeTransformBoss(int bossModel, Transform* parent) {
  GameObject* boss = nullptr;
  // Child 0: the figure.
  eng::BoxCollider* trigger = parts::BuildBossRoot(
      boss, parent, [bossModel](Transform* t) { BuildBossModel(t, bossModel); },
      {0.0f, 2.5f, 0.5f}, {3.0f, 5.0f, 5.0f});
  GameObject* grip = GameObject::Create("Grip", boss->transform());
  grip->tag = "Bad";
  grip->transform()->SetLocalPosition({0.0f, 1.0f, 2.5f});
  // Covers z from 2 to 3, ending level with the front of the boss's own box (centre 0.5, depth 5),
  // so both meet an obstacle ahead at the same distance.
  AddTrigger(grip, Vector3::zero(), {3.0f, 2.0f, 1.0f});
  GameObject* laser = Pose("Laser", boss->transform(), {0.0f, 3.5f, 4.2f}, {27.0f, 0.0f, 0.0f});
  // Centred half its length ahead, so the flame starts at the laser's origin and stretches 3 m
  // along its downward pitch.
  Part(PrimitiveType::Sphere, "Flame", laser->transform(), {0.0f, 0.0f, 1.5f}, {0.8f, 0.8f, 3.0f},
       {1.0f, 0.55f, 0.1f, 1.0f});
  laser->SetActive(false);

  auto* component = boss->AddComponent<Gorgostomp::DTBoss>();
  component->bossType = 1;
  component->c = trigger;
  component->Laser = laser;
  component->HitFX = Burst("HitFX", boss->transform(), {0.0f, 3.0f, 1.5f},
                           Color::FromBytes(255, 200, 60), 40, 5.0f, 0.25f);
  const Vector3 chest{0.0f, 2.5f, 1.5f};
  const Vector3 shot{-8.49f, 1.62f, 5.43f};
  component->BossCam = parts::BuildBossCam(boss->transform(), chest, shot);
  return boss;
}

// The root is unscaled, unlike the rock wall, so the plate, bricks and trigger are all in metres.
// `number` gives both the object's name and the figure on the plate.
GameObject* MakeBossWall(int number, float roadWidth, Transform* parent) {
  GameObject* root = GameObject::Create("Wall " + std::to_string(number), parent);
  root->tag = "Wall";
  constexpr float kHeight = 3.0f;
  constexpr float kDepth = 0.6f;
  // Child 0: the number plate on the face towards the oncoming boss.
  GameObject* face = Empty("Face", root->transform(), {0, 2.0f, -kDepth * 0.5f - 0.02f});
  Part(PrimitiveType::Cube, "Plate", face->transform(), {0, 0, 0.01f}, {0.8f, 0.8f, 0.02f},
       kWhite);
  // Steps forward in thin layers so no faces coincide: the wall's front is at -0.30, the plate
  // fills -0.30 to -0.32, and the text floats at -0.35.
  GameObject* label = Empty("Label", face->transform(), {0, 0, -0.03f});
  auto* text = label->AddComponent<eng::TextMesh>();
  text->text = std::to_string(number);
  text->color = kBlack;
  text->characterSize = 0.55f / 1.3f;
  constexpr int kCols = 3;
  constexpr int kRows = 3;
  const float bw = roadWidth / kCols;
  const float bh = kHeight / kRows;
  // A 3 x 3 grid filling the wall: on a 6 m road each cell is 2 m by 1 m, with centres at -2, 0
  // and 2. Bricks are 0.04 m smaller than their cells, which leaves the joints, and the parity of
  // r + c alternates the two colours.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      Part(PrimitiveType::Cube, "Brick", root->transform(),
           {-roadWidth * 0.5f + bw * (static_cast<float>(c) + 0.5f),
            bh * (static_cast<float>(r) + 0.5f), 0},
           {bw - 0.04f, bh - 0.04f, kDepth}, (r + c) % 2 == 0 ? kBrickA : kBrickB);
    }
  }
  // One box over the full road width and height, so the joints between bricks do not matter and
  // there is no way round.
  AddTrigger(root, {0.0f, kHeight * 0.5f, 0.0f}, {roadWidth, kHeight, kDepth});
  root->AddComponent<Gorgostomp::DTWall>();
  return root;
}

}  // namespace gs::content
