// Placeholder factories of the objects along a level track: primitives, a trigger, a tag.
#include "game/content/level_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "game/content/object_parts.h"
#include "game/runner/world/collectable_key.h"
#include "game/runner/world/egg.h"
#include "game/runner/world/enemy.h"
#include "game/runner/world/gate.h"
#include "game/runner/world/gem.h"
#include "game/runner/world/gun_gate.h"
#include "game/runner/world/staging.h"
#include "game/runner/world/wall.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::PrimitiveType;
using eng::Transform;
using eng::Vector3;

// The three panel colours carry alpha 0.62, while the other colours in this block have alpha 1.
// Rims and posts therefore use their own opaque shades instead of the panel's.
constexpr Color kGateGreen{0.15f, 0.90f, 0.35f, 0.62f};
constexpr Color kGateRed{1.0f, 0.18f, 0.16f, 0.62f};
constexpr Color kGateBlue{0.15f, 0.55f, 1.0f, 0.62f};
constexpr Color kRimGreen{0.05f, 0.62f, 0.20f, 1.0f};
constexpr Color kRimRed{0.75f, 0.06f, 0.06f, 1.0f};
constexpr Color kRimBlue{0.06f, 0.32f, 0.80f, 1.0f};
constexpr Color kInk{0.08f, 0.08f, 0.12f, 1.0f};
constexpr Color kPost{0.92f, 0.92f, 0.95f, 1.0f};
constexpr Color kHarmRed{0.85f, 0.12f, 0.10f, 1.0f};
constexpr Color kHarmRedLight{1.0f, 0.45f, 0.40f, 1.0f};
constexpr Color kBoostBlue{0.10f, 0.40f, 0.95f, 1.0f};
constexpr Color kBoostArrow{0.75f, 0.90f, 1.0f, 1.0f};
constexpr Color kGold{1.0f, 0.78f, 0.15f, 1.0f};
constexpr Color kWallDark{0.12f, 0.12f, 0.15f, 1.0f};
constexpr Color kBrickA{0.78f, 0.36f, 0.22f, 1.0f};
constexpr Color kBrickB{0.88f, 0.50f, 0.30f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBlack{0.05f, 0.05f, 0.05f, 1.0f};

// How far ahead of an enemy the player is noticed (metres along the track).
constexpr float kEnemySenseRange = 8.0f;

// One shared material per colour, so objects of a colour share one material (and batch).
void Paint(GameObject* go, Color c) { parts::Paint("Level", go, c); }

// `position`, `scale` and `euler` (degrees) are relative to `parent`, so a part under a scaled
// parent is stretched with it. MakeKillerWall has to undo its root's scale for that reason.
GameObject* Part(PrimitiveType type, const char* name, Transform* parent, Vector3 position,
                 Vector3 scale, Color color, Vector3 euler = Vector3::zero()) {
  return parts::Part("Level", type, name, parent, position, scale, color, euler);
}

using parts::Empty;

// Start of the factories whose root has no mesh. The origin of such a root is on the ground, at
// the centre of the object. MakeKillerWall, MakeGem and MakeProp need a mesh on the root, so they
// create a primitive and set the tag themselves.
GameObject* Root(const LevelObject& o, Transform* parent) {
  GameObject* go = GameObject::Create(o.name, parent);
  go->tag = std::string(TagOf(o.kind));
  return go;
}

// A trigger over the kind's footprint, `height` tall from the ground.
void FootprintTrigger(GameObject* go, ObjectKind kind, float roadWidth, float height) {
  // The footprint holds half extents, hence the doubling. The box is in the local space of `go`,
  // so this fits unscaled roots only; a scaled root would multiply the footprint a second time.
  // With `height` 2.6 the centre lies at 1.3 and the box reaches from 0 to 2.6.
  const Footprint f = FootprintOf(kind, roadWidth);
  AddTrigger(go, {0.0f, height * 0.5f, 0.0f}, {f.halfWidth * 2.0f, height, f.halfLength * 2.0f});
}

// Text in the XY plane, read by a player coming from -Z; `height` is the line height in metres.
GameObject* Label(Transform* parent, const std::string& text, Vector3 position, float height,
                  Color color) {
  GameObject* go = Empty("Label", parent, position);
  auto* t = go->AddComponent<eng::TextMesh>();
  t->text = text;
  t->color = color;
  // `height` is per line, so a text with one line break takes twice that. A 0.6 m line gives a
  // characterSize of about 0.46.
  t->characterSize = height / 1.3f;  // fontSize 0 is 13: a line is characterSize * 1.3 high
  return go;
}

// A label with a dark outline: below the "Label" object, eight dark "Outline" copies a little
// behind, shifted by `height` / 14, then the "Face" in `color`. Texts draw in the order they
// wake, so the face, made last, draws over its outline.
GameObject* OutlinedLabel(Transform* parent, const std::string& text, Vector3 position,
                          float height, Color color, Color outline = kInk) {
  // The returned object is just the holder and has no TextMesh of its own. Code that wants to
  // change the words has to change the face and all eight copies, or the old text stays visible as
  // an outline.
  GameObject* label = Empty("Label", parent, position);
  const float d = height / 14.0f;
  for (int i = 0; i < 8; ++i) {
    // The step is an eighth of a turn in radians, so the copies sit at 0, 45, 90 degrees and so
    // on, round a circle of radius `d`. For a 1.5 m label `d` is about 0.107 m. The 0.02 in z is
    // away from a player who comes from -Z.
    const float a = static_cast<float>(i) * 0.7853982f;
    GameObject* copy = Label(label->transform(), text,
                             {d * std::cos(a), d * std::sin(a), 0.02f}, height, outline);
    copy->name = "Outline";
  }
  Label(label->transform(), text, Vector3::zero(), height, color)->name = "Face";
  return label;
}

// The frame both gate kinds share: two thick posts and a top beam that stay, and "DisablePart"
// with the bright panel and its rim, hidden when the gate is passed.
GameObject* GateFrame(GameObject* root, Color panel, Color rim) {
  // What must vanish with the panel goes under this object; what must stay goes directly under the
  // root. Both gate factories hang their labels, and the gun gate its pictures, on the returned
  // part, so hiding it takes them along.
  GameObject* part = Empty("DisablePart", root->transform());
  Part(PrimitiveType::Cube, "Panel", part->transform(), {0.0f, 1.35f, 0.0f}, {2.5f, 2.3f, 0.06f},
       panel);
  // The rim is a strip over the lowest 0.16 m of the panel, from y 0.2 to 0.36. It is 0.1 deep
  // against the panel's 0.06, so it stands out on both sides and their faces don't coincide.
  Part(PrimitiveType::Cube, "Rim", part->transform(), {0.0f, 0.28f, 0.0f}, {2.5f, 0.16f, 0.1f},
       rim);
  // The posts overlap the panel slightly so that no gap shows: the panel ends at x = 1.25 and a
  // post covers 1.24 to 1.5. The beam is 3 m wide and so ends flush with the outer sides of the
  // posts. Change these widths together.
  Part(PrimitiveType::Cube, "PostL", root->transform(), {-1.37f, 1.4f, 0.0f}, {0.26f, 2.8f, 0.26f},
       rim);
  Part(PrimitiveType::Cube, "PostR", root->transform(), {1.37f, 1.4f, 0.0f}, {0.26f, 2.8f, 0.26f},
       rim);
  Part(PrimitiveType::Cube, "Beam", root->transform(), {0.0f, 2.62f, 0.0f}, {3.0f, 0.3f, 0.3f},
       rim);
  return part;
}

// The name a gun gate shows, in words a player reads at a glance (two words on two lines).
std::string GunDisplayName(GunType type) {
  // The line break matters beyond the text itself: MakeGunGate looks for it to choose the height
  // of the label.
  switch (type) {
    case GunType::Bzooka:
      return "BAZOOKA";
    case GunType::MachineGun:
      return "MACHINE\nGUN";
    case GunType::CrazyGun:
      return "CRAZY\nGUN";
    case GunType::Jetpack:
      return "JETPACK";
  }
  return "GUN";
}

// The gun pictures of a gun gate, in the order the gate's sprites are indexed.
void GunPictures(Transform* parent, GunType shown) {
  // MakeGunGate finds this object by its name, so the two strings must match. The panel's front is
  // at z = -0.03, and -0.12 puts the pictures before it, on the player's side.
  GameObject* sprites = Empty("GunSprites", parent, {0.0f, 0.8f, -0.12f});
  Transform* s = sprites->transform();
  // Sizes of the parts below are multiplied by this: the 0.8 wide body of Gun1 shows 1.2 m wide.
  s->SetLocalScale({1.5f, 1.5f, 1.5f});
  // Entry 0: Bzooka, an olive tube on a grip.
  GameObject* g0 = Empty("Gun0", s);
  // A cylinder is 2 units tall at scale 1, so 0.6 gives a tube 1.2 long. The 90 degrees about Z
  // lay it along X, across the player's view; the machine gun's barrel is turned in the same way.
  Part(PrimitiveType::Cylinder, "Tube", g0->transform(), {0, 0.1f, 0}, {0.3f, 0.6f, 0.3f},
       {0.35f, 0.45f, 0.20f, 1}, {0, 0, 90});
  Part(PrimitiveType::Cube, "Grip", g0->transform(), {-0.1f, -0.2f, 0}, {0.12f, 0.35f, 0.12f},
       kBlack);
  // Entry 1: CrazyGun, a purple body with a pink orb.
  GameObject* g1 = Empty("Gun1", s);
  Part(PrimitiveType::Cube, "Body", g1->transform(), {0, 0, 0}, {0.8f, 0.35f, 0.2f},
       {0.55f, 0.20f, 0.80f, 1});
  Part(PrimitiveType::Sphere, "Orb", g1->transform(), {0.5f, 0, 0}, {0.35f, 0.35f, 0.35f},
       {1.0f, 0.45f, 0.85f, 1});
  // Entry 2: Jetpack, two tanks with flames.
  GameObject* g2 = Empty("Gun2", s);
  for (int side = -1; side <= 1; side += 2) {
    const float x = 0.2f * static_cast<float>(side);
    Part(PrimitiveType::Cylinder, "Tank", g2->transform(), {x, 0.1f, 0}, {0.3f, 0.35f, 0.3f},
         {0.65f, 0.65f, 0.70f, 1});
    Part(PrimitiveType::Sphere, "Flame", g2->transform(), {x, -0.4f, 0}, {0.2f, 0.3f, 0.2f},
         {1.0f, 0.55f, 0.10f, 1});
  }
  // Entry 3: MachineGun, a dark body, long barrel and magazine.
  GameObject* g3 = Empty("Gun3", s);
  Part(PrimitiveType::Cube, "Body", g3->transform(), {0, 0, 0}, {0.6f, 0.3f, 0.2f}, kBlack);
  Part(PrimitiveType::Cylinder, "Barrel", g3->transform(), {0.55f, 0.05f, 0}, {0.08f, 0.3f, 0.08f},
       {0.3f, 0.3f, 0.3f, 1}, {0, 0, 90});
  Part(PrimitiveType::Cube, "Magazine", g3->transform(), {0, -0.3f, 0}, {0.15f, 0.35f, 0.12f},
       {0.3f, 0.3f, 0.3f, 1});

  // Entry per gun as the gate's pictures are ordered: Bzooka 0, CrazyGun 1, Jetpack 2,
  // MachineGun 3.
  int index = 1;
  // The number of a picture is chosen by name here and not taken from the enum's value. A type
  // without a case keeps index 1.
  switch (shown) {
    case GunType::Bzooka:
      index = 0;
      break;
    case GunType::CrazyGun:
      index = 1;
      break;
    case GunType::Jetpack:
      index = 2;
      break;
    case GunType::MachineGun:
      index = 3;
      break;
  }
  // A child's index is its picture number only because the four guns are the sole children and
  // were made in order. Another object placed before them would shift the choice. For MachineGun
  // the index is 3, so Gun0 to Gun2 are switched off and Gun3 stays on.
  for (int i = 0; i < s->childCount(); ++i) s->GetChild(i)->gameObject()->SetActive(i == index);
}

// A key shape (bow, shaft, two teeth) standing in the XY plane, `size` metres tall.
void KeyShape(Transform* parent, Vector3 at, float size) {
  // Offsets and sizes are all multiples of `k`, so the shape keeps its proportions at any size.
  // The shaft reaches up to 0.225k and the bow down to 0.175k, an overlap that joins them.
  const float k = size;
  // The quarter turn about X points the cylinder's axis along Z, so the player sees the round face
  // of the bow and not its thin edge.
  Part(PrimitiveType::Cylinder, "Bow", parent, at + Vector3{0, 0.35f * k, 0},
       {0.35f * k, 0.04f * k, 0.35f * k}, kGold, {90, 0, 0});
  Part(PrimitiveType::Cube, "Shaft", parent, at + Vector3{0, -0.05f * k, 0},
       {0.08f * k, 0.55f * k, 0.06f * k}, kGold);
  Part(PrimitiveType::Cube, "Tooth1", parent, at + Vector3{0.08f * k, -0.28f * k, 0},
       {0.16f * k, 0.06f * k, 0.06f * k}, kGold);
  Part(PrimitiveType::Cube, "Tooth2", parent, at + Vector3{0.08f * k, -0.16f * k, 0},
       {0.12f * k, 0.06f * k, 0.06f * k}, kGold);
}

// The killer wall's face: red bricks in offset rows with light mortar, between yellow and black
// warning stripes along the top and the bottom. Made once, shared by every killer wall.
std::shared_ptr<eng::Material> KillerWallPaint() {
  // The static pointer keeps the material alive between levels, and later calls return it at once.
  // As the walls share it, a change made to it shows on all of them.
  static std::shared_ptr<eng::Material> paint;
  if (paint) return paint;
  // The numbers fit together: 100 rows less two stripes of 14 leave 72, which is six rows of
  // bricks 12 high, and 120 across is five bricks of 24. Another height or stripe may cut the last
  // row short.
  constexpr int kW = 120, kH = 100, kStripe = 14, kBrickW = 24, kBrickH = 12;
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->name = "KillerWall";
  sprite->width = kW;
  sprite->height = kH;
  // Four bytes per pixel, red, green, blue and alpha, with the rows one after another.
  sprite->pixels.resize(static_cast<size_t>(kW * kH * 4));
  // Writes one pixel without a bounds check, so x and y must stay inside kW and kH, as the loops
  // below ensure. Channels must lie in 0 to 1; fractions are cut off, so 0.82 becomes 209. The
  // colour's own alpha is ignored and the pixel made opaque.
  auto put = [&](int x, int y, Color c) {
    uint8_t* p = &sprite->pixels[static_cast<size_t>((y * kW + x) * 4)];
    p[0] = static_cast<uint8_t>(c.r * 255.0f);
    p[1] = static_cast<uint8_t>(c.g * 255.0f);
    p[2] = static_cast<uint8_t>(c.b * 255.0f);
    p[3] = 255;
  };
  const Color yellow{1.0f, 0.82f, 0.05f, 1}, mortar{0.86f, 0.80f, 0.72f, 1};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (y < kStripe || y >= kH - kStripe) {
        // Since x and y are added, the bands run diagonally, each 10 pixels wide along a row. At y
        // = 0, x 0 to 9 is yellow and 10 to 19 black; one row further the pattern has moved by one
        // pixel.
        put(x, y, ((x + y) / 10) % 2 == 0 ? yellow : kBlack);
        continue;
      }
      const int by = y - kStripe;
      const int row = by / kBrickH;
      // Odd rows are shifted by half a brick, 12 pixels, so that the upright joints of
      // neighbouring rows don't line up.
      const int bx = x + (row % 2) * (kBrickW / 2);
      // Mortar takes the first 2 pixels of each brick cell in both directions, which leaves a
      // brick face of 22 by 10.
      const bool joint = by % kBrickH < 2 || bx % kBrickW < 2;
      // Every third brick is the lighter one. As 7 leaves 1 when divided by 3, the pattern moves
      // by one brick per row: row 0 has bricks 0 and 3 light, row 1 has 2 and 5, so no light
      // columns form.
      const int brick = bx / kBrickW + row * 7;
      put(x, y, joint ? mortar : (brick % 3 == 0 ? kBrickB : kBrickA));
    }
  }
  paint = eng::Material::Create("KillerWall", kWhite);
  paint->mainTexture = sprite;
  return paint;
}

}  // namespace

