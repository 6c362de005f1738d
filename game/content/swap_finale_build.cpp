/*
 * Builds two object trees in code: the swap scene's screen UI and the boss fight waiting beyond
 * the finish. Each builder hands its results over by filling reference fields on one component,
 * dino_swap::UI or dino_swap::Collsion, so other code reaches the widgets and objects through
 * those fields. The finale registers its shot templates first and passes them on by name. It tells
 * the heroes apart by the Type of the CollsionDetectors under the pair, so these must be in place,
 * with Type set, before it is called.
 */
#include "game/content/swap_finale_build.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/content/dino_models.h"
#include "game/content/ui_build.h"
#include "game/runner/scene_helpers.h"
#include "game/swap/boss.h"
#include "game/swap/collsion_detector.h"
#include "game/swap/collsion_finale.h"
#include "game/swap/end_scene_uis.h"
#include "game/swap/k_enemy.h"
#include "game/swap/last_projectile.h"
#include "game/swap/ui.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;
using eng::Vector3;
using ui::Label;

// The shot finds its blast, and the finale its shot, through these strings. They share one
// registry with the tank's shot of the level scene, so the names must stay distinct.
constexpr const char* kShotTemplate = "SwapFinalShot";
constexpr const char* kBlastTemplate = "SwapFinalBlast";

const Color kGold = Color::FromBytes(255, 226, 90);
const Color kGreen = Color::FromBytes(80, 200, 90);
const Color kBlue = Color::FromBytes(70, 140, 235);
const Color kOrange = Color::FromBytes(250, 150, 40);
const Color kPurple = Color::FromBytes(150, 90, 220);

// The picture and the number are offset from `at`, so moving a chip takes one number. The text
// goes out through `out`, straight into the UI field that will show the value.
void Chip(Transform* root, const std::string& name, const char* icon, Vector2 anchor, Vector2 at,
          eng::Ref<eng::Text>& out) {
  ui::Art(name + "Chip", root, "UI/panels/chip", anchor, at, {190.0f, 76.0f}, ui::kChipBorder);
  ui::Art(name + "Icon", root, icon, anchor, {at.x - 62.0f, at.y}, {56.0f, 56.0f});
  out = Label(name + "Text", root, "0", anchor, {at.x + 22.0f, at.y}, {120.0f, 60.0f}, 40);
}

// The three readouts are anchored to the top left, top middle and top right, so each keeps to its
// own edge when the canvas changes width.
void BuildHud(dino_swap::UI* s, Transform* root) {
  eng::Text* level = Label("LevelText", root, "LEVEL 1", {0.0f, 1.0f}, {150.0f, -60.0f},
                           {260.0f, 60.0f}, 40);
  level->color = Color::FromBytes(255, 236, 120);
  s->LevelText = level;
  Chip(root, "Gems", "UI/icons/gem", {0.5f, 1.0f}, {10.0f, -60.0f}, s->HudPointText);
  Chip(root, "Coins", "UI/coin", {1.0f, 1.0f}, {-115.0f, -60.0f}, s->totalText);
}

eng::Button* RoundButton(const std::string& name, Transform* parent, const std::string& caption,
                         Vector2 at) {
  eng::Button* b = ui::MakeButton(name, parent, caption, ui::kCentre, at, {120.0f, 120.0f},
                                  kBlue, 64);
  // The round picture is optional dressing: a button without an Image keeps its plain look and
  // still gets its caption.
  if (auto* img = b->GetComponent<eng::Image>()) {
    ui::Skin(img, "UI/buttons/round_blue");
  }
  return b;
}

