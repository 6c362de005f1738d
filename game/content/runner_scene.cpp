// The runner scene "Gorgostomp" (level manager and its settings, player rig, camera, boss, HUD)
// and the seven dinosaur skins, all built from primitives.
#include "game/content/runner_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/content.h"
#include "game/content/end_screens.h"
#include "game/content/ui_build.h"
#include "game/runner/boss.h"
#include "game/runner/camera_controller.h"
#include "game/runner/collsion.h"
#include "game/runner/controller.h"
#include "game/runner/end_of_run.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/storage_manager.h"
#include "game/ui/shop_catalogue.h"
#include "game/runner/world/gun.h"
#include "game/runner/world/popup.h"
#include "game/ui/ui_manager.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::PrimitiveType;
using eng::Transform;
using eng::Vector2;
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

// One model (primitives under an object with an Animator).
GameObject* BuildDinoModel(const std::string& name, const DinoStyle& style,
                           const DinoColours& colours, int stage, Transform* parent,
                           bool withAnimator = true) {
  GameObject* model = GameObject::Create(name, parent);
  if (withAnimator) model->AddComponent<eng::Animator>();
  for (const Part& part : DinoParts(style, stage)) {
    GameObject* go = eng::CreatePrimitive(part.type, part.name, model->transform());
    go->transform()->SetLocalPosition(part.position);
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

// A skin: the player body on the root, the evolution models below it, only the first shown.
GameObject* BuildSkin(int index, const DinoColours& colours) {
  const DinoStyle& style = SkinStyles()[static_cast<size_t>(index)];
  GameObject* root = GameObject::Create(SkinTemplateName(index));
  root->tag = "Player";
  auto* body = root->AddComponent<Gorgostomp::Collsion>();
  for (int stage = 0; stage < kEvolutionStages; ++stage) {
    GameObject* model = BuildDinoModel("Evolve" + std::to_string(stage + 1), style, colours, stage,
                                       root->transform());
    model->transform()->SetLocalScale(Vector3::one() * kStageScale[static_cast<size_t>(stage)]);
    model->SetActive(stage == 0);
    body->EvolveModels.emplace_back(model);
  }
  Gorgostomp::BuildGunRig(root->transform());  // the guns a gun gate arms, all off at first
  root->AddComponent<Gorgostomp::EndDetector>();  // the "EndIt" markers tip the run over
  auto* trigger = root->AddComponent<eng::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {1.2f, 1.6f, 1.8f};
  trigger->center = {0.0f, 0.8f, 0.0f};
  auto* rb = root->AddComponent<eng::Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  return root;
}

// ---------------------------------------------------------------------------------------------
// HUD helpers (canvas units of a 720 x 1280 portrait screen).

using ui::Box;
using ui::Label;
using ui::MakeButton;
using ui::Panel;
using ui::Place;

// A health bar: back, icon and (third child) the fill, which the fight's blink flashes white.
GameObject* HealthBar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                      Color fill) {
  GameObject* bar = GameObject::Create(name, parent);
  Place(bar, anchor, position, {460.0f, 34.0f});
  Box("Back", bar->transform(), {0.5f, 0.5f}, {20.0f, 0.0f}, {420.0f, 34.0f},
      Color::FromBytes(30, 30, 36));
  Box("Icon", bar->transform(), {0.0f, 0.5f}, {20.0f, 0.0f}, {40.0f, 40.0f}, fill);
  eng::Image* f = Box("Fill", bar->transform(), {0.5f, 0.5f}, {20.0f, 0.0f}, {410.0f, 24.0f}, fill);
  f->type = eng::Image::Type::Filled;
  f->fillMethod = eng::Image::FillMethod::Horizontal;
  f->fillOrigin = eng::Image::OriginLeft;
  bar->AddComponent<Gorgostomp::HelasthBar>()->FillBar = f;
  return bar;
}

constexpr Color kPanelDark{0.05f, 0.07f, 0.1f, 0.55f};
constexpr Color kPlay = Color::FromBytes(90, 200, 80);
constexpr Color kShop = Color::FromBytes(240, 170, 40);
constexpr Color kBoard = Color::FromBytes(80, 150, 230);
constexpr Color kDefence = Color::FromBytes(200, 80, 70);

// The panel that tells the player that coins are short; its OK button closes it.
GameObject* CoinShortagePanel() {
  GameObject* panel = GameObject::Create("CoinShortagePanel");
  eng::RectTransform::Of(panel)->Stretch();
  auto* shade = panel->AddComponent<eng::Image>();
  shade->color = Color(0.0f, 0.0f, 0.0f, 0.6f);
  Box("Window", panel->transform(), {0.5f, 0.5f}, {}, {560.0f, 360.0f},
      Color::FromBytes(40, 46, 60));
  Label("Message", panel->transform(), "Not enough coins!", {0.5f, 0.5f}, {0.0f, 60.0f},
        {520.0f, 80.0f}, 40);
  eng::Button* ok = MakeButton("btnOk", panel->transform(), "OK", {0.5f, 0.5f}, {0.0f, -90.0f},
                               {220.0f, 90.0f}, kPlay, 40);
  eng::Ref<GameObject> self(panel);
  ok->onClick.AddPersistentListener([self] {
    if (self) eng::Object::Destroy(self.get());
  });
  return panel;
}

void BuildHud(Gorgostomp::UiManager* ui, Gorgostomp::GameManager* gm) {
  GameObject* canvasGo = GameObject::Create("Canvas");
  eng::RectTransform::Of(canvasGo);
  canvasGo->AddComponent<eng::Canvas>()->sortingOrder = 0;
  GameObject* safe = Panel("SafeArea", canvasGo->transform());
  eng::SafeArea::Apply(eng::RectTransform::Of(safe));
  Transform* root = safe->transform();

  // Always on top: the level number and the coin bar.
  ui->LevelText =
      Label("LevelText", root, "Level 1", {0.5f, 1.0f}, {0.0f, -55.0f}, {360.0f, 64.0f}, 40);
  Box("CoinBar", root, {1.0f, 1.0f}, {-120.0f, -55.0f}, {200.0f, 60.0f}, kPanelDark);
  Box("CoinIcon", root, {1.0f, 1.0f}, {-190.0f, -55.0f}, {40.0f, 40.0f},
      Color::FromBytes(250, 200, 40));
  eng::Text* coins =
      Label("PointText", root, std::to_string(Gorgostomp::StorageManager::GetTotalCoin()),
            {1.0f, 1.0f}, {-100.0f, -55.0f}, {130.0f, 60.0f}, 32, eng::TextAnchor::MiddleLeft);
  ui->PointText = coins;
  ui->scoreText = coins;

  // The run's progress bar, shown when the run starts.
  GameObject* progress = GameObject::Create("ProgressBar", root);
  Place(progress, {0.5f, 1.0f}, {0.0f, -125.0f}, {480.0f, 30.0f});
  progress->AddComponent<eng::Image>()->color = Color::FromBytes(30, 30, 36);
  progress->GetComponent<eng::Image>()->raycastTarget = false;
  eng::Image* fill = Box("ProgressbarImg", progress->transform(), {0.5f, 0.5f}, {}, {470.0f, 20.0f},
                         Color::FromBytes(120, 220, 90));
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillOrigin = eng::Image::OriginLeft;
  fill->SetFillAmount(0.0f);
  progress->SetActive(false);
  ui->ProgressBar = progress;
  ui->ProgressbarImg = fill;

  // The start screen: level map, play, and the three meta buttons.
  GameObject* start = Panel("StartUI", root);
  ui->StartUI = start;
  BuildLevelMap(start->transform(), false);
  Label("Hint", start->transform(), "Grow your dino, smash the boss!", {0.5f, 1.0f},
        {0.0f, -290.0f}, {640.0f, 60.0f}, 30);
  eng::Button* play = MakeButton("btnPlay", start->transform(), "PLAY", {0.5f, 0.0f},
                                 {0.0f, 330.0f}, {380.0f, 130.0f}, kPlay, 56);
  eng::Ref<Gorgostomp::GameManager> manager(gm);
  play->onClick.AddPersistentListener([manager] {
    if (manager) manager->StartIt();
  });
  ui->btnShop = MakeButton("btnShop", start->transform(), "SHOP", {0.0f, 0.0f}, {140.0f, 150.0f},
                           {200.0f, 110.0f}, kShop, 36);
  ui->btnDino_defense = MakeButton("btnDino_defense", start->transform(), "DEFEND", {0.5f, 0.0f},
                                   {0.0f, 150.0f}, {200.0f, 110.0f}, kDefence, 36);
  ui->btnPgBoard = MakeButton("btnPgBoard", start->transform(), "BOARD", {1.0f, 0.0f},
                              {-140.0f, 150.0f}, {200.0f, 110.0f}, kBoard, 36);

  // The end fight.
  GameObject* fight = Panel("FightUi", root);
  ui->PlayerHealthBar = HealthBar("PlayerHealthBar", fight->transform(), {0.5f, 0.0f},
                                  {0.0f, 220.0f}, Color::FromBytes(90, 200, 80));
  ui->EnemyHealthBar = HealthBar("EnemyHealthBar", fight->transform(), {0.5f, 1.0f},
                                 {0.0f, -200.0f}, Color::FromBytes(220, 60, 50));
  GameObject* finishHim = Label("FinishHim", fight->transform(), "FINISH HIM!", {0.5f, 0.5f},
                                {0.0f, 260.0f}, {600.0f, 100.0f}, 64)
                              ->gameObject();
  finishHim->SetActive(false);
  ui->FinishHim = finishHim;
  fight->SetActive(false);
  ui->FightUi = fight;

  GameObject* tapFast =
      Label("TapFastPanel", root, "TAP FAST!", {0.5f, 0.0f}, {0.0f, 420.0f}, {600.0f, 110.0f}, 60)
          ->gameObject();
  tapFast->SetActive(false);
  ui->TapFastPanel = tapFast;

  eng::Text* praise =
      Label("PopUpText", root, "WOW", {0.5f, 0.5f}, {0.0f, 120.0f}, {600.0f, 100.0f}, 64);
  praise->color = Color::FromBytes(255, 230, 80);
  praise->gameObject()->SetActive(false);
  ui->PopUpText = praise;

  GameObject* fade = GameObject::Create("FadeIn", canvasGo->transform());
  eng::RectTransform::Of(fade)->Stretch();
  auto* fadeImage = fade->AddComponent<eng::Image>();
  fadeImage->color = Color(0.8f, 0.05f, 0.05f, 0.35f);
  fadeImage->raycastTarget = false;
  fade->SetActive(false);
  ui->FadeIn = fade;

  // Parents for the panels the HUD opens (shop, board, unlock, coin shortage).
  auto overlay = [](const char* name, int order) {
    GameObject* go = GameObject::Create(name);
    eng::RectTransform::Of(go);
    go->AddComponent<eng::Canvas>()->sortingOrder = order;
    return go;
  };
  ui->canvasOverlay1080 = overlay("CanvasOverlay1080", 10);
  ui->canvasOverlay640 = overlay("CanvasOverlay640", 20);

  // The haptics toggle: "enable" asks to turn haptics on, "disable" to turn them off; each
  // press swaps the two icons (nothing is stored).
  eng::Ref<Gorgostomp::UiManager> hudRef(ui);
  eng::Button* hapticsOn = MakeButton("enable", start->transform(), "VIB OFF", {0.0f, 1.0f},
                                      {90.0f, -55.0f}, {130.0f, 60.0f}, kPanelDark, 24);
  hapticsOn->onClick.AddPersistentListener([hudRef] {
    if (hudRef) hudRef->EnableHaptics();
  });
  eng::Button* hapticsOff = MakeButton("disable", start->transform(), "VIB ON", {0.0f, 1.0f},
                                       {90.0f, -55.0f}, {130.0f, 60.0f}, kPlay, 24);
  hapticsOff->onClick.AddPersistentListener([hudRef] {
    if (hudRef) hudRef->DisableHaptics();
  });
  hapticsOff->gameObject()->SetActive(false);
  ui->enable = hapticsOn->gameObject();
  ui->disable = hapticsOff->gameObject();

  ui->coinShortagePanelPrefab = {"CoinShortagePanel", [] { return CoinShortagePanel(); }};

  // The level-complete screen (with the spin meter) and the fail screen, hidden until needed.
  gs::content::BuildLevelEndScreens(root, ui);
}

// ---------------------------------------------------------------------------------------------
// Scene pieces.

void SceneSettings(Gorgostomp::GameManager* gm) {
  auto sky = [](const char* name, Color top, Color ground) {
    MaterialPtr m = Material::Create(name, top);
    m->SetColor("_GroundColor", ground);
    return m;
  };
  gm->normalSkyMat =
      sky("NormalSky", Color::FromBytes(96, 170, 240), Color::FromBytes(210, 232, 250));
  gm->nightSkyMat = sky("NightSky", Color::FromBytes(12, 16, 46), Color::FromBytes(60, 54, 110));
  gm->orangeSkyMat =
      sky("OrangeSky", Color::FromBytes(250, 130, 60), Color::FromBytes(255, 214, 150));
  gm->GreenSkyMat = sky("GreenSky", Color::FromBytes(70, 140, 90), Color::FromBytes(190, 230, 170));
  gm->SkyGreenSkyMat =
      sky("SkyGreenSky", Color::FromBytes(80, 170, 200), Color::FromBytes(180, 240, 190));
  gm->SkyBlueMat = sky("SkyBlue", Color::FromBytes(40, 110, 230), Color::FromBytes(150, 200, 255));
  gm->SkyGradient =
      sky("SkyGradient", Color::FromBytes(120, 80, 200), Color::FromBytes(250, 170, 130));
  gm->coloNight = Color::FromBytes(40, 44, 90);
  gm->coloDay = Color::FromBytes(200, 226, 245);
  gm->ColorGreenEvening = Color::FromBytes(150, 190, 130);
  gm->colorYellowDay = Color::FromBytes(250, 226, 160);

  // Linear fog: the per-level density only matters in the exponential modes.
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogMode = eng::FogMode::Linear;
  eng::RenderSettings::fogStartDistance = 25.0f;
  eng::RenderSettings::fogEndDistance = 140.0f;
  eng::RenderSettings::fogColor = gm->coloDay;
  eng::RenderSettings::skybox = gm->normalSkyMat;
  eng::RenderSettings::ambientLight = Color(0.42f, 0.44f, 0.48f, 1.0f);
}

GameObject* Pose(const std::string& name, Transform* parent, Vector3 position, Vector3 euler) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalEulerAngles(euler);
  return go;
}