// The views point at string literals, so they stay valid for good. Gates, gun gates, killer walls,
// gems, eggs, keys and props take the default, and so would a new kind until it gets a case here.
// Tags don't always repeat the kind: Food is "Good" and EndWall is "Wall".
std::string_view TagOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Food:
      return "Good";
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
    case ObjectKind::EndIt:
      return "EndIt";
    case ObjectKind::EndWall:
      return "Wall";
    case ObjectKind::Finish:
      return "Finish";
    default:
      return "Untagged";
  }
}

GameObject* MakeGate(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  // The kind alone decides the colours and the gate type; the sign of the value decides only the
  // text.
  const bool good = o.kind == ObjectKind::GateGood;
  GameObject* part = GateFrame(root, good ? kGateGreen : kGateRed, good ? kRimGreen : kRimRed);
  // to_string writes a minus but no plus, so the plus is added by hand: 3 gives "+3", -3 gives
  // "-3" and 0 gives a plain "0".
  const std::string text = o.value > 0 ? "+" + std::to_string(o.value) : std::to_string(o.value);
  // The face stands at z = -0.1 and its outline at -0.08, both before the panel's front at -0.03,
  // so the panel doesn't cover them.
  OutlinedLabel(part->transform(), text, {0.0f, 1.35f, -0.1f}, 1.5f, kWhite);
  FootprintTrigger(root, o.kind, roadWidth, 2.6f);
  auto* gate = root->AddComponent<Gorgostomp::Gate>();
  gate->DisablePart = part;
  gate->gateType = good ? Gorgostomp::GateType::Good : Gorgostomp::GateType::Bad;
  return root;
}

