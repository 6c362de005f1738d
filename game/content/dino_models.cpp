// The dinosaur models: skins and boss from primitives.
#include "game/content/dino_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "game/content/runner_scene.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::PrimitiveType;
using eng::Transform;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;

// ---------------------------------------------------------------------------------------------
// Dinosaurs from primitives. A model faces +Z with its feet on y = 0.

enum class Accent { BackPlates, Horns, Crest, Sail, SideSpikes, GlowSpikes };

struct DinoStyle {
  std::string name;
  Color body, belly, accent;
  bool fourLegs = false;
  float bodyLength = 1.0f;  // body stretch along z
  float bodyHeight = 1.0f;  // body stretch along y
  float headSize = 1.0f;
  float neck = 0.0f;  // extra head height
  float tail = 1.0f;  // tail length factor
  Accent accent1 = Accent::BackPlates;
  bool glow = false;  // the accent material glows
};

struct DinoColours {
  MaterialPtr body, belly, accent, eye;
};

// The shape of one primitive of a model.
struct Part {
  PrimitiveType type = PrimitiveType::Sphere;
  const char* name = "";
  Vector3 position;
  Vector3 euler;
  Vector3 scale = Vector3::one();
  int colour = 0;  // 0 body, 1 belly, 2 accent, 3 eye
};

constexpr int kEvolutionStages = 4;
constexpr int kMaxPartsPerModel = 12;
// Where a model's "Body" rests: the landing spot of the ramp jump.
constexpr Vector3 kBodyRest{0.0f, 0.3f, 0.0f};
// The boss's figure: about 4.5 m tall, 3.5 m from its feet to its tail tip and to its chest.
constexpr float kBossScale = 2.6f;
// Overall size of each evolution stage.
constexpr std::array<float, kEvolutionStages> kStageScale = {1.0f, 1.22f, 1.45f, 1.7f};

