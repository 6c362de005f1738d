// The dino-defence scene "Dino_defense".
#include "game/content/defense_scene.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <string>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/scene_build.h"
#include "game/content/scene_look.h"
#include "game/content/ui_build.h"
#include "game/defense/defense_crowd.h"
#include "game/defense/defense_names.h"
#include "game/defense/difficulty.h"
#include "game/defense/enemy_mover_defense.h"
#include "game/defense/enemy_spawner.h"
#include "game/defense/game_manager_def.h"
#include "game/defense/gate_script.h"
#include "game/defense/level_template.h"
#include "game/defense/player_controller_spawner.h"
#include "game/defense/player_mover_defense.h"
#include "game/defense/sound_manager_defense.h"
#include "game/defense/spawner_bars.h"
#include "game/defense/ui_manager_defence.h"
#include "game/runner/scene_helpers.h"
#include "game/services/notch_fix.h"

namespace gs::content {

namespace {

using dino_defense::LevelTemplate;
using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::Transform;
using eng::Vector2;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;
using ModelPtr = std::shared_ptr<const eng::ModelAsset>;

// Each side's colour marks its skin, its death burst and its primitive tower roof. The towers'
// DamageFX bursts use the opposite colour, so a hit on a tower shows the attacking side.
constexpr Color kPlayerColour = Color::FromBytes(90, 200, 70);
constexpr Color kEnemyColour = Color::FromBytes(200, 60, 150);

// ---------------------------------------------------------------------------------------------
// Models: the file, or null when it cannot be used (then a coloured shape stands in).

ModelPtr DefenceModel(const char* name) {
  // A missing file has already had its one warning from the resource loader.
  ModelPtr model = eng::LoadModel(std::string("models/defense/") + name);
  // LoadModel can return a model that is not null but is flagged standIn. Turning that case into
  // null as well lets DinoBody, Gate and Tower choose between file and primitives with one pointer
  // test.
  return model && !model->standIn ? model : nullptr;
}

// Position and scale are local to the parent, so shapes under a scaled parent shrink or grow with
// it. The material is shared, not copied: changing it later recolours each shape that uses it.
GameObject* Shape(eng::PrimitiveType type, const std::string& name, Transform* parent,
                  const MaterialPtr& material, Vector3 at, Vector3 scale) {
  GameObject* go = eng::CreatePrimitive(type, name, parent);
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalScale(scale);
  go->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
  return go;
}

// The visible body of a dinosaur: the model, or a body, head and eye of primitives.
GameObject* DinoBody(const ModelPtr& model, Transform* parent, const MaterialPtr& skin,
                     const MaterialPtr& eye, float size) {
  // The look hangs on a child of its own, so its scale does not reach the root or the DestroyFX
  // burst beside it. DinoTemplate hands this child to the mover as body.
  GameObject* body = GameObject::Create("Body", parent);
  // size matters only for the primitive body below. With a model, small and big dinosaurs get the
  // same 1.4 scale, so their difference in size has to come from the model files.
  if (model) {
    // The models are made to size (docs/models.md); seen from the camera's height they are
    // drawn a little larger so a stream of them reads at a glance.
    body->transform()->SetLocalScale(Vector3::one() * 1.4f);
    eng::InstantiateModel(*model, body->transform(), "Model");
    return body;
  }
  // The parts are laid out for size 1 and scaled together: the head centre at 0.85 ends up about
  // 0.72 high for a small dinosaur (0.85) and about 1.45 for a big one (1.7). Head and eye lie
  // toward +z and the tail toward -z, so an unturned body faces the enemy's end.
  body->transform()->SetLocalScale(Vector3::one() * size);
  Shape(eng::PrimitiveType::Sphere, "Torso", body->transform(), skin, {0.0f, 0.45f, 0.0f},
        {0.6f, 0.55f, 0.75f});
  Shape(eng::PrimitiveType::Sphere, "Head", body->transform(), skin, {0.0f, 0.85f, 0.32f},
        {0.42f, 0.4f, 0.45f});
  Shape(eng::PrimitiveType::Sphere, "Eye", body->transform(), eye, {0.0f, 0.93f, 0.52f},
        {0.26f, 0.12f, 0.1f});
  Shape(eng::PrimitiveType::Sphere, "Tail", body->transform(), skin, {0.0f, 0.35f, -0.45f},
        {0.25f, 0.25f, 0.5f});
  return body;
}

// The looks of one kind of dinosaur. skin and eye are used only when model is null, while burst
// colours the DestroyFX in both cases. The shared pointers keep model and materials alive for as
// long as a template's build function holds its copy.
struct DinoLook {
  ModelPtr model;
  MaterialPtr skin;
  MaterialPtr eye;
  Color burst;
};

// One dinosaur template: see the contract for its parts.
eng::Template DinoTemplate(const std::string& name, const DinoLook& look, int kind,
                           float laneEnd) {
  const bool enemy = kind == dino_defense::kEnemyDino;
  const bool big = kind == dino_defense::kBigDino;
  eng::Template tmpl{.name = name};
  // The build function runs after DinoTemplate has returned, so it captures everything by value; a
  // reference to look or name could dangle by then.
  tmpl.build = [look, enemy, big, kind, laneEnd, name]() -> GameObject* {
    GameObject* root = GameObject::Create(name);
    root->tag = enemy ? "enemyDino" : "playerDino";
    // Turns the enemy to face the player's end. BuildLevel gives the enemy spawner the same half
    // turn as minionRotation, so change the two together.
    if (enemy) root->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    GameObject* body = DinoBody(look.model, root->transform(), look.skin, look.eye, big ? 1.7f : 0.85f);
    eng::ParticleSystem* burst =
        Burst("DestroyFX", root->transform(), {0.0f, 0.5f, 0.0f}, look.burst, 14, 3.0f, 0.16f, 0.45f);
    // The burst waits on an inactive object with playOnAwake set, so that activating the object
    // starts it. That is why the mover gets the GameObject and not the particle system.
    burst->playOnAwake = true;
    burst->gameObject()->SetActive(false);
    // Both sides carry this mover and are told apart by its enemy flag. An enemy gets
    // EnemyMoverDefense in addition to it, not in its place.
    auto* mover = root->AddComponent<dino_defense::PlayerMoverDefense>();
    mover->enemy = enemy;
    mover->kind = kind;
    mover->body = body;
    mover->destroyParticle = burst->gameObject();
    mover->radius = big ? 0.6f : 0.35f;
    // The 2.5 of small and enemy dinosaurs is repeated in BuildLevel, where the pool sizes are
    // worked out from lane walking time. Change it there too, or the pools are sized for the wrong
    // speed.
    mover->baseSpeed = big ? 2.0f : 2.5f;
    // speed and health start as copies of their base values, so each base value has to be set
    // before the line that reads it.
    mover->speed = mover->baseSpeed;
    mover->baseHealth = big ? 8 : 1;
    mover->health = mover->baseHealth;
    // Ties the template to one level's lane length, which is why the templates are made anew in
    // spawnLevel and not once with the scene.
    mover->laneEnd = laneEnd;
    if (enemy) root->AddComponent<EnemyMoverDefense>();
    return root;
  };
  return tmpl;
}

// The three templates of the current level. They stay empty until spawnLevel fills them, which it
// does before BuildLevel copies them into the spawners and the crowd.
struct Dinos {
  eng::Template small, big, foe;
};

// ---------------------------------------------------------------------------------------------
// The meadow around the lane.

void Meadow(const LevelTemplate& level) {
  StartSceneLook({.start = 40.0f, .end = 140.0f}, Color::FromBytes(200, 232, 250),
                 GradientSky("DefenceSky", Color::FromBytes(80, 165, 245),
                             Color::FromBytes(215, 238, 255)));
  eng::RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.5f, 1.0f);
  BuildSun();
  GameObject* ground = eng::CreatePrimitive(eng::PrimitiveType::Plane, "Meadow");
  // The ground lies 0.02 below zero because the lane's top face is at y = 0; at equal height the
  // two surfaces would flicker through each other. It is centred on the middle of the lane.
  ground->transform()->SetPosition({0.0f, -0.02f, level.laneLength * 0.5f});
  ground->transform()->SetLocalScale({14.0f, 1.0f, 14.0f});
  ground->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(
      Material::Create("DefenceMeadow", Color::FromBytes(110, 196, 80)));