GameObject* MakeGunGate(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  GameObject* part = GateFrame(root, kGateBlue, kRimBlue);
  // Must run before the search for "GunSprites" further down, which collects the objects made
  // here.
  GunPictures(part->transform(), o.gunType);
  const std::string name = GunDisplayName(o.gunType);
  // At 0.6 m a line, a name of two lines is 1.2 m high, so it is set 0.25 m lower than a name of
  // one line.
  const bool twoLines = name.find('\n') != std::string::npos;
  OutlinedLabel(part->transform(), name, {0.0f, twoLines ? 1.8f : 2.05f, -0.1f}, 0.6f,
                {1.0f, 0.92f, 0.3f, 1.0f});
  FootprintTrigger(root, o.kind, roadWidth, 2.6f);
  auto* gate = root->AddComponent<Gorgostomp::GunGate>();
  gate->DisablePart = part;
  // The type is carried over by its number, not by its name. Both enums must therefore number the
  // guns alike; reordering one of them would compile and give the player a different gun from the
  // one shown.
  gate->gateType = static_cast<Gorgostomp::eGunType>(static_cast<int>(o.gunType));
  Transform* sprites = part->transform()->Find("GunSprites");
  // The list follows the order of the children, so entry 0 is Gun0, and it includes the three
  // hidden pictures. If the search found nothing, the loop doesn't run and the list gets no
  // entries.
  for (int i = 0; sprites && i < sprites->childCount(); ++i)
    gate->gunSprites.emplace_back(sprites->GetChild(i)->gameObject());
  return root;
}

