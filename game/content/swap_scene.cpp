// The dino-swap scene "Swap Dino".
#include "game/content/swap_scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/road_mesh_creator.h"
#include "game/content/scene_build.h"
#include "game/content/scene_look.h"
#include "game/content/scenery.h"
#include "game/content/swap_finale_build.h"
#include "game/content/ui_build.h"
#include "game/core/progress.h"
#include "game/services/notch_fix.h"
#include "game/swap/character_selection.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/controller1.h"
#include "game/swap/gm.h"
#include "game/swap/k_enemy.h"
#include "game/swap/level_template.h"
#include "game/swap/movers.h"
#include "game/swap/sm.h"
#include "game/swap/ui.h"

namespace gs::content {

namespace {

using dino_swap::eEnemyType;
using dino_swap::SwapLevelTemplate;
using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::Quaternion;
using eng::Transform;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;
using ModelPtr = std::shared_ptr<const eng::ModelAsset>;

constexpr float kFlyerHeight = 3.0f;  // the birds fly at y 3
// Each hero's sideways offset from the pair's centre at the start; they steer mirrored, so a
// drag brings them together (between spike pairs) or apart (to the birds' and dinos' rows).
constexpr float kHeroGap = 2.5f;
// A tank stores just this name as its Projectile, and RegisterShot files the builder under it;
// both sides must use the constant.
constexpr const char* kShotTemplate = "SwapTankShot";

// The walkers and flyers of the pairs, in unlock order.
struct PairModels {
  const char* walker;
  const char* flyer;
};
// The row number is the character number: it indexes Dinos, Dragons and the chooser's previews,
// and is what progress::SelectedCharacter() refers to. Append new pairs at the end, since
// reordering would change which pair a given number means. The count below follows by itself.
constexpr PairModels kPairs[] = {{"dinos/Rex_1", "transform/Bird_1"},
                                 {"dinos/Trike_1", "transform/Bird_2"},
                                 {"dinos/Raptor_1", "transform/Aqua_1"},
                                 {"dinos/Stego_1", "transform/Bird_3"},
                                 {"dinos/Spino_1", "transform/Default_1"}};
constexpr int kPairCount = static_cast<int>(std::size(kPairs));

// ---------------------------------------------------------------------------------------------
// Looks: a model of assets/models/swap, or a coloured primitive with one log line per file.

struct Looks {
  // Both maps are caches that outlive a single level: the spawn callback holds this object, so a
  // second level reuses the models and materials of the first.
  std::map<std::string, ModelPtr> models;
  std::map<std::string, MaterialPtr> colours;