  // Props are placed relative to the level: x counts outward from the lane's half width and z is a
  // share of its length. With a half width of 4 and a length of 30, the first tree stands at x =
  // -7, z = 6. The smallest offset, 1.3, is still beyond the edge strips, which end 0.55 outside
  // the half width.
  struct Prop {
    const char* file;
    Vector3 at;
    float turn, scale;
  };
  const float l = level.laneLength;
  const float w = level.laneHalfWidth;
  const Prop props[] = {
      {"Tree_1", {-w - 3.0f, 0.0f, l * 0.2f}, 20.0f, 1.2f},
      {"Tree_2", {w + 3.2f, 0.0f, l * 0.45f}, 80.0f, 1.3f},
      {"Tree_3", {-w - 3.5f, 0.0f, l * 0.75f}, 140.0f, 1.1f},
      {"Tree_1", {w + 3.0f, 0.0f, l * 0.95f}, 200.0f, 1.2f},
      {"Boulder_1", {w + 2.0f, 0.0f, l * 0.15f}, 0.0f, 0.9f},
      {"Boulder_2", {-w - 2.0f, 0.0f, l * 0.55f}, 60.0f, 1.1f},
      {"Bush", {-w - 1.6f, 0.0f, l * 0.05f}, 0.0f, 1.0f},
      {"Bush", {w + 1.6f, 0.0f, l * 0.7f}, 90.0f, 1.0f},
      {"Flowers", {-w - 1.5f, 0.0f, l * 0.35f}, 30.0f, 1.0f},
      {"Flowers", {w + 1.4f, 0.0f, l * 0.3f}, 120.0f, 1.0f},
      {"Flowers", {-w - 1.3f, 0.0f, l * 0.88f}, 10.0f, 1.0f},
  };
  GameObject* scenery = GameObject::Create("Scenery");
  for (const Prop& p : props) {
    // The holder carries the prop's pose and scale, so the model below it keeps its own transform.
    // Several holders share a name because files repeat, so a name does not identify one prop.
    GameObject* holder = Pose(p.file, scenery->transform(), p.at, {0.0f, p.turn, 0.0f});
    holder->transform()->SetLocalScale(Vector3::one() * p.scale);
    eng::InstantiateModel(*eng::LoadModel(std::string("models/props/") + p.file),
                          holder->transform(), p.file);
  }
}

// ---------------------------------------------------------------------------------------------
// The level: lane, gates, look lines and the two spawners, under one root.

GameObject* TriggerBox(const std::string& name, const std::string& tag, Transform* parent,
                       Vector3 at, Vector3 size) {
  // at is local to the parent and size is the full extent of the box, not half of it. BuildLevel
  // relies on that when it halves a gate's size.x for the crowd.
  GameObject* go = GameObject::Create(name, parent);
  go->tag = tag;
  go->transform()->SetLocalPosition(at);
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return go;
}

GameObject* Gate(const dino_defense::GateSpec& spec, int index, Transform* parent,
                 const ModelPtr& model, const MaterialPtr& post, const MaterialPtr& glass) {
  GameObject* gate = TriggerBox("Gate_" + std::to_string(index), "Gate", parent,
                                {spec.x, 0.0f, spec.z}, {spec.width, 2.0f, 0.2f});
  // The gate's origin stays on the ground so that its model and label can be placed from there;
  // raising only the box centre by 1 makes the 2-unit-high trigger span y from 0 to 2.
  gate->GetComponent<eng::BoxCollider>()->center = {0.0f, 1.0f, 0.0f};
  if (model) {
    GameObject* holder = GameObject::Create("GateModel", gate->transform());
    // Stretches the model across its width only, taking 3 units as its unscaled width: a 4.5-wide
    // gate gives 1.5. The label hangs on the gate and not on this holder, so its digits are not
    // stretched.
    holder->transform()->SetLocalScale({spec.width / 3.0f, 1.0f, 1.0f});
    eng::InstantiateModel(*model, holder->transform(), "Model");
  } else {
    // The posts are centred on the ends of the trigger, so each reaches 0.125 past it. The top bar
    // adds 0.25 to the width to cover both: for a 3-wide gate it runs from -1.625 to 1.625.
    const float half = spec.width * 0.5f;
    Shape(eng::PrimitiveType::Cube, "PostL", gate->transform(), post, {-half, 1.0f, 0.0f},
          {0.25f, 2.0f, 0.25f});
    Shape(eng::PrimitiveType::Cube, "PostR", gate->transform(), post, {half, 1.0f, 0.0f},
          {0.25f, 2.0f, 0.25f});
    Shape(eng::PrimitiveType::Cube, "Glass", gate->transform(), glass, {0.0f, 1.0f, 0.0f},
          {spec.width, 1.7f, 0.06f});
    Shape(eng::PrimitiveType::Cube, "Top", gate->transform(), post, {0.0f, 2.0f, 0.0f},
          {spec.width + 0.25f, 0.25f, 0.3f});
  }
  // The value sits on the model's light panel (or a sign over the fallback's top bar), facing
  // the camera at the player's end.
  GameObject* label = GameObject::Create("Label", gate->transform());
  auto* text = label->AddComponent<eng::TextMesh>();
  // Shows the value as the level gives it. The script below receives the same number as baseValue
  // and this text as textValue, while the pool estimate in BuildLevel passes the value through
  // GateValue with the level number.
  text->text = "x" + std::to_string(spec.value);
  if (model) {
    label->transform()->SetLocalPosition({0.0f, 2.35f, -0.13f});
    text->color = Color::FromBytes(30, 70, 160);
    text->characterSize = 0.085f;
    text->fontSize = 56;
  } else {
    Shape(eng::PrimitiveType::Cube, "Sign", gate->transform(), post, {0.0f, 2.5f, 0.0f},
          {1.0f, 0.6f, 0.1f});
    // The sign is 0.1 thick, so its front face is at z = -0.05; placing the text at -0.08 leaves a
    // gap of 0.03 on the camera's side and keeps the digits from sinking into it.
    label->transform()->SetLocalPosition({0.0f, 2.5f, -0.08f});
    text->color = Color::white();
    text->characterSize = 0.06f;
    text->fontSize = 70;
  }
  auto* script = gate->AddComponent<dino_defense::gateScript>();
  script->baseValue = spec.value;
  script->textValue = text;
  return gate;
}

// A tower: the model, or a round keep of primitives in the side's colour.
GameObject* Tower(const ModelPtr& model, Transform* parent, const MaterialPtr& stone,
                  const MaterialPtr& roof) {
  // The look is a child of the spawner, so the caller can shift it back from the point where
  // dinosaurs appear and hand it to the spawner as spawnObjectVisual without moving the spawner
  // itself.
  GameObject* visual = GameObject::Create("Visual", parent);
  if (model) {
    eng::InstantiateModel(*model, visual->transform(), "Model");
    return visual;
  }
  // The heights stack on the understanding that an unscaled cylinder is 2 units tall: the keep
  // fills y from 0 to 2.4 and the crown continues from 2.4 to 2.7. Changing the keep's height
  // means moving crown and dome as well.
  Shape(eng::PrimitiveType::Cylinder, "Keep", visual->transform(), stone, {0.0f, 1.2f, 0.0f},
        {2.2f, 1.2f, 2.2f});
  Shape(eng::PrimitiveType::Cylinder, "Crown", visual->transform(), roof, {0.0f, 2.55f, 0.0f},
        {2.6f, 0.15f, 2.6f});
  Shape(eng::PrimitiveType::Sphere, "Dome", visual->transform(), roof, {0.0f, 2.9f, 0.0f},
        {1.6f, 1.2f, 1.6f});
  return visual;
}

// What BuildLevel needs besides the level itself. The models and the HUD's charge image are set
// once with the scene, while dinos is overwritten each time a level is spawned.
struct LevelParts {
  Dinos dinos;
  ModelPtr gateModel, playerTower, enemyTower;
  eng::Ref<eng::Image> chargeFill;
};

// Builds everything that belongs to one level under a single root and returns it. Two descriptions
// of the field are kept in step here: trigger boxes with tags, and the crowd's plain numeric
// bands. Move a gate, line or base in one and the other must follow. gm.levelNo has to be set
// before the call, since the pool sizes depend on it.
GameObject* BuildLevel(dino_defense::GameManager_def& gm, const LevelTemplate& level,
                       const LevelParts& parts) {
  GameObject* root = GameObject::Create("Level_" + level.id);
  const float l = level.laneLength;
  const float w = level.laneHalfWidth;

  // The extra 4 units of length, centred on the lane, make the floor run from z = -2 to l + 2, so
  // it reaches under the towers set 1.2 beyond each end. Its top face lies at y = 0, the height
  // the other parts are measured from.
  Shape(eng::PrimitiveType::Cube, "Lane", root->transform(),
        Material::Create("DefenceLane", Color::FromBytes(236, 206, 140)), {0.0f, -0.05f, l * 0.5f},
        {w * 2.0f + 0.6f, 0.1f, l + 4.0f});
  const MaterialPtr edge = Material::Create("DefenceEdge", Color::FromBytes(250, 246, 232));
  // Each strip is centred 0.4 outside the half width and is 0.3 wide, so its inner side overlaps
  // the lane, which extends 0.3, by 0.05 and leaves no gap.
  for (float side : {-1.0f, 1.0f}) {
    Shape(eng::PrimitiveType::Cube, side < 0 ? "EdgeL" : "EdgeR", root->transform(), edge,
          {side * (w + 0.4f), 0.1f, l * 0.5f}, {0.3f, 0.25f, l + 4.0f});
  }
  // The middle line, in dashes.
  const MaterialPtr dash = Material::Create("DefenceDash", Color::FromBytes(255, 236, 190));
  // Dashes keep clear of both ends: a lane of length 20 gets nine, at z = 2, 4 and so on up to 18.
  // Their top is 0.015 above the lane so that they show.
  for (float z = 2.0f; z < l - 1.0f; z += 2.0f) {
    Shape(eng::PrimitiveType::Cube, "Dash", root->transform(), dash, {0.0f, 0.005f, z},
          {0.15f, 0.02f, 0.8f});
  }

  const MaterialPtr post = Material::Create("DefenceGatePost", Color::FromBytes(60, 90, 200));
  MaterialPtr glass = Glowing("DefenceGateGlass", Color(0.35f, 0.75f, 1.0f, 0.55f));
  for (size_t i = 0; i < level.gates.size(); ++i) {
    Gate(level.gates[i], static_cast<int>(i), root->transform(), parts.gateModel, post, glass);
  }

  // Filled in the order of level.lookLines, one entry for each line, because the crowd loop
  // further down picks the target by the same index.
  std::vector<eng::Ref<Transform>> lookTargets;
  for (size_t i = 0; i < level.lookLines.size(); ++i) {
    const dino_defense::LookLineSpec& spec = level.lookLines[i];
    GameObject* line = GameObject::Create("LookLine_" + std::to_string(i), root->transform());
    // The line's own object stays at the origin, so the target's coordinates from the level can be
    // used as they are.
    lookTargets.push_back(
        Pose("Target", line->transform(), {spec.targetX, 0.0f, spec.targetZ}, {})->transform());
    // The tag follows from enemySide, and the crowd later gets the flag itself, so both have to
    // change together. The box reaches 1 unit past the half width on each side, to catch dinosaurs
    // walking at the very edge.
    TriggerBox("Line", spec.enemySide ? "lookLine" : "lookLineEnemy", line->transform(),
               {0.0f, 0.5f, spec.z}, {w * 2.0f + 2.0f, 1.0f, 0.2f});
  }

  // The player's spawner at z = 0 and its base: the trigger across the whole lane, reaching
  // just past the spot the dinosaurs come out of.
  GameObject* playerGo = GameObject::Create("PlayerSpawner", root->transform());
  GameObject* pv = Tower(parts.playerTower, playerGo->transform(),
                         Material::Create("DefencePlayerStone", Color::FromBytes(230, 236, 250)),
                         Material::Create("DefencePlayerRoof", kPlayerColour));
  // Only the visual moves back behind the lane's start; the spawner itself stays at z = 0.
  pv->transform()->SetLocalPosition({0.0f, 0.0f, -1.2f});
  auto* player = playerGo->AddComponent<dino_defense::playerControllerSpawner>();
  player->minion = parts.dinos.small;
  player->Bigminion = parts.dinos.big;
  player->spawnObjectVisual = pv;
  player->damageParticle = Burst("DamageFX", playerGo->transform(), {0.0f, 2.0f, -1.2f},
                                 kEnemyColour, 24, 4.0f, 0.2f);
  GameObject* pBoom = Burst("DestroyFX", playerGo->transform(), {0.0f, 1.5f, -1.2f},
                            Color::FromBytes(255, 200, 80), 80, 7.0f, 0.35f, 1.0f)
                          ->gameObject();
  // Same arrangement as a dinosaur's DestroyFX: an inactive object that plays once it is
  // activated. DamageFX above stays active and is handed over as a particle system instead.
  pBoom->GetComponent<eng::ParticleSystem>()->playOnAwake = true;
  pBoom->SetActive(false);
  player->destroyParticle = pBoom;
  player->fillImg = parts.chargeFill;
  // Centred at z = -0.6 and 2 deep, the trigger spans z from -1.6 to 0.4. The crowd's
  // playerBaseEdge repeats that 0.4, so move both together.
  TriggerBox("PlayerBase", "playerSpawner", root->transform(), {0.0f, 0.5f, -0.6f},
             {w * 2.0f + 2.0f, 1.0f, 2.0f});

  // The enemy's spawner at the far end, likewise.
  GameObject* enemyGo = GameObject::Create("EnemySpawner", root->transform());
  enemyGo->transform()->SetLocalPosition({0.0f, 0.0f, l});
  GameObject* ev = Tower(parts.enemyTower, enemyGo->transform(),
                         Material::Create("DefenceEnemyStone", Color::FromBytes(250, 232, 225)),
                         Material::Create("DefenceEnemyRoof", kEnemyColour));
  ev->transform()->SetLocalPosition({0.0f, 0.0f, 1.2f});
  // Turns only the tower's look toward the player. Turning enemyGo instead would also flip the
  // children's +1.2 offsets, and the tower and its bursts would land inside the lane.
  ev->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});
  auto* foe = enemyGo->AddComponent<dino_defense::enemySpawner>();
  foe->minion = parts.dinos.foe;
  foe->minionRotation = eng::Quaternion::Euler(0.0f, 180.0f, 0.0f);
  foe->spawnObjectVisual = ev;
  foe->damageParticle = Burst("DamageFX", enemyGo->transform(), {0.0f, 2.0f, 1.2f}, kPlayerColour,
                              24, 4.0f, 0.2f);
  GameObject* eBoom = Burst("DestroyFX", enemyGo->transform(), {0.0f, 1.5f, 1.2f},
                            Color::FromBytes(255, 200, 80), 80, 7.0f, 0.35f, 1.0f)
                          ->gameObject();
  eBoom->GetComponent<eng::ParticleSystem>()->playOnAwake = true;
  eBoom->SetActive(false);
  foe->destroyParticle = eBoom;
  // The mirror of the player's base: it spans z from l - 0.4 to l + 1.6, and its near side is the
  // crowd's enemyBaseEdge.
  TriggerBox("EnemyBase", "enemySpawner", root->transform(), {0.0f, 0.5f, l + 0.6f},
             {w * 2.0f + 2.0f, 1.0f, 2.0f});

  // Points the manager at the spawners of the level just built; building another level overwrites
  // both references.
  gm.playerSpawner = player;
  gm.enemySpawnerRef = foe;

  // The crowd that walks the dinosaurs, with the bands above and pools for the busiest field
  // the level is likely to see: a lane's walk of releases through every gate, and the enemy's
  // most releases over the lane's walk.
  auto* crowd = GameObject::Create("DefenseCrowd", root->transform())
                    ->AddComponent<dino_defense::DefenseCrowd>();
  // The slots are indexed by the same kind constants that DinoTemplate writes into each mover, and
  // they hold the same templates the spawners got. A kind given a different template in one place
  // would no longer match the other.
  crowd->kinds[dino_defense::kSmallDino] = parts.dinos.small;
  crowd->kinds[dino_defense::kBigDino] = parts.dinos.big;
  crowd->kinds[dino_defense::kEnemyDino] = parts.dinos.foe;
  // Equals half the width of the base and look-line triggers, which is 2w + 2.
  crowd->laneHalfWidth = w + 1.0f;
  crowd->playerBaseEdge = 0.4f;
  crowd->enemyBaseEdge = l - 0.4f;
  // Bands are read back from the gates just built, so x, z and width cannot drift from the
  // triggers. Positions are world ones, which match the level's coordinates because the root sits
  // at the origin. Only halfDepth is written by hand: it is half of the 0.2 depth set in Gate.
  for (dino_defense::gateScript* gate : root->GetComponentsInChildren<dino_defense::gateScript>(true)) {
    const Vector3 at = gate->transform()->position();
    const float width = gate->GetComponent<eng::BoxCollider>()->size.x;
    crowd->gates.push_back({.gate = gate, .x = at.x, .z = at.z, .halfWidth = width * 0.5f,
                            .halfDepth = 0.1f});
  }
  for (size_t i = 0; i < level.lookLines.size(); ++i) {
    const dino_defense::LookLineSpec& spec = level.lookLines[i];
    crowd->lookLines.push_back({.enemySide = spec.enemySide, .z = spec.z, .halfDepth = 0.1f,
                                .target = lookTargets[i]});
  }
  // How many dinosaurs one release could become by passing through each gate in turn: if GateValue
  // gives 2 and 3, copies ends at 6. Without gates it stays 1.
  float copies = 1.0f;
  for (const dino_defense::GateSpec& g : level.gates) {
    copies *= static_cast<float>(dino_defense::GateValue(g.value, gm.levelNo));
  }
  // Seconds a small dinosaur needs to walk the lane at its base speed: 12 for a length of 30.
  const float walk = l / 2.5f;
  // Releases during one walk times copies. With a walk of 12 s, a delay of 0.5 s and 6 copies,
  // that is 24 * 6 = 144. The cap of 256 is applied before the cast to int, so a huge product from
  // many gates cannot overflow it.
  crowd->poolSize[dino_defense::kSmallDino] =
      static_cast<int>(std::min(walk / player->spawnDelay * copies, 256.0f));
  crowd->poolSize[dino_defense::kBigDino] = 4;
  // The same estimate for the enemy, without gates but doubled, using the speed and delay of this
  // level number. A length of 30, a speed of 3 and a delay of 1 give 2 * 30 / 3 / 1 = 20, and the
  // cap is 128.
  crowd->poolSize[dino_defense::kEnemyDino] = static_cast<int>(std::min(
      2.0f * l / dino_defense::EnemySpeed(2.5f, gm.levelNo) /
          dino_defense::EnemySpawnDelay(gm.levelNo),
      128.0f));
  return root;
}