// No behaviour is added here, so the tag "Good" is what tells this object apart. The same holds
// for the bad food, trap, spike, boost, ramp, end line and finish, each by its own tag.
GameObject* MakeFood(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  Part(PrimitiveType::Sphere, "Fruit", root->transform(), {0, 0.35f, 0}, {0.45f, 0.45f, 0.45f},
       {0.90f, 0.15f, 0.15f, 1});
  Part(PrimitiveType::Cube, "Leaf", root->transform(), {0.05f, 0.62f, 0}, {0.12f, 0.04f, 0.22f},
       {0.20f, 0.70f, 0.20f, 1}, {0, 30, 20});
  FootprintTrigger(root, o.kind, roadWidth, 0.8f);
  return root;
}

GameObject* MakeBad(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  Part(PrimitiveType::Cylinder, "Stem", root->transform(), {0, 0.15f, 0}, {0.2f, 0.15f, 0.2f},
       {0.90f, 0.88f, 0.80f, 1});
  Part(PrimitiveType::Sphere, "Cap", root->transform(), {0, 0.4f, 0}, {0.6f, 0.35f, 0.6f},
       {0.45f, 0.10f, 0.55f, 1});
  // Both spots lie at negative z, on the side of the cap that the player sees while approaching.
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {-0.12f, 0.5f, -0.2f}, {0.1f, 0.1f, 0.1f},
       kWhite);
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {0.14f, 0.53f, -0.15f},
       {0.08f, 0.08f, 0.08f}, kWhite);
  FootprintTrigger(root, o.kind, roadWidth, 0.8f);
  return root;
}