// Unlike the tap-fast and score panels, this one is not switched off after building, so it is the
// panel on show at first.
void BuildStartPanel(dino_swap::UI* s, Transform* root) {
  GameObject* start = ui::Panel("StartUI", root);
  Transform* t = start->transform();
  Label("Title", t, "DINO SWAP", ui::kCentre, {0.0f, 420.0f}, {640.0f, 120.0f}, 84)->color = kGold;
  Label("Hint", t, "CHOOSE YOUR PAIR", ui::kCentre, {0.0f, 320.0f}, {600.0f, 70.0f}, 40);
  // The chooser's preview models stand in the world behind this spot.
  ui::Place(GameObject::Create("PairPreview", t), ui::kCentre, {0.0f, 40.0f}, {440.0f, 440.0f});
  s->PreviousBtn = RoundButton("PreviousBtn", t, "<", {-270.0f, 40.0f});
  s->NextBtn = RoundButton("NextBtn", t, ">", {270.0f, 40.0f});
  s->StartBtn = ui::MakeButton("StartBtn", t, "START", ui::kCentre, {0.0f, -380.0f},
                               {440.0f, 140.0f}, kGreen, 60);
  s->StartUI = start;
}

void BuildTapFastPanel(dino_swap::UI* s, Transform* root) {
  GameObject* panel = ui::Panel("TapFastPanel", root);
  Transform* t = panel->transform();
  Label("TapFast", t, "TAP FAST!", ui::kCentre, {0.0f, -250.0f}, {640.0f, 120.0f}, 90)->color =
      kGold;
  // Frame and fill are siblings under one bar object and the fill comes second, so it lies over
  // the frame. It measures 494 by 40 inside 520 by 60, which leaves a rim of 13 at the sides and
  // 10 above and below.
  GameObject* bar = GameObject::Create("TapBar", t);
  const Vector2 size{520.0f, 60.0f};
  ui::Place(bar, ui::kCentre, {0.0f, -360.0f}, size);
  ui::Art("Back", bar->transform(), "UI/bars/frame", ui::kCentre, {}, size, ui::kBarFrameBorder);
  eng::Image* fill = ui::Art("Fill", bar->transform(), "UI/bars/fill_gold", ui::kCentre, {},
                             {size.x - 26.0f, size.y - 20.0f});
  // The bar grows by fill amount, not by resizing: at 0.25 the left quarter of the picture shows,
  // and it starts empty at 0. Timer points at this image rather than at the bar, so code that
  // drives it needs only the amount.
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillOrigin = eng::Image::OriginLeft;
  fill->SetFillAmount(0.0f);
  s->Timer = fill;
  panel->SetActive(false);
  s->TapFastPanel = panel;
}

// The caption is right-aligned towards the coin and the number left-aligned away from it, so both
// keep their distance to the coin whatever their length. `y` shifts the whole row together.
void ScoreRow(Transform* t, const std::string& name, const std::string& caption, float y,
              eng::Ref<eng::Text>& out) {
  Label(name + "Caption", t, caption, ui::kCentre, {-130.0f, y}, {260.0f, 70.0f}, 40,
        eng::TextAnchor::MiddleRight);
  ui::Art(name + "Coin", t, "UI/coin", ui::kCentre, {40.0f, y}, {60.0f, 60.0f});
  out = Label(name, t, "0", ui::kCentre, {190.0f, y}, {200.0f, 70.0f}, 48,
              eng::TextAnchor::MiddleLeft);
  out->color = kGold;
}