// The player rig: the follower on the root follows the track's pose; the pivot under it turns
// the frame so that +X runs along the track and local z is the sideways offset of the steering
// child. The camera and its poses ride on the pivot.
void BuildPlayerRig(Gorgostomp::GameManager* gm) {
  GameObject* rig = GameObject::Create("PlayerRig");
  auto* follower = rig->AddComponent<Gorgostomp::PathFollower>();
  follower->MaxSpeed = 4.0f;
  // Reaches the top speed within a few seconds of the start.
  follower->IncreazseMultiplier = 1.2f;
  follower->SetEnabled(false);
  gm->p = follower;

  GameObject* pivot = Pose("PivotParent", rig->transform(), {}, {0.0f, -90.0f, 0.0f});
  gm->PivotParent = pivot;
  GameObject* child = GameObject::Create("PlayerChild", pivot->transform());
  GameObject* visual = GameObject::Create("PlayerVisual", child->transform());
  GameObject* mainParent = Pose("MainParent", visual->transform(), {}, {0.0f, 90.0f, 0.0f});
  gm->MainParent = mainParent->transform();
  // Sideways steering by swipes; the player body turns it off at the finish.
  auto* steer = rig->AddComponent<Gorgostomp::Controller>();
  steer->_controllerTypes = Gorgostomp::ControllerTypes::Mobile;
  steer->_playerChild = child->transform();
  steer->_playerVisual = visual->transform();

  GameObject* camera =
      Pose("Main Camera", pivot->transform(), {-10.0f, 7.5f, 0.0f}, {26.0f, 90.0f, 0.0f});
  camera->tag = "MainCamera";
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 60.0f;
  cam->farClipPlane = 400.0f;
  gm->cam = camera->AddComponent<Gorgostomp::CameraController>();

  // The tap fight: behind and beside the player, with the boss ahead in view.
  gm->FinalCamPos =
      Pose("FinalCamPos", pivot->transform(), {-6.0f, 5.0f, 6.0f}, {11.0f, 117.0f, 0.0f})
          ->transform();
  gm->FinalCamPos1 =
      Pose("FinalCamPos1", pivot->transform(), {-7.0f, 5.0f, 5.0f}, {20.0f, 130.0f, 0.0f})
          ->transform();
  gm->FianlCamPos =
      Pose("FianlCamPos", pivot->transform(), {7.0f, 3.0f, 1.5f}, {10.0f, -100.0f, 0.0f});
  GameObject* fake =
      Pose("FakeCam", pivot->transform(), {7.0f, 3.0f, 1.5f}, {10.0f, -100.0f, 0.0f});
  auto* fakeCam = fake->AddComponent<eng::Camera>();
  fakeCam->depth = -1.0f;  // never takes over the view from the main camera
  fakeCam->clearFlags = eng::CameraClearFlags::Depth;
  fake->SetActive(false);
  gm->FakeCam = fakeCam;
}