GameObject* MakeEnemy(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  // The figure must be built before "Sense", because the model has to be child 0 and the sense
  // trigger child 1. The returned animator is kept for the Enemy component below.
  eng::Animator* anim = parts::BuildEnemyFigure("Level", root->transform());
  FootprintTrigger(root, o.kind, roadWidth, 1.6f);
  // Child 1 "Sense": the untagged trigger ahead that starts the charge.
  GameObject* sense = Empty("Sense", root->transform());
  // The centre is half the range towards -Z, so the box runs from 8 m before the enemy up to the
  // enemy itself, across the whole road. It is on its own untagged child, apart from the root's
  // trigger, which carries the tag "Enemy" and covers just the body's footprint.
  AddTrigger(sense, {0.0f, 0.8f, -kEnemySenseRange * 0.5f}, {roadWidth, 1.6f, kEnemySenseRange});
  sense->AddComponent<Gorgostomp::Enemy>()->_anim = anim;
  return root;
}

GameObject* MakeTrap(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  parts::BuildTrapJaws("Level", root->transform(), kHarmRed, kHarmRedLight);
  FootprintTrigger(root, o.kind, roadWidth, 0.6f);
  return root;
}

GameObject* MakeSpike(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  Part(PrimitiveType::Cube, "Base", root->transform(), {0, 0.03f, 0}, {1.8f, 0.06f, 0.8f},
       {0.45f, 0.06f, 0.05f, 1});
  // Ten tips, 0.36 m apart both ways: x runs from -0.72 to 0.72 and z is -0.18 or 0.18, inside the
  // 1.8 by 0.8 base. The lower part of each cube is sunk in the base and the ground, and the tip
  // ends about 0.33 m up, under the top of the trigger.
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) {
      // A cube on its corner shows as a spike tip.
      Part(PrimitiveType::Cube, "Spike", root->transform(),
           {-0.72f + 0.36f * static_cast<float>(col), 0.12f,
            -0.18f + 0.36f * static_cast<float>(row)},
           {0.25f, 0.25f, 0.25f}, kHarmRed, {45, 0, 35.26f});
    }
  }
  FootprintTrigger(root, o.kind, roadWidth, 0.5f);
  return root;
}

GameObject* MakeBoost(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  Part(PrimitiveType::Cube, "Pad", root->transform(), {0, 0.02f, 0}, {1.6f, 0.04f, 2.0f},
       kBoostBlue);
  // Two arrowheads, one behind the other, pointing along +Z. Each bar is 0.72 long and turned by
  // 45 degrees, so it reaches about 0.25 m to either side of its centre; with centres at x = -0.25
  // and 0.25 the front ends of a pair meet in the middle.
  for (int k = 0; k < 2; ++k) {
    const float z = -0.6f + 0.7f * static_cast<float>(k);
    Part(PrimitiveType::Cube, "ArrowL", root->transform(), {-0.25f, 0.05f, z + 0.25f},
         {0.14f, 0.03f, 0.72f}, kBoostArrow, {0, 45, 0});
    Part(PrimitiveType::Cube, "ArrowR", root->transform(), {0.25f, 0.05f, z + 0.25f},
         {0.14f, 0.03f, 0.72f}, kBoostArrow, {0, -45, 0});
  }
  FootprintTrigger(root, o.kind, roadWidth, 0.6f);
  return root;
}