  ModelPtr Swap(const std::string& name) {
    // A null entry is a valid answer meaning "no such model", so the lookup tests for presence,
    // not for a non-null value. A missing file is therefore asked for once and not again for each
    // object.
    auto it = models.find(name);
    if (it != models.end()) return it->second;
    ModelPtr model = eng::LoadModel("models/swap/" + name);
    // A missing file has had its one warning from the resource loader.
    if (model && model->standIn) model = nullptr;
    models[name] = model;
    return model;
  }
  // The name alone is the key: the first colour asked for under a name is kept, and a later call
  // with another colour gets the first material back. Use a new name for a new colour.
  MaterialPtr Colour(const char* name, Color c) {
    MaterialPtr& m = colours[name];
    if (!m) m = Material::Create(name, c);
    return m;
  }
};

GameObject* Shape(eng::PrimitiveType type, const std::string& name, Transform* parent,
                  const MaterialPtr& material, Vector3 at, Vector3 scale) {
  GameObject* go = eng::CreatePrimitive(type, name, parent);
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalScale(scale);
  // Objects of one look share one material, so changing it later changes all of them.
  go->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
  return go;
}

// A look under `parent`: the model when there is one, else the fallback shape.
GameObject* Look(Looks& looks, const std::string& model, const std::string& name,
                 Transform* parent, eng::PrimitiveType type, const char* colourName, Color colour,
                 Vector3 at, Vector3 scale) {
  if (ModelPtr m = looks.Swap(model)) {
    GameObject* holder = GameObject::Create(name, parent);
    // Shapes are centred on `at`, while a model is expected to stand on its origin, so its holder
    // drops by half the height: a tank at y 0.55 and 1.1 high gets its holder at 0. The scale is
    // used for this only; the model keeps its own size.
    holder->transform()->SetLocalPosition({at.x, at.y - scale.y * 0.5f, at.z});
    eng::InstantiateModel(*m, holder->transform(), model);
    return holder;
  }
  return Shape(type, name, parent, looks.Colour(colourName, colour), at, scale);
}

// The box is measured in the object's own space. Handing the object back lets a call be chained,
// as when the gates are tagged.
GameObject* Trigger(GameObject* go, Vector3 centre, Vector3 size) {
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->center = centre;
  box->size = size;
  return go;
}

// The height belongs to the holder and the label sits at its origin, so the label can be turned or
// moved without losing its place. Enemies pass an empty text, to be filled in later.
eng::TextMesh* FloatingLabel(Transform* parent, const std::string& text, float y, Color colour) {
  GameObject* holder = GameObject::Create("LabelHolder", parent);
  holder->transform()->SetLocalPosition({0.0f, y, 0.0f});
  GameObject* label = GameObject::Create("Label", holder->transform());
  auto* mesh = label->AddComponent<eng::TextMesh>();
  mesh->text = text;
  mesh->color = colour;
  mesh->characterSize = 0.12f;
  mesh->fontSize = 64;
  return mesh;
}

// ---------------------------------------------------------------------------------------------
// The path and placement along it.

struct Placer {
  // The path is borrowed: it must be set before the first call and outlive the placer.
  const eng::VertexPath* path = nullptr;
  // Stop holds distances outside the path at its ends; without it a distance past the end could
  // wrap round or turn back.
  Quaternion At(float d) const {
    return path->GetRotationAtDistance(d, eng::EndOfPathInstruction::Stop);
  }
  Vector3 Point(float d, float x, float y) const {
    // x and y are measured along the path's own right and up at that distance, so a row keeps its
    // place through bends and slopes. Where the path runs straight along +z from the origin, d 50,
    // x -2.5, y 3 gives (-2.5, 3, 50).
    const Quaternion r = At(d);
    return path->GetPointAtDistance(d, eng::EndOfPathInstruction::Stop) + r * Vector3::right() * x +
           r * Vector3::up() * y;
  }
  // Beyond the end the path runs on straight.
  void Pose(float d, Vector3& at, Quaternion& rotation) const {
    // On a path 200 long, a distance of 212 gives the end point moved 12 units along the final
    // direction, with the final rotation. Point() alone would leave it at the end.
    const float len = path->length();
    rotation = At(std::min(d, len));
    at = Point(std::min(d, len), 0.0f, 0.0f);
    if (d > len) at = at + rotation * Vector3::forward() * (d - len);
  }
};

GameObject* PlaceAt(const std::string& name, Transform* parent, const Placer& placer, float d,
                    float x, float y, bool faceHeroes = false) {
  GameObject* go = GameObject::Create(name, parent);
  // Position and rotation are set in world space after parenting, so the parent's own placement
  // does not matter. The distance is clamped, so an object listed past the path's end lands on its
  // last point.
  go->transform()->SetPosition(placer.Point(d, x, y));
  Quaternion r = placer.At(d);
  // The half turn is multiplied on the right, so it goes about the object's own up axis and also
  // holds on a slope.
  if (faceHeroes) r = r * Quaternion::Euler(0.0f, 180.0f, 0.0f);
  go->transform()->SetRotation(r);
  return go;
}

void BuildItem(Looks& looks, const dino_swap::ItemSpec& item, Transform* parent,
               const Placer& placer, int index) {
  // For birds and gems a height of 0 or less means "not given" and becomes 3 or 1; a gem at 1.5
  // stays there. A dino's height is taken as written.
  float y = item.y;
  if (item.kind == "Bird" && y <= 0.0f) y = kFlyerHeight;
  if (item.kind == "Gem" && y <= 0.0f) y = 1.0f;
  GameObject* go = PlaceAt(item.kind + "_" + std::to_string(index), parent, placer, item.d, item.x, y);
  // The kind from the level data serves as the tag unchanged. In the branches below, a kind other
  // than Bird or Dino gets the gem's look, though the default height above applies to the exact
  // word "Gem" only.
  go->tag = item.kind;
  auto* sphere = go->AddComponent<eng::SphereCollider>();
  sphere->isTrigger = true;
  if (item.kind == "Bird") {
    sphere->radius = 0.9f;
    Look(looks, "Bird", "Look", go->transform(), eng::PrimitiveType::Sphere, "SwapBirdItem",
         Color::FromBytes(250, 200, 40), {}, {0.7f, 0.5f, 0.9f});
  } else if (item.kind == "Dino") {
    sphere->radius = 0.9f;
    sphere->center = {0.0f, 0.6f, 0.0f};
    Look(looks, "MiniDino", "Look", go->transform(), eng::PrimitiveType::Capsule, "SwapDinoItem",
         Color::FromBytes(90, 200, 70), {0.0f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.6f});
  } else {
    sphere->radius = 0.8f;
    GameObject* gem = Look(looks, "Gem", "Look", go->transform(), eng::PrimitiveType::Cube,
                           "SwapGem", Color::FromBytes(60, 220, 250), {}, {0.5f, 0.5f, 0.5f});
    // Turned on two axes, the cube stands on a corner. The turn also applies when a model is used,
    // since Look() returns its holder.
    gem->transform()->SetLocalRotation(Quaternion::Euler(45.0f, 0.0f, 45.0f));
    eng::ParticleSystem* burst =
        Burst("Burst", go->transform(), {}, Color::FromBytes(120, 240, 255), 14, 3.0f, 0.15f);
    // The burst is ready but its object is off; switching that object on is what sets it going.
    burst->playOnAwake = true;
    burst->gameObject()->SetActive(false);
  }
}

void BuildEnemy(Looks& looks, const dino_swap::EnemySpec& spec, Transform* parent,
                const Placer& placer, int index) {
  // Tanks and choppers are turned towards the heroes; the others keep the path's direction. A
  // chopper flies at 3, the flyer's height, which puts it in the flyer's way rather than the
  // walker's.
  const bool faces = spec.type == eEnemyType::Tank || spec.type == eEnemyType::Chopper;
  const float y = spec.type == eEnemyType::Chopper ? 3.0f : 0.0f;
  GameObject* go = PlaceAt("Enemy_" + std::to_string(index), parent, placer, spec.d, spec.x, y, faces);
  go->tag = "Enemy";
  auto* enemy = go->AddComponent<dino_swap::KEnemy>();
  enemy->EnemyType = spec.type;
  enemy->PlayerLevel = spec.level;
  Transform* t = go->transform();
  // Only spikes and lava use the width. A level that leaves it at 0 still gets an obstacle 1 unit
  // wide.
  const float w = std::max(1.0f, spec.width);
  switch (spec.type) {
    case eEnemyType::Tank: {
      Trigger(go, {0.0f, 0.8f, 0.0f}, {2.0f, 1.6f, 2.4f});
      GameObject* body = Look(looks, "Tank", "Look", t, eng::PrimitiveType::Cube, "SwapTank",
                              Color::FromBytes(90, 110, 70), {0.0f, 0.55f, 0.0f}, {1.8f, 1.1f, 2.2f});
      // Look() returns either a model's holder or the plain shape, and the Animator goes on
      // whichever it is, so Anim is set in both cases.
      enemy->Anim = body->AddComponent<eng::Animator>();
      // The wreck is a hidden sibling of the look, so one can be shown while the other is hidden.
      // No field is set to it here, so its name should stay as it is.
      Shape(eng::PrimitiveType::Cube, "Wreck", t, looks.Colour("SwapWreck", Color::FromBytes(50, 45, 40)),
            {0.0f, 0.3f, 0.0f}, {1.8f, 0.6f, 2.0f})
          ->SetActive(false);
      enemy->LevelText = FloatingLabel(t, "", 2.4f, Color::FromBytes(255, 80, 60));
      GameObject* muzzle = GameObject::Create("SpawnPoint", t);
      // The tank has been turned, so its +z points at the heroes: 1.4 puts the muzzle just in
      // front of the trigger, whose face is at 1.2, and a new shot starts outside its own tank.
      muzzle->transform()->SetLocalPosition({0.0f, 1.0f, 1.4f});
      enemy->SpwanPoint = muzzle->transform();
      enemy->Projectile = kShotTemplate;
      break;
    }
    case eEnemyType::Chopper: {
      // This trigger is centred on the root, unlike those of the ground enemies, because the root
      // itself is already in the air. For the same reason the wreck sits at -2.6, which is 0.4
      // above the road.
      Trigger(go, {0.0f, 0.0f, 0.0f}, {2.2f, 1.6f, 2.4f});
      GameObject* body = Look(looks, "Chopper", "Look", t, eng::PrimitiveType::Sphere, "SwapChopper",
                              Color::FromBytes(70, 90, 120), {}, {1.4f, 1.0f, 2.0f});
      enemy->Anim = body->AddComponent<eng::Animator>();
      Shape(eng::PrimitiveType::Sphere, "Wreck", t, looks.Colour("SwapWreck", Color::FromBytes(50, 45, 40)),
            {0.0f, -2.6f, 0.0f}, {1.2f, 0.5f, 1.6f})
          ->SetActive(false);
      enemy->LevelText = FloatingLabel(t, "", 1.4f, Color::FromBytes(255, 80, 60));
      auto* spin = go->AddComponent<dino_swap::RotatePropeller>();
      // The rotor is a child of the body and moves with it. Its offset and size are in the body's
      // space, so they also take on the scale of the fallback shape.
      GameObject* rotor = Shape(eng::PrimitiveType::Cube, "Rotor", body->transform(),
                                looks.Colour("SwapRotor", Color::FromBytes(30, 30, 30)),
                                {0.0f, 0.6f, 0.0f}, {0.15f, 0.05f, 2.6f});
      spin->propellerRotate02 = {rotor->transform()};
      break;
    }
    case eEnemyType::Ice: {
      Trigger(go, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 1.2f});
      // The shards lie flat where the block stands and start hidden, so they can be shown once the
      // block is gone.
      Shape(eng::PrimitiveType::Cube, "Shards", t, looks.Colour("SwapIceShards", Color(0.7f, 0.9f, 1.0f, 1.0f)),
            {0.0f, 0.15f, 0.0f}, {2.0f, 0.3f, 1.0f})
          ->SetActive(false);
      Look(looks, "IceBlock", "Look", t, eng::PrimitiveType::Cube, "SwapIce",
           Color::FromBytes(160, 220, 255), {0.0f, 1.0f, 0.0f}, {1.8f, 2.0f, 1.0f});
      break;
    }
    case eEnemyType::Spike:
      // From the road up to 3.5, this reaches above the flyer's height of 3, so spikes bar the way
      // for both heroes.
      Trigger(go, {0.0f, 1.75f, 0.0f}, {w, 3.5f, 0.8f});
      Look(looks, "Spikes", "Look", t, eng::PrimitiveType::Cube, "SwapSpikes",
           Color::FromBytes(180, 180, 190), {0.0f, 1.75f, 0.0f}, {w, 3.5f, 0.3f});
      break;
    case eEnemyType::Lava:
      // The trigger is only 0.4 high. The walker's sphere reaches down to the road and touches it,
      // while the flyer's ends at 2.3 and passes over.
      Trigger(go, {0.0f, 0.2f, 0.0f}, {w, 0.4f, 2.4f});
      Look(looks, "LavaPool", "Look", t, eng::PrimitiveType::Cube, "SwapLava",
           Color::FromBytes(255, 90, 20), {0.0f, 0.03f, 0.0f}, {w, 0.06f, 2.4f});
      break;
    default:
      // An unknown kind costs one warning and its half-built object; the remaining enemies are
      // still placed.
      eng::Log::Warn("swap scene: enemy kind " + std::to_string(static_cast<int>(spec.type)) +
                     " has no behaviour; skipped");
      eng::Object::Destroy(go);
      break;
  }
}

void RegisterShot() {
  eng::Templates::Register(kShotTemplate, [] {
    GameObject* shot = eng::CreatePrimitive(eng::PrimitiveType::Sphere, kShotTemplate);
    shot->transform()->SetLocalScale(Vector3::one() * 0.35f);
    shot->AddComponent<eng::SphereCollider>()->isTrigger = true;
    shot->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(
        Glowing("SwapShot", Color::FromBytes(255, 160, 40)));
    // The body is not kinematic but has no gravity, so a velocity given to the shot carries it in
    // a straight line.
    auto* rb = shot->AddComponent<eng::Rigidbody>();
    rb->useGravity = false;
    return shot;
  });
}

// ---------------------------------------------------------------------------------------------
// The heroes.

GameObject* HeroModel(const char* file, Transform* parent, const std::string& name) {
  GameObject* holder = GameObject::Create(name, parent);
  eng::InstantiateModel(*eng::LoadModel(std::string("models/") + file), holder->transform(), "Body");
  holder->AddComponent<eng::Animator>();
  // The models of all pairs hang on the heroes from the start and begin hidden, so choosing a pair
  // means showing two of them and loading nothing.
  holder->SetActive(false);
  return holder;
}

// For objects that scripts move: physics neither pulls nor pushes them. It returns its argument so
// that it can wrap a Create call.
GameObject* KinematicBody(GameObject* go) {
  auto* rb = go->AddComponent<eng::Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  return go;
}

// This carries BuildPair's results to the wiring in BuildSwapScene. The pointers own nothing; the
// objects belong to the scene.
struct Pair {
  GameObject* root = nullptr;
  dino_swap::CollsionDetector* flyer = nullptr;
  dino_swap::CollsionDetector* walker = nullptr;
  dino_swap::LoadPlayer* lp = nullptr;
  dino_swap::CharacterSelection* cs = nullptr;
  Transform* finalCam = nullptr;
};

// A sensing box out in front of a hero, with a body of its own. Its EndDetector starts disabled
// and has to be enabled by other code.
dino_swap::EndDetector* Ahead(Transform* hero, Vector3 centre, Vector3 size) {
  GameObject* go = KinematicBody(GameObject::Create("Ahead", hero));
  Trigger(go, centre, size);
  auto* end = go->AddComponent<dino_swap::EndDetector>();
  end->SetEnabled(false);
  return end;
}

Pair BuildPair(Looks& looks) {
  Pair pair;
  pair.root = KinematicBody(GameObject::Create("Heroes"));
  // The follower starts disabled so that the pair stands still while the player chooses. Heroes,
  // chooser and camera are all children of this root, so moving it along the path carries
  // everything.
  pair.root->AddComponent<dino_swap::SwapFollower>()->SetEnabled(false);
  Transform* root = pair.root->transform();
  pair.lp = pair.root->AddComponent<dino_swap::LoadPlayer>();

  // The flyer, left and up.
  GameObject* flyer = KinematicBody(GameObject::Create("Flyer", root));
  flyer->tag = "Player";
  flyer->transform()->SetLocalPosition({-kHeroGap, kFlyerHeight, 0.0f});
  auto* fs = flyer->AddComponent<eng::SphereCollider>();
  fs->isTrigger = true;
  fs->radius = 0.7f;
  flyer->AddComponent<dino_swap::Controller1>()->mirrored = true;
  pair.flyer = flyer->AddComponent<dino_swap::CollsionDetector>();
  // Type has to be set before a level is built: BuildSwapFinale reads it to make this hero Hero1
  // and the walker Hero2.
  pair.flyer->Type = 0;
  pair.flyer->SetEnabled(false);
  GameObject* flyerModels = GameObject::Create("Models", flyer->transform());
  pair.flyer->modelHolder = flyerModels->transform();
  pair.flyer->LevelText = FloatingLabel(flyer->transform(), "0", 1.6f, Color::white());
  // The box covers 5 to 9 units ahead. With the flyer at 3 it spans heights from 1 to 4.5; the
  // walker's, below, spans 0 to 2.
  dino_swap::EndDetector* fe = Ahead(flyer->transform(), {0.0f, -0.25f, 7.0f}, {1.6f, 3.5f, 4.0f});
  // Centred 6 ahead and 12 long, the beam begins at the flyer and runs past the far side of the
  // sensing box.
  GameObject* laser = Shape(eng::PrimitiveType::Cube, "Laser", flyer->transform(),
                            Glowing("SwapLaser", Color::FromBytes(255, 120, 40)),
                            {0.0f, 0.0f, 6.0f}, {0.2f, 0.2f, 12.0f});
  fe->Laser = laser;
  laser->SetActive(false);

  // The walker, right and on the ground; its models lunge.
  GameObject* walker = KinematicBody(GameObject::Create("Walker", root));
  walker->tag = "Player";
  walker->transform()->SetLocalPosition({kHeroGap, 0.0f, 0.0f});
  auto* ws = walker->AddComponent<eng::SphereCollider>();
  ws->isTrigger = true;
  ws->radius = 0.7f;
  ws->center = {0.0f, 0.7f, 0.0f};
  walker->AddComponent<dino_swap::Controller1>();
  pair.walker = walker->AddComponent<dino_swap::CollsionDetector>();
  pair.walker->Type = 1;
  pair.walker->SetEnabled(false);
  // This is a template name and must match the one BuildSwapScene registers.
  pair.walker->HitVFXDino = "SwapHitFx";
  // The extra level between walker and models lets the models dart forward, taking this trigger
  // along, while the walker's own sphere, label and sensing box stay where they are. The detector
  // gets the object to move and MoveForward gets the detector, so the two are linked both ways.
  GameObject* lunge = KinematicBody(GameObject::Create("Lunge", walker->transform()));
  Trigger(lunge, {0.0f, 0.8f, 0.6f}, {1.4f, 1.6f, 1.6f});
  GameObject* walkerModels = GameObject::Create("Models", lunge->transform());
  pair.walker->modelHolder = walkerModels->transform();
  pair.walker->LevelText = FloatingLabel(walker->transform(), "0", 2.4f, Color::white());
  dino_swap::EndDetector* we = Ahead(walker->transform(), {0.0f, 1.0f, 7.0f}, {1.6f, 2.0f, 4.0f});
  we->DinoModel = lunge->transform();
  auto* mover = lunge->AddComponent<dino_swap::MoveForward>();
  mover->E = we;

  // Both lists are filled in step, so one index means the same pair in each.
  for (int i = 0; i < kPairCount; ++i) {
    pair.lp->Dinos.emplace_back(HeroModel(kPairs[i].walker, walkerModels->transform(), "Dino" + std::to_string(i)));
    pair.lp->Dragons.emplace_back(HeroModel(kPairs[i].flyer, flyerModels->transform(), "Dragon" + std::to_string(i)));
  }

  // The chooser stands where the heroes will: one preview of each pair.
  GameObject* chooser = GameObject::Create("Chooser", root);
  pair.cs = chooser->AddComponent<dino_swap::CharacterSelection>();
  for (int i = 0; i < kPairCount; ++i) {
    GameObject* preview = GameObject::Create("Preview" + std::to_string(i), chooser->transform());
    GameObject* w = GameObject::Create("Walker", preview->transform());
    // The offsets are those of the real heroes, so swapping a preview for the playable models
    // causes no jump.
    w->transform()->SetLocalPosition({kHeroGap, 0.0f, 0.0f});
    eng::InstantiateModel(*eng::LoadModel(std::string("models/") + kPairs[i].walker), w->transform(), "Body");
    GameObject* f = GameObject::Create("Flyer", preview->transform());
    f->transform()->SetLocalPosition({-kHeroGap, kFlyerHeight, 0.0f});
    eng::InstantiateModel(*eng::LoadModel(std::string("models/") + kPairs[i].flyer), f->transform(), "Body");
    pair.cs->characters.emplace_back(preview);
  }
  // The stored number may not fit the table: with five pairs, 7 becomes 4 and -1 becomes 0.
  pair.cs->selectedCharacter = std::clamp(gs::progress::SelectedCharacter(), 0, kPairCount - 1);

  // The chase camera and the end pose ride with the pair.
  GameObject* camera = GameObject::Create("Main Camera", root);
  camera->tag = "MainCamera";
  const Vector3 at{0.0f, 8.0f, -10.0f};
  camera->transform()->SetLocalPosition(at);
  // From 8 up and 10 back the camera aims at a point 1 up and 7 ahead, which tilts it down by
  // about 22 degrees. Both values are local, so the view turns with the road.
  camera->transform()->SetLocalRotation(Quaternion::LookRotation(Vector3{0.0f, 1.0f, 7.0f} - at));
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 60.0f;
  cam->farClipPlane = 320.0f;
  // This is a bare pose without a camera, to the left of the pair and looking at a spot ahead of
  // it. GM receives it as the place for the end view.
  GameObject* finalCam = GameObject::Create("FianlCamPos", root);
  const Vector3 end{-8.0f, 5.0f, -3.0f};
  finalCam->transform()->SetLocalPosition(end);
  finalCam->transform()->SetLocalRotation(Quaternion::LookRotation(Vector3{0.0f, 1.5f, 7.0f} - end));
  pair.finalCam = finalCam->transform();
  (void)looks;
  return pair;
}

// ---------------------------------------------------------------------------------------------
// The level on the path.

GameObject* BuildLevel(dino_swap::GM& gm, const SwapLevelTemplate& level, Looks& looks,
                       GameObject* heroes) {
  // The path comes first because everything after it is placed by distance along it. All level
  // objects hang under this root, so removing it clears the level, while the heroes stand outside
  // it and stay.
  GameObject* root = GameObject::Create("Level_" + level.id);
  GameObject* pathObject = GameObject::Create("pathWAY", root->transform());
  auto* creator = pathObject->AddComponent<eng::PathCreator>();
  creator->data().SetVertexSpacing(0.5f);
  std::vector<Vector3> anchors = level.path;
  if (anchors.size() < 2) {
    eng::Log::Warn("swap level " + level.id + ": fewer than two path points; a straight road");
    anchors = {{0, 0, 0}, {0, 0, 200}};
  }
  creator->SetBezierPath(eng::BezierPath::FromAnchors(anchors, false));
  auto* road = pathObject->AddComponent<RoadMeshCreator>();
  road->roadWidth = level.roadHalfWidth * 2.0f;
  road->TriggerUpdate();
  gm.Path = pathObject;
  gm.pathCreator = creator;
  // The new path has to be assigned before PlaceOnPath() puts the pair on it.
  if (gm.p) {
    gm.p->pathCreator = creator;
    gm.p->PlaceOnPath();
  }
  // The placer and the scenery point into the creator's path, so do not set another path below
  // this line.
  const eng::VertexPath& path = creator->path();
  Placer placer{.path = &path};

  // The chase camera sits behind the pair, which starts at the path's first point: a short
  // straight lead-in of the same road behind it keeps the first seconds from showing the road's
  // cut end. It is only a look; nothing follows it.
  {
    const Vector3 start = path.GetPoint(0);
    const Vector3 dir = path.GetDirectionAtDistance(0.0f, eng::EndOfPathInstruction::Stop);
    GameObject* lead = GameObject::Create("pathLeadIn", root->transform());
    auto* leadPath = lead->AddComponent<eng::PathCreator>();
    leadPath->data().SetVertexSpacing(0.5f);
    // With the start at the origin and the road heading along +z, this runs from z -30 to 0, which
    // reaches well behind the camera at -10. The width matches the main road so that the two join
    // without a step.
    leadPath->SetBezierPath(eng::BezierPath::FromAnchors({start - dir * 30.0f, start}, false));
    auto* leadRoad = lead->AddComponent<RoadMeshCreator>();
    leadRoad->roadWidth = level.roadHalfWidth * 2.0f;
    leadRoad->TriggerUpdate();
  }

  // Ground and scenery.
  Vector3 lo = path.GetPoint(0), hi = lo;
  // Finds the rectangle the path covers, seen from above, from its vertices rather than the
  // anchors, since a curve can swing out beyond these.
  for (int i = 0; i < path.NumPoints(); ++i) {
    const Vector3 q = path.GetPoint(i);
    lo = {std::min(lo.x, q.x), 0, std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), 0, std::max(hi.z, q.z)};
  }
  GameObject* ground = eng::CreatePrimitive(eng::PrimitiveType::Plane, "Ground", root->transform());
  // Lying 0.05 below the road's level keeps the two surfaces from flickering through each other.
  // The shift of 40 puts more of the ground beyond the finish than behind the start.
  ground->transform()->SetPosition({(lo.x + hi.x) * 0.5f, -0.05f, (lo.z + hi.z) * 0.5f + 40.0f});
  // A plane is 10 units across at scale 1, hence the division. A straight path from z 0 to 200
  // gives a scale of 44, or 440 units centred on 140: from -80 to 360. The added 16 and 24 leave a
  // wide margin even for a path with no sideways extent.
  ground->transform()->SetLocalScale({(hi.x - lo.x) / 10.0f + 16.0f, 1.0f, (hi.z - lo.z) / 10.0f + 24.0f});
  ground->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(
      looks.Colour("SwapGround", Color::FromBytes(110, 196, 80)));
  BuildScenery(root->transform(), {.path = &path,
                                   .roadWidth = level.roadHalfWidth * 2.0f,
                                   .finishDistance = level.finishAt,
                                   .groundY = 0.0f,
                                   .seed = "swap" + level.id});