// ---------------------------------------------------------------------------------------------
// The HUD.

using ui::Label;
using ui::Place;

// Returns the whole bar and hands the image that shows the amount back through fill, which must
// not be null. The fill is inset by 13 units at each side and 10 at top and bottom to stay within
// the frame: a 480 by 50 bar gets a 454 by 30 fill. It empties toward the left.
GameObject* Bar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                Vector2 size, const char* fillSprite, eng::Image** fill) {
  GameObject* bar = GameObject::Create(name, parent);
  Place(bar, anchor, position, size);
  ui::Art("Back", bar->transform(), "UI/bars/frame", ui::kCentre, {}, size, ui::kBarFrameBorder);
  eng::Image* f = ui::Art("Fill", bar->transform(), fillSprite, ui::kCentre, {},
                          {size.x - 26.0f, size.y - 20.0f});
  f->type = eng::Image::Type::Filled;
  f->fillMethod = eng::Image::FillMethod::Horizontal;
  f->fillOrigin = eng::Image::OriginLeft;
  *fill = f;
  return bar;
}

// The full-screen backdrop is itself the panel's root, so one SetActive call shows or hides
// heading, icon and buttons together. It is returned already hidden; BuildHud still adds the
// reward and the buttons to it afterwards.
GameObject* EndPanel(const std::string& name, Transform* parent, const char* ribbon,
                     const std::string& heading, Color ink, const char* icon,
                     const std::string& hint) {
  eng::Image* dim = ui::FullImage(name, parent, Color::white());
  dim->sprite = Gorgostomp::LoadUiSprite("UI/end/backdrop");
  GameObject* panel = dim->gameObject();
  ui::Art("RibbonArt", panel->transform(), ribbon, ui::kCentre, {0.0f, 330.0f}, {680.0f, 160.0f});
  Label("Heading", panel->transform(), heading, ui::kCentre, {0.0f, 338.0f}, {500.0f, 90.0f}, 54)
      ->color = ink;
  ui::Art("Icon", panel->transform(), icon, ui::kCentre, {0.0f, 110.0f}, {220.0f, 220.0f});
  Label("Hint", panel->transform(), hint, ui::kCentre, {0.0f, -40.0f}, {620.0f, 70.0f}, 40);
  panel->SetActive(false);
  return panel;
}