GameObject* MakeRamp(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  // A wedge: a slab tilted 15 degrees up towards +Z, its front edge on the ground.
  constexpr float kLength = 3.0f;
  // Half the slab's length times the sine of the tilt is how far its ends lie below and above its
  // centre: 1.5 * sin(15 degrees) is about 0.39 m. Lifting the centre by this puts the front edge
  // at 0 and the rear edge at about 0.78.
  const float rise = kLength * 0.5f * std::sin(15.0f * 0.01745329f);
  Part(PrimitiveType::Cube, "Slope", root->transform(), {0, rise, 0}, {2.4f, 0.12f, kLength + 0.1f},
       {1.0f, 0.60f, 0.10f, 1}, {-15, 0, 0});
  // Twice the rise in height and centred on it, so it closes the high end from the ground to the
  // slab.
  Part(PrimitiveType::Cube, "Back", root->transform(), {0, rise, kLength * 0.5f - 0.05f},
       {2.4f, rise * 2.0f, 0.1f}, {0.85f, 0.45f, 0.05f, 1});
  Part(PrimitiveType::Cube, "Stripe", root->transform(), {0, rise + 0.07f, -0.4f},
       {2.0f, 0.02f, 0.25f}, kWhite, {-15, 0, 0});
  FootprintTrigger(root, o.kind, roadWidth, 1.0f);
  return root;
}

GameObject* MakeKillerWall(const LevelObject& o, float roadWidth, Transform* parent) {
  const Footprint f = FootprintOf(o.kind, roadWidth);
  const Vector3 size{f.halfWidth * 2.0f, 2.5f, f.halfLength * 2.0f};
  // The wall's own mesh is on the root (hidden when it is shot down).
  GameObject* root = eng::CreatePrimitive(PrimitiveType::Cube, o.name, parent);
  root->tag = std::string(TagOf(o.kind));
  // Unlike roots made by Root, this one has its origin at the middle of the wall, 1.25 m up,
  // because a cube is centred on its origin.
  root->transform()->SetLocalPosition({0, size.y * 0.5f, 0});
  root->transform()->SetLocalScale(size);
  root->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(KillerWallPaint());
  // A unit box is enough: the root's scale stretches it to the exact size of the wall.
  // FootprintTrigger would apply the footprint twice here.
  AddTrigger(root, Vector3::zero(), Vector3::one());
  root->AddComponent<Gorgostomp::WallSolo>();
  // Child 0, the broken form: rubble on the ground, in metres (the scale is undone).
  GameObject* broken = Empty("Broken", root->transform());
  // The inverse scale cancels the root's, so the rubble below is measured in metres. Both halves
  // of the footprint must be above 0, or this divides by zero.
  broken->transform()->SetLocalScale({1.0f / size.x, 1.0f / size.y, 1.0f / size.z});
  // Six stones from x = -1.2 to 1.3. "Broken" shares the wall's origin at its middle, so the
  // ground is at -1.25 and a stone 0.3 high is centred at -1.1. The sine and the 37 degree steps
  // make the row look scattered, yet the same each time.
  for (int i = 0; i < 6; ++i) {
    const float fi = static_cast<float>(i);
    Part(PrimitiveType::Cube, "Rubble", broken->transform(),
         {-1.2f + 0.5f * fi, -size.y * 0.5f + 0.15f, 0.3f * std::sin(fi * 2.1f)},
         {0.35f, 0.3f, 0.3f}, i % 2 == 0 ? kBrickA : kBrickB, {0, fi * 37.0f, 0});
  }
  broken->SetActive(false);
  return root;
}

GameObject* MakeGem(const LevelObject& o, float roadWidth, Transform* parent) {
  (void)roadWidth;
  // The gem's own mesh is on the root (hidden when collected): a cube on its corner.
  GameObject* root = eng::CreatePrimitive(PrimitiveType::Cube, o.name, parent);
  root->tag = std::string(TagOf(o.kind));
  // Here too the origin is the centre of the mesh, at a fixed 0.8 m above the ground.
  root->transform()->SetLocalPosition({0, 0.8f, 0});
  root->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
  root->transform()->SetLocalEulerAngles({45, 0, 45});
  Paint(root, {0.2f, 0.95f, 1.0f, 1});
  // The box is scaled and turned with the root: 1.5 times 0.4 makes it 0.6 m a side, somewhat
  // larger than the 0.4 m gem. Neither the footprint nor the road width plays a part.
  AddTrigger(root, Vector3::zero(), {1.5f, 1.5f, 1.5f});
  root->AddComponent<Gorgostomp::Gem>();
  // A slow cyan breath on the gem's own material; it ends with the gem, soon after it is taken.
  gs::fx::AddGlow(root, "2357");
  return root;
}

GameObject* MakeEgg(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  root->AddComponent<eng::AudioSource>();
  Part(PrimitiveType::Sphere, "Shell", root->transform(), {0, 0.4f, 0}, {0.55f, 0.75f, 0.55f},
       {0.98f, 0.94f, 0.82f, 1});
  const Color spot{0.70f, 0.52f, 0.30f, 1};
  // The centres of the three spots lie just under the surface of the shell, so each shows as a
  // small bump. A change to the shell's size means moving them too.
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {0.18f, 0.5f, -0.18f},
       {0.12f, 0.12f, 0.12f}, spot);
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {-0.2f, 0.3f, -0.15f}, {0.1f, 0.1f, 0.1f},
       spot);
  Part(PrimitiveType::Sphere, "Spot", root->transform(), {0.0f, 0.62f, 0.2f}, {0.1f, 0.1f, 0.1f},
       spot);
  FootprintTrigger(root, o.kind, roadWidth, 0.9f);
  root->AddComponent<Gorgostomp::Rotator>();
  root->AddComponent<Gorgostomp::Egg>();
  return root;
}