  GameObject* things = GameObject::Create("Things", root->transform());
  for (size_t i = 0; i < level.items.size(); ++i) {
    BuildItem(looks, level.items[i], things->transform(), placer, static_cast<int>(i));
  }
  for (size_t i = 0; i < level.enemies.size(); ++i) {
    BuildEnemy(looks, level.enemies[i], things->transform(), placer, static_cast<int>(i));
  }

  // The gates reach 1 unit past the road on each side, so a hero at the very edge still crosses
  // them: a half width of 4 gives 10. At 6 high they also catch the flyer. The stripe takes the 2
  // off again to match the road.
  const float width = level.roadHalfWidth * 2.0f + 2.0f;
  Trigger(PlaceAt("Blue", root->transform(), placer, level.blueAt, 0.0f, 0.0f), {0, 3, 0},
          {width, 6.0f, 0.5f})
      ->tag = "Blue";
  GameObject* finish = PlaceAt("FinishLine", root->transform(), placer, level.finishAt, 0.0f, 0.0f);
  Trigger(finish, {0, 3, 0}, {width, 6.0f, 0.5f})->tag = "FinishLine";
  Shape(eng::PrimitiveType::Cube, "Stripe", finish->transform(),
        looks.Colour("SwapFinish", Color::FromBytes(250, 250, 250)), {0, 0.02f, 0}, {width - 2.0f, 0.04f, 1.0f});