eng::Button* PanelButton(const std::string& name, Transform* parent, const std::string& caption,
                         Vector2 position, Vector2 size, Color color, int fontSize) {
  return ui::MakeButton(name, parent, caption, ui::kCentre, position, size, color, fontSize);
}

// Creates the widgets and hands out references to them: texts, panels and the tutorial hand go to
// ui, the two tower bars to bars. The charge image leaves through chargeFill instead, because its
// user, the player's spawner, exists only once a level is built.
void BuildHud(dino_defense::UiManagerDefence* ui, dino_defense::SpawnerBars* bars,
              eng::Ref<eng::Image>& chargeFill) {
  GameObject* canvasGo = GameObject::Create(dino_defense::kDefenceCanvas);
  eng::RectTransform::Of(canvasGo);
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  // With Expand, a screen of another shape makes the canvas larger in one direction instead of
  // cropping it, so widgets placed by fixed offsets stay visible.
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  GameObject* safe = ui::Panel("SafeArea", canvasGo->transform());
  // The rest of the HUD, end panels included, is parented to this panel, so an adjustment of its
  // rectangle carries them all along.
  safe->AddComponent<Morvik::NotchFix>();
  Transform* root = safe->transform();

  // Top: the coin chip, then the enemy tower's bar.
  ui::Art("CoinChip", root, "UI/panels/chip", {1.0f, 1.0f}, {-130.0f, -60.0f}, {220.0f, 76.0f},
          ui::kChipBorder);
  ui::Art("CoinIcon", root, "UI/coin", {1.0f, 1.0f}, {-205.0f, -60.0f}, {60.0f, 60.0f});
  // Anchored to the top right corner, so negative offsets lead inward; widgets on the bottom edge
  // use positive y for the same reason.
  eng::Text* coins = Label("CoinText", root, "0", {1.0f, 1.0f}, {-110.0f, -60.0f},
                           {140.0f, 60.0f}, 40);
  ui->coinText = coins;
  eng::Text* level = Label("LevelText", root, "LEVEL 1", {0.0f, 1.0f}, {160.0f, -60.0f},
                           {280.0f, 60.0f}, 40);
  level->color = Color::FromBytes(255, 236, 120);
  ui->levelText = level;

  eng::Image* enemyFill = nullptr;
  Bar("EnemyHp", root, {0.5f, 1.0f}, {20.0f, -150.0f}, {480.0f, 50.0f}, "UI/bars/fill_red",
      &enemyFill);
  ui::Art("EnemyIcon", root, "UI/icons/skull", {0.5f, 1.0f}, {-250.0f, -150.0f}, {70.0f, 70.0f});
  // Shares the bar's anchor and position and is created after it, so the number is drawn on top of
  // the fill.
  eng::Text* enemyHp = Label("EnemyHpText", root, "", {0.5f, 1.0f}, {20.0f, -150.0f},
                             {200.0f, 46.0f}, 32);
  // Bottom: the player's tower bar and, above it, the big-dinosaur charge.
  eng::Image* playerFill = nullptr;
  Bar("PlayerHp", root, {0.5f, 0.0f}, {20.0f, 80.0f}, {480.0f, 50.0f}, "UI/bars/fill_green",
      &playerFill);
  ui::Art("PlayerIcon", root, "UI/icons/heart", {0.5f, 0.0f}, {-250.0f, 80.0f}, {70.0f, 70.0f});
  eng::Text* playerHp = Label("PlayerHpText", root, "", {0.5f, 0.0f}, {20.0f, 80.0f},
                              {200.0f, 46.0f}, 32);
  eng::Image* charge = nullptr;
  Bar("ChargeBar", root, {0.5f, 0.0f}, {20.0f, 160.0f}, {400.0f, 44.0f}, "UI/bars/fill_gold",
      &charge);
  // Starts the charge empty. The two tower fills get no starting amount here.
  charge->SetFillAmount(0.0f);
  ui::Art("ChargeIcon", root, "UI/icons/star", {0.5f, 0.0f}, {-210.0f, 160.0f}, {64.0f, 64.0f});
  Label("ChargeText", root, "BIG DINO", {0.5f, 0.0f}, {20.0f, 160.0f}, {300.0f, 40.0f}, 26);
  chargeFill = charge;
  bars->playerFill = playerFill;
  bars->playerText = playerHp;
  bars->enemyFill = enemyFill;
  bars->enemyText = enemyHp;

  // The tutorial hand: a fingertip with the hint, until the first touch.
  GameObject* hand = GameObject::Create(dino_defense::kTutorialHand, root);
  Place(hand, ui::kCentre, {0.0f, -300.0f}, {600.0f, 220.0f});
  ui::Art("Finger", hand->transform(), "UI/buttons/round_blue", ui::kCentre, {0.0f, 30.0f},
          {110.0f, 110.0f});
  Label("Arrows", hand->transform(), "<          >", ui::kCentre, {0.0f, 30.0f}, {400.0f, 90.0f},
        64);
  Label("Hint", hand->transform(), "HOLD TO SEND DINOS\nDRAG TO AIM", ui::kCentre,
        {0.0f, -70.0f}, {600.0f, 110.0f}, 36)
      ->color = Color::FromBytes(255, 245, 200);
  ui->tutorialHand = hand;

  // The end panels.
  GameObject* won = EndPanel(dino_defense::kWinPanel, root, "UI/end/ribbon", "VICTORY!",
                             Color::FromBytes(40, 22, 0), "UI/icons/trophy", "Enemy tower down!");
  // The reward under the hint: the coin and "+20".
  ui::Art("RewardCoin", won->transform(), "UI/coin", ui::kCentre, {-45.0f, -105.0f}, {56.0f, 56.0f});
  // Built from kWinCoins, so the label follows the constant.
  Label("Reward", won->transform(), "+" + std::to_string(dino_defense::kWinCoins), ui::kCentre,
        {30.0f, -105.0f}, {120.0f, 60.0f}, 44)
      ->color = Color::FromBytes(255, 226, 90);
  eng::Button* next = PanelButton(dino_defense::kNextButton, won->transform(), "NEXT LEVEL",
                                  {0.0f, -220.0f}, {480.0f, 140.0f}, Color::FromBytes(80, 200, 90), 52);
  // This is the button's only listener added here, so leaving a won level for the next one goes
  // through MultiplyCoins.
  next->onClick.AddPersistentListener(ui, &dino_defense::UiManagerDefence::MultiplyCoins);
  ui->next = next;
  PanelButton(dino_defense::kWinHomeButton, won->transform(), "HOME", {0.0f, -390.0f},
              {300.0f, 110.0f}, Color::FromBytes(70, 140, 235), 44)
      ->onClick.AddPersistentListener(ui, &dino_defense::UiManagerDefence::home);
  ui->winPanel = won;

  GameObject* lost = EndPanel(dino_defense::kFailPanel, root, "UI/end/ribbon_red", "DEFEATED!",
                              Color::white(), "UI/end/broken_heart", "Your tower fell!");
  PanelButton(dino_defense::kRestartButton, lost->transform(), "TRY AGAIN", {0.0f, -220.0f},
              {480.0f, 140.0f}, Color::FromBytes(80, 200, 90), 52)
      ->onClick.AddPersistentListener(ui, &dino_defense::UiManagerDefence::restart);
  PanelButton(dino_defense::kFailHomeButton, lost->transform(), "HOME", {0.0f, -390.0f},
              {300.0f, 110.0f}, Color::FromBytes(70, 140, 235), 44)
      ->onClick.AddPersistentListener(ui, &dino_defense::UiManagerDefence::home);
  ui->failPanel = lost;
}