void BuildBoss() {
  DinoStyle style{"Boss",
                  Color::FromBytes(110, 40, 45),
                  Color::FromBytes(210, 150, 120),
                  Color::FromBytes(240, 230, 210),
                  false,
                  1.2f,
                  1.1f,
                  1.35f,
                  0.1f,
                  1.2f,
                  Accent::Horns};
  static const DinoColours colours = MakeColours(style);
  GameObject* boss = GameObject::Create("Boss");
  boss->tag = "Boss";
  boss->AddComponent<eng::Animator>();
  // The boss's own animator (on its root) poses the whole figure.
  GameObject* figure =
      BuildDinoModel("BossModel", style, colours, kEvolutionStages - 1, boss->transform(), false);
  figure->transform()->SetLocalScale(Vector3::one() * 3.2f);
  auto* trigger = boss->AddComponent<eng::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {3.0f, 5.0f, 4.0f};
  trigger->center = {0.0f, 2.5f, 0.0f};
  auto* rb = boss->AddComponent<eng::Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  // The grip the player body grabs in carry-the-boss levels (a "Bad" trigger on the boss).
  GameObject* grip = GameObject::Create("Grip", boss->transform());
  grip->tag = "Bad";
  grip->transform()->SetLocalPosition({0.0f, 1.0f, 1.5f});
  auto* gripTrigger = grip->AddComponent<eng::BoxCollider>();
  gripTrigger->isTrigger = true;
  gripTrigger->size = {3.0f, 2.0f, 1.0f};
  auto* component = boss->AddComponent<Gorgostomp::Boss>();
  component->bossType = 1;
  component->c = trigger;
  component->ease = eng::Ease::OutQuad;
}