  Vector3 bossAt;
  Quaternion bossRot;
  // The boss may stand beyond the end of the path, which Pose() allows for and PlaceAt() does not.
  placer.Pose(level.finishAt + level.bossGap, bossAt, bossRot);
  GameObject* boss = GameObject::Create("BossRoot", root->transform());
  boss->transform()->SetPosition(bossAt);
  boss->transform()->SetRotation(bossRot);  // +z runs on away from the heroes; the model turns itself
  // The boss root must be in its final place by now, and the heroes must carry their detectors.
  BuildSwapFinale(heroes->transform(), boss->transform(), level);
  // This fills in only heroes that the finale did not find through their detectors. Find() relies
  // on the child names "Flyer" and "Walker" given in BuildPair.
  if (auto* finale = heroes->GetComponent<dino_swap::Collsion>()) {
    if (!finale->Hero1) finale->Hero1 = heroes->transform()->Find("Flyer")->gameObject();
    if (!finale->Hero2) finale->Hero2 = heroes->transform()->Find("Walker")->gameObject();
  }
  return root;
}

void BuildSounds() {
  auto load = [](const char* name) {
    return eng::Resources::Load<eng::AudioClip>(std::string("sounds/") + name);
  };
  GameObject* go = GameObject::Create("SM");
  // Effects and music have separate sources, so playing an effect does not cut off the loop.
  auto* sfx = go->AddComponent<eng::AudioSource>();
  sfx->playOnAwake = false;
  auto* music = go->AddComponent<eng::AudioSource>();
  music->clip = load("BackgroundSwap");
  music->loop = true;
  music->playOnAwake = true;
  music->volume = 0.5f;
  auto* sm = go->AddComponent<dino_swap::SM>();
  sm->sfxAuidoSource = sfx;
  sm->backgroundAudioSource = music;
  sm->Colleactable1 = load("Colleactable1");
  sm->Colleactable2 = load("Colleactable2");
  sm->TankHit = load("TankHit");
  sm->End = load("End");
  sm->DragonFire = load("DragonFire");
  sm->Evolve = load("Evolve");
  sm->Gem = load("Gem");
  sm->Punch = load("Punch");
  sm->LavaDead = load("LavaDead");
  sm->SpikeDead = load("SpikeDead");
}