std::vector<Part> DinoParts(const DinoStyle& s, int stage) {
  const float grow = static_cast<float>(stage) / static_cast<float>(kEvolutionStages - 1);
  const float head = s.headSize * (1.0f + 0.12f * grow);
  const float tail = s.tail * (1.0f + 0.15f * grow);
  const float legThick = 1.0f + 0.3f * grow;
  std::vector<Part> parts;

  const float legHeight = s.fourLegs ? 0.55f : 0.7f;
  const float bodyY = legHeight + 0.2f * s.bodyHeight;
  const float halfLength = 0.6f * s.bodyLength;
  // Legs (capsules are 2 high along y), reaching from the ground into the body.
  const float legHalf = 0.5f * (legHeight + 0.3f);
  if (s.fourLegs) {
    for (float x : {-0.34f, 0.34f}) {
      for (float z : {-0.5f * halfLength, 0.5f * halfLength}) {
        parts.push_back({PrimitiveType::Capsule,
                         "Leg",
                         {x, legHalf, z},
                         {},
                         {0.26f * legThick, legHalf, 0.26f * legThick},
                         1});
      }
    }
  } else {
    for (float x : {-0.26f, 0.26f}) {
      parts.push_back({PrimitiveType::Capsule,
                       "Leg",
                       {x, legHalf, -0.1f},
                       {},
                       {0.3f * legThick, legHalf, 0.3f * legThick},
                       0});
    }
  }
  // Body, with the lighter belly drawn by a flattened sphere beneath it.
  const Vector3 body = {0.0f, bodyY, 0.0f};
  parts.push_back({PrimitiveType::Sphere,
                   "Body",
                   body,
                   {s.fourLegs ? 0.0f : -12.0f, 0.0f, 0.0f},
                   {0.9f, 0.8f * s.bodyHeight, 2.0f * halfLength},
                   0});
  // Head at the front, overlapping the body; bipeds carry it higher.
  const float headY = bodyY + (s.fourLegs ? 0.1f : 0.45f * s.bodyHeight) + s.neck;
  const float headZ = s.fourLegs ? halfLength + 0.1f * head : 0.85f * halfLength + 0.2f * head;
  parts.push_back({PrimitiveType::Sphere,
                   "Head",
                   {0.0f, headY, headZ},
                   {},
                   {0.55f * head, 0.5f * head, 0.75f * head},
                   0});
  // Bipeds get a lighter lower jaw (quadrupeds show the light colour on their legs).
  if (!s.fourLegs) {
    parts.push_back({PrimitiveType::Sphere,
                     "Jaw",
                     {0.0f, headY - 0.15f * head, headZ + 0.15f * head},
                     {10.0f, 0.0f, 0.0f},
                     {0.45f * head, 0.25f * head, 0.7f * head},
                     1});
  }
  // Eyes.
  for (float x : {-0.2f, 0.2f}) {
    parts.push_back({PrimitiveType::Sphere,
                     "Eye",
                     {x * head, headY + 0.12f * head, headZ + 0.2f * head},
                     {},
                     {0.13f, 0.13f, 0.13f},
                     3});
  }
  // Tail: a capsule tilted back and down.
  const float tailLength = 0.8f * tail;
  parts.push_back({PrimitiveType::Capsule,
                   "Tail",
                   {0.0f, bodyY - 0.2f, -halfLength - 0.55f * tailLength},
                   {68.0f, 0.0f, 0.0f},
                   {0.32f, tailLength, 0.32f},
                   0});

  // Accents: more of them, and bigger, with every stage, within the part budget.
  const int budget = kMaxPartsPerModel - static_cast<int>(parts.size());
  const int count = std::min(budget, 1 + stage);
  const float size = 1.0f + 0.3f * grow;
  // The top of the body (an ellipsoid) at a point along the spine.
  auto backAt = [&](float z) {
    const float u = z / halfLength;
    return bodyY + 0.4f * s.bodyHeight * std::sqrt(std::max(0.0f, 1.0f - u * u));
  };
  for (int i = 0; i < count; ++i) {
    const float t = count == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(count - 1);
    const float z = halfLength * (0.55f - 1.1f * t);  // front to back along the spine
    const float backY = backAt(z);
    switch (s.accent1) {
      case Accent::BackPlates:
      case Accent::GlowSpikes:
        parts.push_back({PrimitiveType::Cube,
                         "Spike",
                         {0.0f, backY + 0.05f * size, z},
                         {45.0f, 0.0f, 0.0f},
                         {0.08f, 0.28f * size, 0.28f * size},
                         2});
        break;
      case Accent::Sail: {
        const float height = 0.7f * size * (1.0f - 0.4f * std::abs(t - 0.5f));
        parts.push_back({PrimitiveType::Cube,
                         "Sail",
                         {0.0f, backY + 0.5f * height - 0.12f, z},
                         {},
                         {0.06f, height, 0.36f},
                         2});
        break;
      }
      case Accent::SideSpikes: {
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        parts.push_back({PrimitiveType::Capsule,
                         "Spike",
                         {0.45f * side, bodyY + 0.2f, z},
                         {0.0f, 0.0f, -60.0f * side},
                         {0.1f, 0.22f * size, 0.1f},
                         2});
        break;
      }
      case Accent::Horns: {
        // Horns on the head first, then a frill behind it.
        if (i < 3) {
          const float x = (i == 0) ? 0.0f : (i == 1 ? -0.18f : 0.18f);
          parts.push_back({PrimitiveType::Capsule,
                           "Horn",
                           {x * head, headY + 0.22f * head, headZ + (i == 0 ? 0.3f : 0.05f) * head},
                           {40.0f, 0.0f, -x * 60.0f},
                           {0.08f * size, 0.2f * size, 0.08f * size},
                           2});
        } else {
          parts.push_back({PrimitiveType::Cylinder,
                           "Frill",
                           {0.0f, headY + 0.1f, headZ - 0.35f * head},
                           {80.0f, 0.0f, 0.0f},
                           {0.9f * head * size, 0.04f, 0.7f * head * size},
                           2});
        }
        break;
      }
      case Accent::Crest:
        parts.push_back({PrimitiveType::Sphere,
                         "Crest",
                         {0.0f, headY + 0.2f * head + 0.04f * i, headZ - 0.12f * i},
                         {-20.0f, 0.0f, 0.0f},
                         {0.08f, 0.25f * size, 0.4f * size},
                         2});
        break;
    }
  }
  return parts;
}

const std::vector<DinoStyle>& SkinStyles() {
  static const std::vector<DinoStyle> styles = {
      // 1001: the green tyrant, a biped with back plates.
      {"Rex", Color::FromBytes(86, 170, 70), Color::FromBytes(226, 222, 150),
       Color::FromBytes(40, 96, 44), false, 1.0f, 1.0f, 1.25f, 0.0f, 1.0f, Accent::BackPlates},
      // 1002: the orange plated quadruped.
      {"Stego", Color::FromBytes(230, 140, 50), Color::FromBytes(250, 214, 150),
       Color::FromBytes(170, 50, 40), true, 1.2f, 1.1f, 0.8f, 0.0f, 1.1f, Accent::BackPlates},
      // 1003: the blue three-horn.
      {"Trike", Color::FromBytes(70, 120, 210), Color::FromBytes(190, 215, 245),
       Color::FromBytes(245, 240, 220), true, 1.1f, 1.0f, 1.2f, 0.0f, 0.8f, Accent::Horns},
      // 1004: the purple runner with a head crest and a long tail.
      {"Raptor", Color::FromBytes(140, 80, 190), Color::FromBytes(220, 190, 240),
       Color::FromBytes(250, 200, 60), false, 0.85f, 0.8f, 0.95f, 0.1f, 1.5f, Accent::Crest},
      // 1005: the low armoured one with side spikes.
      {"Ankylo", Color::FromBytes(140, 110, 80), Color::FromBytes(200, 180, 150),
       Color::FromBytes(70, 60, 50), true, 1.3f, 0.75f, 0.9f, -0.1f, 1.0f, Accent::SideSpikes},
      // 1006: the red sail-back.
      {"Spino", Color::FromBytes(200, 60, 55), Color::FromBytes(240, 180, 150),
       Color::FromBytes(250, 150, 40), false, 1.15f, 0.95f, 1.1f, 0.05f, 1.2f, Accent::Sail},
      // 1007: the black lava beast with glowing spikes.
      {"Lava", Color::FromBytes(45, 40, 50), Color::FromBytes(110, 60, 50),
       Color::FromBytes(255, 110, 20), false, 1.05f, 1.05f, 1.2f, 0.0f, 1.1f, Accent::GlowSpikes,
       true},
  };
  return styles;
}