void BuildTattoMachine(Gorgostomp::GameManager* gm) {
  static const MaterialPtr metal = Material::Create("TattoMetal", Color::FromBytes(120, 125, 135));
  static const MaterialPtr light = Material::Create("TattoLight", Color::FromBytes(255, 90, 160));
  GameObject* machine = GameObject::Create("TattoMachine");
  machine->transform()->SetPosition({-5.0f, 0.0f, 6.0f});
  machine->AddComponent<eng::Animator>();
  GameObject* base = eng::CreatePrimitive(PrimitiveType::Cube, "Base", machine->transform());
  base->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
  base->transform()->SetLocalScale({1.4f, 1.0f, 1.0f});
  base->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(metal);
  GameObject* arm = eng::CreatePrimitive(PrimitiveType::Cylinder, "Arm", machine->transform());
  arm->transform()->SetLocalPosition({0.3f, 1.6f, 0.0f});
  arm->transform()->SetLocalScale({0.2f, 0.7f, 0.2f});
  arm->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(metal);
  GameObject* tip = eng::CreatePrimitive(PrimitiveType::Sphere, "Needle", machine->transform());
  tip->transform()->SetLocalPosition({0.3f, 2.4f, 0.0f});
  tip->transform()->SetLocalScale(Vector3::one() * 0.4f);
  tip->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(light);
  gm->TattoMachine = machine;
}

}  // namespace