GameObject* MakeKey(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  root->AddComponent<eng::AudioSource>();
  KeyShape(root->transform(), {0, 1.0f, 0}, 1.0f);
  const Footprint f = FootprintOf(o.kind, roadWidth);
  // The box hangs round the raised key, from 0.3 to 1.5 m. FootprintTrigger isn't used because its
  // box starts at the ground.
  AddTrigger(root, {0, 0.9f, 0}, {f.halfWidth * 2.0f, 1.2f, f.halfLength * 2.0f});
  root->AddComponent<Gorgostomp::CollectableKey>();
  return root;
}

GameObject* MakeProp(const LevelObject& o, float roadWidth, Transform* parent) {
  (void)roadWidth;
  GameObject* root = eng::CreatePrimitive(PrimitiveType::Cube, o.name, parent);
  root->tag = std::string(TagOf(o.kind));
  // Half of the 0.9 m edge, so that the crate rests on the ground.
  root->transform()->SetLocalPosition({0, 0.45f, 0});
  root->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
  Paint(root, {0.60f, 0.42f, 0.22f, 1});
  AddTrigger(root, Vector3::zero(), Vector3::one());
  // A kinematic body isn't moved by forces or gravity, so the crate stays in place until the body
  // is made dynamic.
  AddKinematicBody(root);
  root->AddComponent<Gorgostomp::Detector>();
  return root;
}

GameObject* MakeEndIt(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  // As many stripes of at least 0.75 m as fit, widened to fill the road. A 5 m road gives 6
  // stripes of about 0.83 m. The minimum of one avoids a division by zero on a road narrower than
  // 0.75 m.
  const int stripes = std::max(1, static_cast<int>(roadWidth / 0.75f));
  const float w = roadWidth / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i) {
    Part(PrimitiveType::Cube, "Stripe", root->transform(),
         {-roadWidth * 0.5f + w * (static_cast<float>(i) + 0.5f), 0.015f, 0},
         {w - 0.02f, 0.03f, 0.5f}, i % 2 == 0 ? Color{1.0f, 0.85f, 0.1f, 1} : kBlack);
  }
  FootprintTrigger(root, o.kind, roadWidth, 2.0f);
  return root;
}

GameObject* MakeEndWall(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  constexpr float kHeight = 3.0f;
  const float depth = FootprintOf(o.kind, roadWidth).halfLength * 2.0f;
  // 2 cm before the front of the bricks, on the player's side. The plates are 2 cm thick and
  // centred 1 cm behind this point, so their backs just touch the bricks.
  const float faceZ = -depth * 0.5f - 0.02f;
  // The digit counts anywhere in the name, so the name of a wall decides which children it gets.
  // Renaming one can change its layout.
  const bool keyWall = o.name.find('9') != std::string::npos;
  // The wall's number, as the name ends ("Wall 7" -> "7").
  const size_t space = o.name.find_last_of(' ');
  // For "Wall 7" the last space is at 4 and the text from 5 on is "7". A name without a space
  // gives an empty label.
  const std::string number = space == std::string::npos ? "" : o.name.substr(space + 1);
  if (keyWall) {
    // Child 0: the form shown when breaking the wall gives a key; child 1: the plain form.
    GameObject* keyForm = Empty("KeyForm", root->transform(), {0, 2.0f, faceZ});
    Part(PrimitiveType::Cube, "Plate", keyForm->transform(), {0, 0, 0.01f}, {1.0f, 1.0f, 0.02f},
         kWhite);
    KeyShape(keyForm->transform(), {0, 0, -0.05f}, 0.9f);
    GameObject* plain = Empty("PlainForm", root->transform(), {0, 2.0f, faceZ});
    Part(PrimitiveType::Cube, "Plate", plain->transform(), {0, 0, 0.01f}, {1.0f, 1.0f, 0.02f},
         kWhite);
    Label(plain->transform(), number, {0, 0, -0.03f}, 0.6f, kBlack);
    // Only the plain form is switched off, so the wall starts out showing the key.
    plain->SetActive(false);
  } else {
    GameObject* face = Empty("Face", root->transform(), {0, 2.0f, faceZ});
    Part(PrimitiveType::Cube, "Plate", face->transform(), {0, 0, 0.01f}, {0.8f, 0.8f, 0.02f},
         kWhite);
    Label(face->transform(), number, {0, 0, -0.03f}, 0.55f, kBlack);
  }
  // The bricks that fly apart: three rows of three across the road.
  constexpr int kCols = 3;
  constexpr int kRows = 3;
  // Columns share the road's width and rows the wall's height. On a 6 m road a brick cell is 2 m
  // by 1 m, with centres at x = -2, 0 and 2; the 0.04 taken off below leaves thin joints.
  const float bw = roadWidth / kCols;
  const float bh = kHeight / kRows;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      Part(PrimitiveType::Cube, "Brick", root->transform(),
           {-roadWidth * 0.5f + bw * (static_cast<float>(c) + 0.5f),
            bh * (static_cast<float>(r) + 0.5f), 0},
           {bw - 0.04f, bh - 0.04f, depth}, (r + c) % 2 == 0 ? kBrickA : kBrickB);
    }
  }
  FootprintTrigger(root, o.kind, roadWidth, kHeight);
  root->AddComponent<Gorgostomp::Wall>();
  return root;
}