void BuildScoreScreen(dino_swap::UI* s, Transform* root) {
  // The full-screen backdrop doubles as the panel: everything else hangs below it, so switching
  // CompleteUI on or off takes the whole screen with it.
  eng::Image* dim = ui::FullImage("CompleteUI", root, Color::white());
  dim->sprite = Gorgostomp::LoadUiSprite("UI/end/backdrop");
  GameObject* panel = dim->gameObject();
  Transform* t = panel->transform();
  ui::Art("RibbonArt", t, "UI/end/ribbon", ui::kCentre, {0.0f, 420.0f}, {680.0f, 160.0f});
  Label("Heading", t, "LEVEL COMPLETE!", ui::kCentre, {0.0f, 428.0f}, {560.0f, 90.0f}, 50)
      ->color = Color::FromBytes(40, 22, 0);
  s->GradeText = Label("GradeText", t, "", ui::kCentre, {0.0f, 290.0f}, {600.0f, 100.0f}, 72);
  s->GradeText->color = kGold;
  s->BonusText = Label("BonusText", t, "", ui::kCentre, {0.0f, 200.0f}, {600.0f, 60.0f}, 36);
  ScoreRow(t, "PointText", "COINS", 100.0f, s->PointText);
  ScoreRow(t, "NormalCoin", "REWARD", 10.0f, s->NormalCoin);

  // The caption is empty because the button's face is put together from four children. Only the
  // amount is kept in a field; the pictures and the "x2" stay as built.
  eng::Button* multiply = ui::MakeButton("RewardAdBtn", t, "", ui::kCentre, {0.0f, -150.0f},
                                         {500.0f, 140.0f}, kPurple, 48);
  Transform* mt = multiply->transform();
  ui::Art("Video", mt, "UI/end/video", ui::kCentre, {-170.0f, 0.0f}, {80.0f, 80.0f});
  Label("Caption", mt, "x2", ui::kCentre, {-70.0f, 0.0f}, {120.0f, 80.0f}, 52);
  ui::Art("Coin", mt, "UI/coin", ui::kCentre, {40.0f, 0.0f}, {56.0f, 56.0f});
  s->Multiplied = Label("Multiplied", mt, "0", ui::kCentre, {150.0f, 0.0f}, {180.0f, 80.0f}, 52,
                        eng::TextAnchor::MiddleLeft);
  s->RewardAdBtn = multiply;
  s->NextButton = ui::MakeButton("NextButton", t, "NEXT", ui::kCentre, {0.0f, -320.0f},
                                 {440.0f, 130.0f}, kGreen, 56);
  s->btnMarket = ui::MakeButton("btnMarket", t, "MARKET", ui::kCentre, {-125.0f, -470.0f},
                                {230.0f, 110.0f}, kOrange, 40);
  s->btnHome = ui::MakeButton("btnHome", t, "HOME", ui::kCentre, {125.0f, -470.0f},
                              {230.0f, 110.0f}, kBlue, 40);
  // EndSceneUIS sits on the panel object itself, so it goes on and off together with the screen.
  panel->AddComponent<dino_swap::EndSceneUIS>();
  panel->SetActive(false);
  s->CompleteUI = panel;
}

void RegisterShotTemplates() {
  // The finale is built with each level, so a second call must find the work done. Testing the
  // shot alone is enough because both templates are registered together.
  if (eng::Templates::Find(kShotTemplate)) return;
  eng::Templates::Register(kShotTemplate, [] {
    // The root takes a tenth of the charge ball's scale; the look inside makes up for it.
    GameObject* shot = GameObject::Create("FinalShot");
    GameObject* look = eng::CreatePrimitive(eng::PrimitiveType::Sphere, "Look", shot->transform());
    look->GetComponent<eng::MeshRenderer>()->material()->color = Color::FromBytes(120, 220, 255);
    look->transform()->SetLocalScale({8.0f, 8.0f, 8.0f});
    // The radius is half the look's scale of 8, so the trigger fits the visible ball at whatever
    // scale the root gets: a root scale of 0.1 gives a ball 0.8 wide and a radius of 0.4.
    auto* hit = shot->AddComponent<eng::SphereCollider>();
    hit->isTrigger = true;
    hit->radius = 4.0f;
    shot->AddComponent<eng::Rigidbody>()->isKinematic = true;
    auto* p = shot->AddComponent<dino_swap::LastProjectile>();
    p->Explosion = kBlastTemplate;
    return shot;
  });
  eng::Templates::Register(kBlastTemplate, [] {
    GameObject* blast = eng::CreatePrimitive(eng::PrimitiveType::Sphere, "FinalBlast");
    blast->GetComponent<eng::MeshRenderer>()->material()->color = Color::FromBytes(255, 170, 60);
    blast->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
    // The blast swells from 1.5 to 4 in 0.4 seconds and is removed at 0.5. Keep the removal later
    // than the growth, or the object goes while it is still being scaled.
    eng::DOScale(blast->transform(), 4.0f, 0.4f);
    eng::Object::Destroy(blast, 0.5f);
    return blast;
  });
}