// The camera's place is fixed and only its aim follows the level, toward the middle of the lane.
// For a length of 30 the target is z = 15 and the view tilts down by about 35 degrees; a longer
// lane makes it look flatter and farther ahead.
void BuildCamera(const LevelTemplate& level) {
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  const Vector3 at{0.0f, 18.5f, -11.0f};
  const Vector3 target{0.0f, 0.0f, level.laneLength * 0.5f};
  camera->transform()->SetPosition(at);
  camera->transform()->SetRotation(eng::Quaternion::LookRotation(target - at));
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 62.0f;
  cam->farClipPlane = 300.0f;
}

void BuildSounds() {
  auto load = [](const char* name) {
    return eng::Resources::Load<eng::AudioClip>(std::string("sounds/") + name);
  };
  GameObject* go = GameObject::Create("soundManagerDefense");
  // Effects and music have a source each, so the music's clip, loop and volume stay apart from the
  // effects. Both sit on the same object, where a lookup by type could not tell them apart, so the
  // manager is given each one by field.
  auto* sfx = go->AddComponent<eng::AudioSource>();
  sfx->playOnAwake = false;
  auto* music = go->AddComponent<eng::AudioSource>();
  music->clip = load("BackgroundDefense");
  music->loop = true;
  music->playOnAwake = true;
  music->volume = 0.5f;
  auto* sm = go->AddComponent<dino_defense::soundManagerDefense>();
  sm->sfxAuidoSource = sfx;
  sm->backgroundAudioSource = music;
  sm->deploySfx = {load("Deploy1"), load("Deploy2"), load("Deploy3")};
  sm->killSfx = load("DefenseKill");
  sm->towerHitSfx = {load("TowerHit1"), load("TowerHit2")};
  sm->towerDestroySfx = load("TowerDestroy");
  sm->gateSfx = load("Gate");
}

}  // namespace