GameObject* MakeFinish(const LevelObject& o, float roadWidth, Transform* parent) {
  GameObject* root = Root(o, parent);
  // The source is on the root but switched off, so it has to be enabled before it can play.
  root->AddComponent<eng::AudioSource>()->SetEnabled(false);
  GameObject* line = Empty("Line", root->transform());
  // Rounded to the nearest count, so the squares stay close to 0.5 m and still fill the road
  // exactly: 5 m gives 10 columns of 0.5 m, 5.3 m gives 11 of about 0.48 m. At least two columns
  // keep both colours in each row.
  const int cols = std::max(2, static_cast<int>(std::lround(roadWidth / 0.5f)));
  const float cw = roadWidth / static_cast<float>(cols);
  for (int row = 0; row < 2; ++row) {
    for (int c = 0; c < cols; ++c) {
      Part(PrimitiveType::Cube, "Check", line->transform(),
           {-roadWidth * 0.5f + cw * (static_cast<float>(c) + 0.5f), 0.01f,
            -0.25f + 0.5f * static_cast<float>(row)},
           {cw, 0.02f, 0.5f}, (row + c) % 2 == 0 ? kWhite : kBlack);
    }
  }
  constexpr float kPostHeight = 3.5f;
  // The posts stand just off the road: each is 0.15 m thick and centred 0.15 m beyond the edge.
  // The banner reaches 0.25 m past the edge on each side and so covers both post tops.
  const float postX = roadWidth * 0.5f + 0.15f;
  // The arch (posts, banner, its words) sinks away once the player is through (Collsion).
  GameObject* arch = Empty(Gorgostomp::kFinishArchName, root->transform());
  Part(PrimitiveType::Cylinder, "PostL", arch->transform(), {-postX, kPostHeight * 0.5f, 0},
       {0.15f, kPostHeight * 0.5f, 0.15f}, kPost);
  Part(PrimitiveType::Cylinder, "PostR", arch->transform(), {postX, kPostHeight * 0.5f, 0},
       {0.15f, kPostHeight * 0.5f, 0.15f}, kPost);
  Part(PrimitiveType::Cube, "Banner", arch->transform(), {0, kPostHeight, 0},
       {roadWidth + 0.5f, 0.7f, 0.1f}, {0.95f, 0.15f, 0.12f, 1});
  OutlinedLabel(arch->transform(), "FINISH", {0, kPostHeight, -0.08f}, 0.55f, kWhite);
  FootprintTrigger(root, o.kind, roadWidth, 3.0f);
  return root;
}

// Entry point that picks the factory by kind. A new kind needs a case here and, if it is
// recognised by tag, one in TagOf as well.
GameObject* MakeLevelObject(const LevelObject& o, float roadWidth, Transform* parent) {
  switch (o.kind) {
    case ObjectKind::GateGood:
    case ObjectKind::GateBad:
      return MakeGate(o, roadWidth, parent);
    case ObjectKind::GunGate:
      return MakeGunGate(o, roadWidth, parent);
    case ObjectKind::Food:
      return MakeFood(o, roadWidth, parent);
    case ObjectKind::Bad:
      return MakeBad(o, roadWidth, parent);
    case ObjectKind::Enemy:
      return MakeEnemy(o, roadWidth, parent);
    case ObjectKind::Trap:
      return MakeTrap(o, roadWidth, parent);
    case ObjectKind::Spike:
      return MakeSpike(o, roadWidth, parent);
    case ObjectKind::Boost:
      return MakeBoost(o, roadWidth, parent);
    case ObjectKind::Ramp:
      return MakeRamp(o, roadWidth, parent);
    case ObjectKind::KillerWall:
      return MakeKillerWall(o, roadWidth, parent);
    case ObjectKind::Gem:
      return MakeGem(o, roadWidth, parent);
    case ObjectKind::Egg:
      return MakeEgg(o, roadWidth, parent);
    case ObjectKind::Key:
      return MakeKey(o, roadWidth, parent);
    case ObjectKind::Prop:
      return MakeProp(o, roadWidth, parent);
    case ObjectKind::EndIt:
      return MakeEndIt(o, roadWidth, parent);
    case ObjectKind::EndWall:
      return MakeEndWall(o, roadWidth, parent);
    case ObjectKind::Finish:
      return MakeFinish(o, roadWidth, parent);
  }
  // A kind without a case still yields an object with its name and tag, not null, but without
  // visuals, trigger or behaviour.
  return Root(o, parent);
}

GameObject* MakeGround(Transform* parent, Vector3 center, float sizeX, float sizeZ) {
  // The plane primitive is 10 x 10 m.
  return Part(PrimitiveType::Plane, "Ground", parent, center, {sizeX / 10.0f, 1.0f, sizeZ / 10.0f},
              {0.36f, 0.62f, 0.30f, 1});
}

}  // namespace gs::content