// The ball hangs on the pair and travels with it, hidden until other code shows it. Its first size
// is dino_swap's own constant, so game code and builder agree on where the growth begins.
GameObject* ChargeBall(const std::string& name, Transform* parent, Vector3 at) {
  GameObject* ball = eng::CreatePrimitive(eng::PrimitiveType::Sphere, name, parent);
  ball->GetComponent<eng::MeshRenderer>()->material()->color = Color::FromBytes(120, 220, 255);
  ball->transform()->SetLocalPosition(at);
  const float size = dino_swap::kBallStartScale;
  ball->transform()->SetLocalScale({size, size, size});
  ball->SetActive(false);
  return ball;
}

// The trigger on the wall's root spans the wall as a whole, from the ground to 3 units up, while
// each brick has a collider of its own. `index` only affects the name and the tint.
GameObject* BuildWall(Transform* track, float z, int index) {
  GameObject* wall = GameObject::Create("Wall" + std::to_string(index), track);
  wall->tag = "Wall";
  wall->transform()->SetLocalPosition({0.0f, 0.0f, z});
  auto* box = wall->AddComponent<eng::BoxCollider>();
  box->center = {0.0f, 1.5f, 0.0f};
  box->size = {8.0f, 3.0f, 0.6f};
  box->isTrigger = true;
  // First child: the bricks; last child: the wall's base.
  GameObject* bricks = GameObject::Create("Bricks", wall->transform());
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) {
      GameObject* brick = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Brick", bricks->transform());
      // Bricks 1.5 wide stand 1.6 apart, which leaves joints of 0.1. Row 0 runs from x -3.2 to
      // 3.2; row 1 is shifted by 0.4 and runs from -2.8 to 3.6, so the upright joints do not line
      // up.
      brick->transform()->SetLocalPosition({-3.2f + 1.6f * col + (row % 2) * 0.4f, 0.5f + row, 0.0f});
      brick->transform()->SetLocalScale({1.5f, 0.95f, 0.6f});
      brick->AddComponent<eng::BoxCollider>();
      auto* rb = brick->AddComponent<eng::Rigidbody>();
      // The bricks hold still until something frees them. Gravity is off as well, so clearing
      // isKinematic alone does not make them fall.
      rb->isKinematic = true;
      rb->useGravity = false;
    }
  }
  // The base has to be created after the bricks and stay last; a child added after it would take
  // its place in the order.
  GameObject* base = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Base", wall->transform());
  base->transform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
  base->transform()->SetLocalScale({8.2f, 0.1f, 0.8f});
  auto* w = wall->AddComponent<dino_swap::Wall>();
  w->color = index % 2 ? Color::FromBytes(200, 110, 70) : Color::FromBytes(225, 140, 80);
  return wall;
}

}  // namespace

dino_swap::UI* BuildSwapUi(Transform* canvasParent) {
  if (!canvasParent) {
    eng::Log::Warn("swap UI: no canvas to build under; no UI");
    return nullptr;
  }
  GameObject* go = ui::Panel("UI", canvasParent);
  auto* s = go->AddComponent<dino_swap::UI>();
  Transform* root = go->transform();
  // Later siblings draw over earlier ones, so this order is also the stacking: the score screen
  // covers the HUD and the fade covers everything.
  BuildHud(s, root);
  BuildStartPanel(s, root);
  BuildTapFastPanel(s, root);
  BuildScoreScreen(s, root);
  eng::Image* fade = ui::FullImage("FadeIn", root, Color{0.0f, 0.0f, 0.0f, 0.85f});
  fade->gameObject()->SetActive(false);
  s->FadeIn = fade->gameObject();
  return s;
}