DinoColours MakeColours(const DinoStyle& s) {
  DinoColours c;
  c.body = Material::Create(s.name + "_Body", s.body);
  c.belly = Material::Create(s.name + "_Belly", s.belly);
  c.accent = Material::Create(s.name + "_Accent", s.accent);
  if (s.glow) {
    c.accent->EnableKeyword("_EMISSION");
    c.accent->emissionColor = s.accent;
  }
  c.eye = Material::Create(s.name + "_Eye", Color::FromBytes(20, 20, 24));
  return c;
}

// One model: an object (with an Animator) whose first child "Body" holds every primitive. The
// body rests at kBodyRest and its parts sit kBodyRest lower inside it, so the feet stay on the
// model's y = 0 and a ramp jump, which lands the first child on kBodyRest, leaves the model
// where it was.
GameObject* BuildDinoModel(const std::string& name, const DinoStyle& style,
                           const DinoColours& colours, int stage, Transform* parent,
                           bool withAnimator = true) {
  GameObject* model = GameObject::Create(name, parent);
  if (withAnimator) model->AddComponent<eng::Animator>();
  GameObject* body = GameObject::Create("Body", model->transform());
  body->transform()->SetLocalPosition(kBodyRest);
  for (const Part& part : DinoParts(style, stage)) {
    GameObject* go = eng::CreatePrimitive(part.type, part.name, body->transform());
    go->transform()->SetLocalPosition(part.position - kBodyRest);
    go->transform()->SetLocalEulerAngles(part.euler);
    go->transform()->SetLocalScale(part.scale);
    const MaterialPtr& m = part.colour == 0   ? colours.body
                           : part.colour == 1 ? colours.belly
                           : part.colour == 2 ? colours.accent
                                              : colours.eye;
    go->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(m);
  }
  return model;
}

const DinoStyle& BossStyle() {
  static const DinoStyle style{"Boss",
                               Color::FromBytes(110, 40, 45),
                               Color::FromBytes(210, 150, 120),
                               Color::FromBytes(240, 230, 210),
                               false,
                               1.2f,
                               1.1f,
                               1.35f,
                               0.1f,
                               0.35f,  // a stub tail: the boss stands 4 m short of the end walls
                               Accent::Horns};
  return style;
}

// The materials of skin i (kSkinCount entries), made on first use.
const DinoColours& SkinColours(int index) {
  static std::vector<DinoColours> colours;
  if (colours.empty()) {
    for (const DinoStyle& s : SkinStyles()) colours.push_back(MakeColours(s));
  }
  return colours[static_cast<size_t>(index)];
}

}  // namespace

std::vector<GameObject*> BuildSkinModels(int index, Transform* parent) {
  const DinoStyle& style = SkinStyles()[static_cast<size_t>(index)];
  const DinoColours& colours = SkinColours(index);
  std::vector<GameObject*> models;
  for (int stage = 0; stage < kEvolutionStages; ++stage) {
    GameObject* model =
        BuildDinoModel("Evolve" + std::to_string(stage + 1), style, colours, stage, parent);
    model->transform()->SetLocalScale(Vector3::one() * kStageScale[static_cast<size_t>(stage)]);
    model->SetActive(stage == 0);
    models.push_back(model);
  }
  return models;
}

GameObject* BuildBossModel(Transform* parent) {
  static const DinoColours colours = MakeColours(BossStyle());
  GameObject* figure =
      BuildDinoModel("BossModel", BossStyle(), colours, kEvolutionStages - 1, parent, false);
  figure->transform()->SetLocalScale(Vector3::one() * kBossScale);
  return figure;
}

}  // namespace gs::content