std::string SkinTemplateName(int index) {
  return "Skin_" + std::to_string(1001 + index);
}

std::shared_ptr<Gorgostomp_Mini_Game::Shop::Scripts::ShopItemListSO> CreateShopItemList() {
  using namespace Gorgostomp_Mini_Game::Shop::Scripts;
  auto list = std::make_shared<ShopItemListSO>();
  for (int i = 0; i < kSkinCount; ++i) {
    auto item = std::make_shared<ShopItemSO>();
    item->itemPrefab = SkinTemplateName(i);
    list->allShopItem.push_back(std::move(item));
  }
  return list;
}

void RegisterRunnerPrefabs() {
  // The bullet the guns fire and the floating "+"/"-3" text of the player body.
  Gorgostomp::RegisterBulletTemplate();
  Gorgostomp::RegisterPopUpTemplate();
  for (int i = 0; i < kSkinCount; ++i) {
    // One set of materials per skin, shared by every copy (drawn instanced).
    DinoColours colours = MakeColours(SkinStyles()[static_cast<size_t>(i)]);
    eng::Templates::Register(SkinTemplateName(i), [i, colours] { return BuildSkin(i, colours); });
  }
}

void BuildRunnerScene() {
  GameObject* managerGo = GameObject::Create("GameManager");
  auto* gm = managerGo->AddComponent<Gorgostomp::GameManager>();
  gm->shopItemListSO = CreateShopItemList();
  gm->LevelPrefabs = Gorgostomp::GameManager::RegisteredLevelTemplates();
  SceneSettings(gm);

  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
  auto* light = sun->AddComponent<eng::Light>();
  light->intensity = 1.05f;
  light->color = Color::FromBytes(255, 246, 230);

  BuildPlayerRig(gm);
  BuildBoss();
  BuildTattoMachine(gm);
  BuildRunnerSoundAndStorage();

  GameObject* hud = GameObject::Create("UiManager");
  auto* ui = hud->AddComponent<Gorgostomp::UiManager>();
  BuildHud(ui, gm);
  if (auto* store = eng::FindObjectOfType<Gorgostomp::StorageManager>(true)) {
    store->PointText = ui->PointText;
  }
}

}  // namespace gs::content