// gm and cs must not be null: the click listeners keep both, and cs is written to directly. The
// buttons are tested because the UI builder may leave some out.
dino_swap::UI* BuildUi(dino_swap::GM* gm, dino_swap::CharacterSelection* cs) {
  GameObject* canvasGo = GameObject::Create("SwapCanvas");
  eng::RectTransform::Of(canvasGo);
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  // The whole UI hangs under this one panel, so an adjustment NotchFix makes to it carries over to
  // everything.
  GameObject* safe = ui::Panel("SafeArea", canvasGo->transform());
  safe->AddComponent<Morvik::NotchFix>();
  dino_swap::UI* swapUi = BuildSwapUi(safe->transform());
  // Without a UI there is nothing to wire, and the rest of the scene is still built.
  if (!swapUi) return nullptr;
  if (swapUi->StartBtn) swapUi->StartBtn->onClick.AddListener(gm, &dino_swap::GM::StartIt);
  if (swapUi->NextBtn) {
    swapUi->NextBtn->onClick.AddListener(cs, &dino_swap::CharacterSelection::NextCharacter);
    cs->nextButton = swapUi->NextBtn->gameObject();
  }
  if (swapUi->PreviousBtn) {
    swapUi->PreviousBtn->onClick.AddListener(cs, &dino_swap::CharacterSelection::PreviousCharacter);
    cs->previousButton = swapUi->PreviousBtn->gameObject();
  }
  return swapUi;
}

}  // namespace