// Sets up what does not depend on a level (sounds, HUD, models, materials) and leaves the rest to
// the spawnLevel function given to the manager. The HUD has to come before parts, which takes over
// its charge image.
void BuildDefenseScene() {
  ui::InstallButtonSound();
  std::vector<LevelTemplate> levels = dino_defense::LoadLevelTemplates();
  // Makes sure the manager's list has at least one level, even when no template could be loaded.
  if (levels.empty()) levels.push_back(dino_defense::BuiltInLevelTemplate());
  BuildSounds();
  // From here on the plain name ui means this component; ui:: still reaches the namespace, because
  // a lookup before :: ignores variables.
  auto* ui = GameObject::Create("UiManagerDefence")->AddComponent<dino_defense::UiManagerDefence>();
  auto* bars = ui->gameObject()->AddComponent<dino_defense::SpawnerBars>();
  eng::Ref<eng::Image> chargeFill;
  BuildHud(ui, bars, chargeFill);

  const MaterialPtr eye = Material::Create("DefenceEye", Color::FromBytes(30, 30, 40));
  const DinoLook playerLook{.model = DefenceModel("DinoSmall_Player"),
                            .skin = Material::Create("DefencePlayerSkin", kPlayerColour),
                            .eye = eye,
                            .burst = kPlayerColour};
  // Copies the player's look and replaces model and skin, so the big dinosaur keeps the same eye
  // and burst colour.
  DinoLook bigLook = playerLook;
  bigLook.model = DefenceModel("DinoBig_Player");
  bigLook.skin = Material::Create("DefenceBigSkin", Color::FromBytes(50, 150, 50));
  const DinoLook enemyLook{.model = DefenceModel("DinoSmall_Enemy"),
                           .skin = Material::Create("DefenceEnemySkin", kEnemyColour),
                           .eye = eye,
                           .burst = kEnemyColour};

  // Shared because spawnLevel outlives this function and writes new templates into it. Captured by
  // value, the struct itself would be const inside the lambda and dinos could not be assigned.
  auto parts = std::make_shared<LevelParts>();
  parts->gateModel = DefenceModel("Gate");
  parts->playerTower = DefenceModel("Spawner_Player");
  parts->enemyTower = DefenceModel("Spawner_Enemy");
  parts->chargeFill = chargeFill;

  GameObject* managerGo = GameObject::Create("GameManager_def");
  auto* gm = managerGo->AddComponent<dino_defense::GameManager_def>();
  gm->levelPrefabList = levels;
  // Runs with the level the manager passes in. The three templates must be made before BuildLevel,
  // which copies them out of parts. The returned root holds lane, gates, spawners and crowd;
  // meadow and camera are objects of their own outside it.
  gm->spawnLevel = [parts, playerLook, bigLook, enemyLook](dino_defense::GameManager_def& manager,
                                                           const LevelTemplate& level) {
    Meadow(level);
    BuildCamera(level);
    parts->dinos.small =
        DinoTemplate("DefenceDino", playerLook, dino_defense::kSmallDino, level.laneLength);
    parts->dinos.big =
        DinoTemplate("DefenceBigDino", bigLook, dino_defense::kBigDino, level.laneLength);
    parts->dinos.foe =
        DinoTemplate("DefenceEnemyDino", enemyLook, dino_defense::kEnemyDino, level.laneLength);
    return BuildLevel(manager, level, *parts);
  };
}

}  // namespace gs::content