void BuildSwapFinale(Transform* heroPair, Transform* bossRoot,
                     const dino_swap::SwapLevelTemplate& level) {
  if (!heroPair || !bossRoot) {
    eng::Log::Warn("swap finale: no hero pair or boss track; no finale");
    return;
  }
  RegisterShotTemplates();
  GameObject* pair = heroPair->gameObject();
  // The sensor sits on the pair's holder because Collsion is added to that same object and
  // receives its trigger events. At 12 wide it reaches well past both heroes.
  auto* sensor = pair->AddComponent<eng::BoxCollider>();
  sensor->isTrigger = true;
  sensor->center = {0.0f, 1.0f, 0.0f};
  sensor->size = {12.0f, 2.0f, 1.0f};
  // BuildPair already gives the holder a body; this serves a pair that comes without one.
  if (!pair->GetComponent<eng::Rigidbody>()) {
    auto* rb = pair->AddComponent<eng::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
  }

  // The boss stands at the track's start facing the heroes; the walls wait behind it.
  GameObject* boss = GameObject::Create("Boss", bossRoot);
  boss->tag = "Boss";
  GameObject* model = GameObject::Create("BossModel", boss->transform());
  model->AddComponent<eng::Animator>();
  // Only the model is turned. The track's +z points away from the heroes, so the Boss object keeps
  // the track's axes and a move along +z still drives it back towards the walls.
  model->transform()->SetLocalRotation(eng::Quaternion::Euler({0.0f, 180.0f, 0.0f}));
  BuildBossModel(model->transform(), 0);
  auto* bossBox = boss->AddComponent<eng::BoxCollider>();
  bossBox->isTrigger = true;
  bossBox->center = {0.0f, 2.5f, 0.0f};
  bossBox->size = {4.0f, 5.0f, 3.0f};
  auto* bossRb = boss->AddComponent<eng::Rigidbody>();
  bossRb->isKinematic = true;
  bossRb->useGravity = false;
  boss->AddComponent<dino_swap::Boss>();
  int i = 0;
  for (const dino_swap::WallSpec& w : level.walls) BuildWall(bossRoot, w.z, i++);

  // Where the shots gather before they fly at the boss: between the pair's stop and the boss.
  GameObject* finalPos = GameObject::Create("FinalPos", bossRoot);
  // Negative z lies on the heroes' side. The marker stands halfway across the gap but at least 2
  // units out: a gap of 10 gives -5, a gap of 3 gives -2 instead of -1.5. No field refers to it
  // here, so its name must be kept.
  finalPos->transform()->SetLocalPosition({0.0f, 2.5f, -std::max(2.0f, level.bossGap * 0.5f)});

  auto* finale = pair->AddComponent<dino_swap::Collsion>();
  finale->Boss1 = boss;
  finale->Sphere = ChargeBall("Sphere", heroPair, {-1.5f, 2.2f, 1.5f});
  finale->Sphere1 = ChargeBall("Sphere1", heroPair, {1.5f, 2.2f, 1.5f});
  // The shoot points repeat the positions of the charge balls, so a shot leaves from where its
  // ball hung. The sign of x picks the field: -1.5 fills ShootPos, 1.5 fills ShootPos1. Move balls
  // and points together.
  for (auto [name, x] : {std::pair{"ShootPos", -1.5f}, std::pair{"ShootPos1", 1.5f}}) {
    GameObject* at = GameObject::Create(name, heroPair);
    at->transform()->SetLocalPosition({x, 2.2f, 1.5f});
    (x < 0 ? finale->ShootPos : finale->ShootPos1) = at->transform();
  }
  // Type 0 becomes Hero1 and any other value Hero2; with two of one type, the later one wins. The
  // start positions are the heroes' local positions at this moment, so call this while they stand
  // where they should return to.
  for (auto* cd : heroPair->gameObject()->GetComponentsInChildren<dino_swap::CollsionDetector>(true)) {
    GameObject* hero = cd->gameObject();
    if (cd->Type == 0) {
      finale->Hero1 = hero;
      finale->Hero1Model = hero;
      finale->H1start = hero->transform()->localPosition();
    } else {
      finale->Hero2 = hero;
      finale->Hero2Model = hero;
      finale->H2Start = hero->transform()->localPosition();
    }
  }
  finale->FinalShootProjectile = kShotTemplate;
  finale->FinalShootProjectile1 = kShotTemplate;
  finale->ease = eng::Ease::OutCubic;
}

}  // namespace gs::content