// Sets up everything that outlasts a single level; the level itself is built later through
// spawnLevel. The heroes come before GM, which takes references to them, and GM before the UI,
// whose start button calls it.
void BuildSwapScene() {
  ui::InstallButtonSound();
  const std::vector<SwapLevelTemplate> levels = dino_swap::LoadSwapLevelTemplates();

  StartSceneLook({.start = 50.0f, .end = 180.0f}, Color::FromBytes(200, 232, 250),
                 GradientSky("SwapSky", Color::FromBytes(90, 170, 245), Color::FromBytes(215, 238, 255)));
  BuildSun();
  BuildSounds();
  RegisterShot();
  eng::Templates::Register("SwapHitFx", [] {
    GameObject* fx = GameObject::Create("SwapHitFx");
    eng::ParticleSystem* burst =
        Burst("Burst", fx->transform(), {0, 1, 0}, Color::FromBytes(255, 200, 80), 20, 5.0f, 0.2f);
    // The burst plays as soon as a copy appears, so spawning the template is all a hit needs.
    burst->playOnAwake = true;
    return fx;
  });

  auto looks = std::make_shared<Looks>();
  Pair pair = BuildPair(*looks);

  GameObject* managerGo = GameObject::Create("GM");
  auto* gm = managerGo->AddComponent<dino_swap::GM>();
  gm->LevelPrefabs = levels;
  gm->p = pair.root->GetComponent<dino_swap::SwapFollower>();
  gm->Lp = pair.lp;
  gm->Cs = pair.cs;
  // The slots follow the detectors' Type: 0 is the flyer, 1 the walker.
  gm->Cd[0] = pair.flyer;
  gm->Cd[1] = pair.walker;
  gm->FianlCamPos = pair.finalCam;
  BuildUi(gm, pair.cs);

  // The callback runs after this function has returned. It shares ownership of the looks, so the
  // caches stay alive, and holds the heroes by Ref, so once they are destroyed it returns null
  // instead of building a level around them.
  eng::Ref<GameObject> heroes(pair.root);
  gm->spawnLevel = [looks, heroes](dino_swap::GM& manager, const SwapLevelTemplate& level) -> GameObject* {
    if (!heroes) return nullptr;
    return BuildLevel(manager, level, *looks, heroes.get());
  };
}

}  // namespace gs::content
