// The tap-fight scene "Boss": the arena, both fighters, the fight manager and the fight's HUD.
#include "game/content/boss_scene.h"

#include <iterator>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/dino_models.h"
#include "game/content/runner_scene.h"
#include "game/content/scene_build.h"
#include "game/content/ui_build.h"
#include "game/runner/camera_controller.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/scene_rule.h"
#include "game/runner/screens/end_screen_look.h"
#include "game/runner/sound_manager.h"
#include "game/runner/transform/dt_boss_ui.h"
#include "game/runner/transform/dt_fight_manager.h"
#include "game/runner/transform/dt_fighter.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/services/notch_fix.h"
#include "game/ui/boss_rotator.h"
#include "game/ui/boss_skull.h"
#include "game/ui/boss_ui.h"
#include "game/ui/fight_manager.h"
#include "game/ui/fighter.h"
#include "game/ui/health_bar.h"
#include "game/fx/scene_fx.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::Transform;
using eng::Vector2;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;

// Where the fighters stand: the player facing +Z, the boss across from it facing -Z.
constexpr Vector3 kPlayerAt{-0.4f, 0.0f, 0.0f};
// The ring's centre and both fighters' facings are worked out from this point, so they follow when
// it moves. The camera's position and aim are fixed numbers and have to be adjusted by hand.
constexpr Vector3 kBossAt{0.8f, 0.0f, 9.0f};
constexpr Color kInk = Color::FromBytes(40, 22, 0);  // text on the gold ribbon
constexpr Color kShadow{0.05f, 0.06f, 0.16f, 0.85f};

// ---------------------------------------------------------------------------------------------
// The arena.

void Arena(bool transformMode) {
  // An evening sky for the main fight, a clear blue one for the transform mode's.
  MaterialPtr sky = transformMode
                        ? Material::Create("DTBossSky", Color::FromBytes(70, 140, 235))
                        : Material::Create("BossSky", Color::FromBytes(250, 150, 80));
  sky->SetColor("_GroundColor", transformMode ? Color::FromBytes(190, 225, 255)
                                              : Color::FromBytes(255, 220, 160));
  // The sky, fog and ambient light are global settings, not objects of the scene, so each build
  // sets all of them and nothing is left over from the scene before.
  eng::RenderSettings::skybox = sky;
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogMode = eng::FogMode::Linear;
  // Linear fog starts at 30 units. The boss stands about 20 units from the camera, so both
  // fighters stay clear and only the far ground fades.
  eng::RenderSettings::fogStartDistance = 30.0f;
  eng::RenderSettings::fogEndDistance = 120.0f;
  eng::RenderSettings::fogColor =
      transformMode ? Color::FromBytes(196, 222, 250) : Color::FromBytes(250, 214, 170);
  eng::RenderSettings::ambientLight = Color(0.46f, 0.44f, 0.44f, 1.0f);

  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform()->SetEulerAngles({45.0f, -35.0f, 0.0f});
  auto* light = sun->AddComponent<eng::Light>();
  light->intensity = 1.1f;
  light->color = Color::FromBytes(255, 240, 220);

  GameObject* ground = eng::CreatePrimitive(eng::PrimitiveType::Plane, "Ground");
  ground->transform()->SetPosition({0.0f, 0.0f, 10.0f});
  ground->transform()->SetLocalScale({12.0f, 1.0f, 12.0f});
  ground->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(
      Material::Create("BossGround", Color::FromBytes(120, 180, 80)));
  // The ring the two fighters face off in.
  GameObject* ring = eng::CreatePrimitive(eng::PrimitiveType::Cylinder, "Ring");
  // Half the boss's z puts the centre at 4.5, midway between the fighters, who stand at 0 and 9.
  ring->transform()->SetPosition({0.0f, 0.0f, kBossAt.z * 0.5f});
  ring->transform()->SetLocalScale({13.0f, 0.02f, 15.0f});
  ring->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(
      Material::Create("BossRing", Color::FromBytes(214, 184, 122)));

  // One piece of scenery: the model's file name, its place, its turn about the vertical axis in
  // degrees and a uniform scale.
  struct Prop {
    const char* file;
    Vector3 at;
    float turn, scale;
  };
  const Prop props[] = {
      {"Tree_1", {-8.0f, 0.0f, 14.0f}, 20.0f, 1.2f},  {"Tree_2", {8.5f, 0.0f, 16.0f}, 80.0f, 1.3f},
      {"Tree_3", {-11.0f, 0.0f, 6.0f}, 140.0f, 1.1f}, {"Boulder_1", {7.0f, 0.0f, 5.0f}, 0.0f, 1.0f},
      {"Boulder_2", {-6.5f, 0.0f, 20.0f}, 60.0f, 1.4f}, {"Bush", {5.0f, 0.0f, 21.0f}, 0.0f, 1.2f},
      {"Flowers", {-4.5f, 0.0f, -1.0f}, 30.0f, 1.0f},  {"Boulder_3", {10.0f, 0.0f, 11.0f}, 200.0f, 1.1f},
  };
  GameObject* scenery = GameObject::Create("Scenery");
  for (const Prop& p : props) {
    // The holder takes the place, turn and scale, so the loaded model below it keeps whatever
    // transform it came with.
    GameObject* holder = Pose(p.file, scenery->transform(), p.at, {0.0f, p.turn, 0.0f});
    holder->transform()->SetLocalScale(Vector3::one() * p.scale);
    eng::InstantiateModel(*eng::LoadModel(std::string("models/props/") + p.file),
                          holder->transform(), p.file);
  }
}

// ---------------------------------------------------------------------------------------------
// The fighters.

// The transform forms the transform fight picks its player from (the largest variant of each).
constexpr const char* kTransformForms[] = {"Default", "Aqua", "Bird", "Rock", "climber"};
// The three boss models of the transform fight, in "BossNo1" order.
constexpr int kTransformBosses[] = {0, 2, 4};

// A transform form as a fight candidate: its root holds the Animator, the loaded model below.
GameObject* TransformForm(const std::string& form, Transform* parent) {
  // The form's text goes into both the object name and the model path, so "Aqua" loads
  // models/transform/Aqua_3. An entry in kTransformForms must match its file name, including the
  // lower-case "climber".
  GameObject* model = GameObject::Create("Player_" + form, parent);
  model->AddComponent<eng::Animator>();
  // The scale sits on the root that holds the Animator, so it applies to the body below and to the
  // hit burst BuildPlayer adds later.
  model->transform()->SetLocalScale(Vector3::one() * 1.6f);
  eng::InstantiateModel(*eng::LoadModel("models/transform/" + form + "_3"), model->transform(),
                        "Body");
  return model;
}

// The player's candidates, each with its red hit burst, all hidden (the fighter shows one).
void BuildPlayer(Gorgostomp::FightManager* manager, Gorgostomp::Fighter* fighter) {
  GameObject* player = fighter->gameObject();
  player->transform()->SetPosition(kPlayerAt);
  // The facing comes from the two positions. The boss is 1.2 to the side and 9 ahead, so the
  // player turns about 7.6 degrees off straight ahead.
  player->transform()->SetRotation(eng::Quaternion::LookRotation(kBossAt - kPlayerAt));
  fighter->_manager = manager;
  std::vector<GameObject*> candidates;
  // One builder serves both fights, so the fighter's actual class decides here whether the
  // candidates are transform forms or skins.
  if (dynamic_cast<Gorgostomp::DTFighter*>(fighter)) {
    for (const char* form : kTransformForms) {
      candidates.push_back(TransformForm(form, player->transform()));
    }
  } else {
    for (int skin = 0; skin < kSkinCount; ++skin) {
      // The largest evolution model of each skin; the smaller ones are not needed here.
      std::vector<GameObject*> models = BuildSkinModels(skin, player->transform());
      // Relies on BuildSkinModels returning at least one model, with the largest last.
      GameObject* model = models.back();
      for (GameObject* smaller : models) {
        if (smaller != model) eng::Object::Destroy(smaller);
      }
      model->name = "Player_" + std::to_string(skin);
      candidates.push_back(model);
    }
  }
  // The order is kept: _players[i] is skin i in the main fight and kTransformForms[i] in the
  // transform fight. Reordering or skipping a candidate shifts each index after it.
  for (GameObject* model : candidates) {
    model->SetActive(false);
    // The burst is a child of its candidate, so it is hidden and shown together with that model.
    Burst("HitFX", model->transform(), {0.0f, 1.0f, 0.6f}, Color::FromBytes(230, 40, 40), 30,
          3.0f, 0.18f, 0.5f);
    fighter->_players.emplace_back(model);
  }
  manager->Player = player;
}

// The boss models (`models`, in the order of the stored boss index), the rotation first: its
// Start moves the index on before the fighter's Start reads it.
void BuildBoss(Gorgostomp::FightManager* manager, Gorgostomp::BigBoss* rotation,
               Gorgostomp::FighterBoss* fighter, const std::vector<int>& models, bool spinAndPoof) {
  GameObject* boss = fighter->gameObject();
  boss->transform()->SetPosition(kBossAt);
  // Built from the same two points as the player's facing but reversed, so the fighters look
  // straight at each other.
  boss->transform()->SetRotation(eng::Quaternion::LookRotation(kPlayerAt - kBossAt));
  fighter->_manager = manager;
  // The names count positions, not models: with the transform list {0, 2, 4}, Boss_1 holds model
  // 2.
  for (size_t k = 0; k < models.size(); ++k) {
    GameObject* holder = GameObject::Create("Boss_" + std::to_string(k), boss->transform());
    holder->AddComponent<eng::Animator>();
    // A head taller than its own figure: the boss towers over the player's dinosaur.
    BuildBossModel(holder->transform(), models[k])->transform()->SetLocalScale(Vector3::one() * 1.25f);
    Burst("HitFX", holder->transform(), {0.0f, 3.0f, 1.8f}, Color::FromBytes(255, 200, 60), 40,
          5.0f, 0.25f, 0.6f);
    if (spinAndPoof) {
      auto* spin = holder->AddComponent<Gorgostomp::SimpleRotator>();
      spin->Speed = 900.0f;
      spin->RotationVector = {0.0f, 1.0f, 0.0f};
      // The spin is prepared but switched off, so the boss stands still until the component is
      // enabled.
      spin->SetEnabled(false);
    }
    holder->SetActive(false);
    // Both lists are filled in the same pass, so one index means the same boss to the rotation and
    // to the fighter. Adding a holder to only one of them would break that.
    rotation->_bosses.emplace_back(holder);
    fighter->_bosses.emplace_back(holder);
  }
  // These effects hang from the boss object rather than from a holder, so one set serves all the
  // models and still plays when a holder is hidden.
  if (spinAndPoof) {
    // The defeat: a cloud of smoke, then a shower of dark sparks where the boss stood.
    fighter->PoofFX = Burst("PoofFX", boss->transform(), {0.0f, 2.5f, 0.8f},
                            Color::FromBytes(245, 245, 250), 90, 6.0f, 0.6f, 0.9f);
    fighter->SkullFX = Burst("SkullFX", boss->transform(), {0.0f, 2.0f, 0.8f},
                             Color::FromBytes(120, 60, 170), 70, 4.0f, 0.35f, 1.2f, -0.3f);
    // With the sparks, the skull of the kit's icon rises from where the boss stood.
    GameObject* skull = eng::CreatePrimitive(eng::PrimitiveType::Quad, "Skull");
    MaterialPtr art = Material::Create("Skull", Color(1.0f, 1.0f, 1.0f, 0.98f));
    art->mainTexture = Gorgostomp::LoadUiSprite("UI/icons/skull");
    art->EnableKeyword("_EMISSION");
    art->emissionColor = Color(0.45f, 0.45f, 0.45f, 1.0f);
    skull->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(art);
    // The skull is a hidden object with no parent, so SkullPop on the sparks' object needs the
    // direct reference given below to bring it up.
    skull->SetActive(false);
    // SkullFX has to be assigned before this line, because the component is added to that burst's
    // object.
    auto* pop = fighter->SkullFX->gameObject()->AddComponent<Gorgostomp::SkullPop>();
    pop->skull = skull;
    pop->size = 3.0f;
  }
  manager->Boss = boss;
}

// An object at `at` looking at `target`.
GameObject* LookingAt(const std::string& name, Vector3 at, Vector3 target) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(at);
  // The target must differ from the position, or there is no direction to look along.
  go->transform()->SetRotation(eng::Quaternion::LookRotation(target - at));
  return go;
}

void BuildCamera(Gorgostomp::FightManager* manager) {
  // High behind the player and to its right: both fighters whole in the tall picture.
  GameObject* camera = LookingAt("Main Camera", {5.5f, 6.8f, -9.5f}, {0.0f, 2.2f, 4.8f});
  camera->tag = "MainCamera";
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 60.0f;
  cam->farClipPlane = 300.0f;
  // The winner's close-up when the fight ends.
  GameObject* final = LookingAt("CamFinalPos", {4.0f, 3.6f, -5.0f}, {kPlayerAt.x, 1.6f, 1.0f});
  // The marker has no camera of its own; the controller gets its transform as the place for the
  // closing shot, and the manager so that it can follow the fight.
  auto* controller = camera->AddComponent<Gorgostomp::CameraController>();
  controller->_camFinalPos = final->transform();
  controller->_mamanger = manager;
}

// ---------------------------------------------------------------------------------------------
// The HUD.

using ui::Label;
using ui::Place;

// A label with a dark copy just behind it.
eng::Text* Shadowed(const std::string& name, Transform* parent, const std::string& text,
                    Vector2 position, Vector2 size, int fontSize) {
  // The shadow is made first, so it is the earlier sibling and is drawn underneath, 4 units lower.
  // Only the front label is returned: a caller that changes its text later leaves the old text in
  // the shadow, so this suits fixed captions.
  eng::Text* shadow = Label(name + "Shadow", parent, text, ui::kCentre,
                            position + Vector2{0.0f, -4.0f}, size, fontSize);
  shadow->color = kShadow;
  return Label(name, parent, text, ui::kCentre, position, size, fontSize);
}

// A health bar: back, icon and (third child) the fill, which the HUD's blink flashes.
GameObject* HealthBar(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position,
                      const char* icon, const char* fillSprite) {
  GameObject* bar = GameObject::Create(name, parent);
  Place(bar, anchor, position, {520.0f, 52.0f});
  // The frame is 480 wide and sits 20 right of the centre of a 520-wide bar, so it runs from -220
  // to 260. That leaves 40 units free at the left end for the icon.
  ui::Art("Back", bar->transform(), "UI/bars/frame", ui::kCentre, {20.0f, 0.0f}, {480.0f, 52.0f},
          ui::kBarFrameBorder);
  ui::Art("Icon", bar->transform(), icon, {0.0f, 0.5f}, {26.0f, 0.0f}, {68.0f, 68.0f});
  // Must stay the third child, after Back and Icon. At 454 wide with the same offset of 20, it
  // leaves 13 units of frame showing at each end.
  eng::Image* f = ui::Art("Fill", bar->transform(), fillSprite, ui::kCentre, {20.0f, 0.0f},
                          {454.0f, 30.0f});
  // With a horizontal fill starting at the left, a falling health value empties the bar from the
  // right while the image keeps its size.
  f->type = eng::Image::Type::Filled;
  f->fillMethod = eng::Image::FillMethod::Horizontal;
  f->fillOrigin = eng::Image::OriginLeft;
  bar->AddComponent<Gorgostomp::HelasthBar>()->FillBar = f;
  return bar;
}

// Comes back visible; the callers that want it hidden at first switch it off themselves.
eng::Text* Banner(const std::string& name, Transform* parent, const std::string& text,
                  Vector2 anchor, Vector2 position, Color color, int fontSize) {
  eng::Text* label = Label(name, parent, text, anchor, position, {680.0f, 120.0f}, fontSize);
  label->color = color;
  label->outlineWidth = 6.0f;
  return label;
}

// A dimmed full-screen panel with a ribbon heading and a big icon, hidden.
GameObject* Panel(const std::string& name, Transform* parent, const char* ribbon,
                  const std::string& heading, Color ink, const char* icon, Vector2 iconSize) {
  eng::Image* dim = ui::FullImage(name, parent, Color::white());
  dim->sprite = Gorgostomp::LoadUiSprite("UI/end/backdrop");
  GameObject* panel = dim->gameObject();
  // The ribbon art and its heading share this group, so PopIn moves them as one while the backdrop
  // and the big icon stay put.
  GameObject* group = GameObject::Create("Ribbon", panel->transform());
  Place(group, ui::kCentre, {0.0f, 330.0f}, {680.0f, 160.0f});
  group->AddComponent<Gorgostomp::PopIn>();
  ui::Art("RibbonArt", group->transform(), ribbon, ui::kCentre, {}, {680.0f, 160.0f});
  eng::Text* title = Label("Heading", group->transform(), heading, ui::kCentre, {0.0f, 8.0f},
                           {500.0f, 90.0f}, 50);
  title->color = ink;
  ui::Art("Icon", panel->transform(), icon, ui::kCentre, {0.0f, 90.0f}, iconSize);
  // Hidden only once its own parts are in place. The callers go on adding a hint and a button to
  // the hidden panel, and these appear with it.
  panel->SetActive(false);
  return panel;
}

eng::Button* PanelButton(const std::string& name, Transform* parent, const std::string& caption,
                         const char* icon) {
  eng::Button* button = ui::MakeButton(name, parent, caption, ui::kCentre, {0.0f, -240.0f},
                                       {480.0f, 150.0f}, Color::white(), 54);
  button->gameObject()->GetComponent<eng::Image>()->sprite =
      Gorgostomp::LoadUiSprite("UI/end/button_green");
  // Relies on MakeButton putting the caption in as the first child.
  auto* label = button->transform()->GetChild(0)->gameObject();
  // With an icon the caption moves 30 to the right to make room; without one it stays centred. The
  // icon covers -210 to -150 inside a button that reaches from -240 to 240.
  eng::RectTransform::Of(label)->anchoredPosition = {icon ? 30.0f : 0.0f, 4.0f};
  if (icon) ui::Art("ButtonIcon", button->transform(), icon, ui::kCentre, {-180.0f, 6.0f}, {60.0f, 60.0f});
  return button;
}

// Fills either HUD class through the same field names, so a field used here must exist in both
// UiManager and DTUiManager. It also hands the fight manager its FightPanel and _PanelUi, and ties
// the end panels' buttons to `buttons`, so all three objects must exist beforehand.
template <class HudManager>
void BuildHud(HudManager* ui, Gorgostomp::FightManager* manager, Gorgostomp::BossUi* buttons) {
  GameObject* canvasGo = GameObject::Create(kBossCanvas);
  eng::RectTransform::Of(canvasGo);
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  GameObject* safe = ui::Panel("SafeArea", canvasGo->transform());
  safe->AddComponent<Morvik::NotchFix>();
  // Everything below hangs from SafeArea rather than from the canvas, so the whole HUD sits inside
  // the object that carries NotchFix.
  Transform* root = safe->transform();

  // The gold colour goes to the front label only; the shadow keeps kShadow.
  Shadowed("Title", root, "BOSS FIGHT", {0.0f, 560.0f}, {600.0f, 80.0f}, 56)->color =
      Color::FromBytes(255, 220, 80);

  // The bars: the boss's at the top, the player's at the foot.
  GameObject* fight = ui::Panel("FightUi", root);
  // Offsets count from the anchor: -170 reaches down from the top edge here, and the player's 150
  // reaches up from the bottom edge, so the bars keep their distance from the edges on screens of
  // different heights.
  ui->EnemyHealthBar = HealthBar("EnemyHealthBar", fight->transform(), {0.5f, 1.0f},
                                 {0.0f, -170.0f}, "UI/icons/boss", "UI/bars/fill_red");
  ui->PlayerHealthBar = HealthBar("PlayerHealthBar", fight->transform(), {0.5f, 0.0f},
                                  {0.0f, 150.0f}, "UI/icons/heart", "UI/bars/fill_green");
  eng::Text* finish = Banner("FinishHim", fight->transform(), "FINISH HIM!", ui::kCentre,
                             {0.0f, 300.0f}, Color::FromBytes(255, 90, 70), 76);
  finish->gameObject()->SetActive(false);
  // FinishHim and TapFastPanel are children of FightUi, so they can be seen only while it is
  // active, even when switched on themselves.
  ui->FinishHim = finish->gameObject();
  ui->FightUi = fight;

  eng::Text* tap = Banner("TapFastPanel", fight->transform(), "TAP FAST!", {0.5f, 0.0f}, {0.0f, 300.0f},
                          Color::FromBytes(255, 220, 60), 72);
  tap->gameObject()->AddComponent<Gorgostomp::PopIn>();
  tap->gameObject()->SetActive(false);
  ui->TapFastPanel = tap->gameObject();

  // The praise flashes between the boss's bar and its head.
  eng::Text* praise = Banner("PopUpText", root, "WOW", ui::kCentre, {0.0f, 400.0f},
                             Color::FromBytes(255, 230, 80), 60);
  // This label hangs from the root, not from FightUi, so hiding the fight's own HUD does not hide
  // it.
  praise->gameObject()->SetActive(false);
  ui->PopUpText = praise;

  // The fight's controls: the whole screen takes taps; a hint says so. They go with FightUi.
  GameObject* controls = ui::Panel("FightPanel", fight->transform());
  Label("TapHint", controls->transform(), "Tap anywhere to attack", {0.5f, 0.0f}, {0.0f, 230.0f},
        {600.0f, 50.0f}, 30)
      ->color = Color::FromBytes(255, 255, 255, 220);
  // Handed to the manager switched off, so the tap hint stays out of sight until the manager turns
  // the panel on.
  controls->SetActive(false);
  manager->FightPanel = controls;

  // The intro: who fights whom and how; it goes when the fight begins.
  GameObject* intro = GameObject::Create("IntroPanel", root);
  Place(intro, ui::kCentre, {0.0f, 40.0f}, {640.0f, 480.0f});
  intro->AddComponent<Gorgostomp::PopIn>();
  ui::Art("Card", intro->transform(), "UI/panels/light", ui::kCentre, {}, {620.0f, 420.0f},
          ui::kPanelBorder);
  ui::Art("Ribbon", intro->transform(), "UI/end/ribbon", ui::kCentre, {0.0f, 200.0f},
          {640.0f, 150.0f});
  Label("Heading", intro->transform(), "BOSS ATTACK!", ui::kCentre, {0.0f, 208.0f},
        {480.0f, 80.0f}, 48)
      ->color = kInk;
  ui::Art("BossIcon", intro->transform(), "UI/icons/boss", ui::kCentre, {0.0f, 40.0f},
          {150.0f, 150.0f});
  eng::Text* how = Label("HowTo", intro->transform(), "Tap fast to strike!\nBeat it before it beats you.",
                         ui::kCentre, {0.0f, -110.0f}, {560.0f, 120.0f}, 32);
  how->color = Color::FromBytes(42, 31, 61);
  how->outlineColor = Color::white();
  intro->SetActive(false);
  manager->_PanelUi = intro;
  // The listener holds a Ref, not a raw pointer, because it stays on the manager's event and the
  // panel may have been destroyed by the time the fight starts.
  eng::Ref<GameObject> introRef(intro);
  manager->OnFightStartEvent.Add([introRef] {
    if (introRef) introRef->SetActive(false);
  });

  // The defeat and victory panels.
  GameObject* lost = Panel("EndUi", root, "UI/end/ribbon_red", "DEFEATED!", Color::white(),
                           "UI/end/broken_heart", {240.0f, 220.0f});
  Shadowed("Hint", lost->transform(), "The boss was too strong!", {0.0f, -80.0f},
           {620.0f, 70.0f}, 38);
  // Each end panel leads one way: the defeat panel's button calls Reset, the victory panel's calls
  // LoadMainScene.
  PanelButton(Gorgostomp::kBossRetryButton, lost->transform(), "TRY AGAIN", "UI/end/retry")
      ->onClick.AddPersistentListener(buttons, &Gorgostomp::BossUi::Reset);
  ui->EndUi = lost;

  GameObject* won = Panel("CompleteUI", root, "UI/end/ribbon", "VICTORY!", kInk,
                          "UI/icons/trophy", {220.0f, 220.0f});
  Shadowed("Hint", won->transform(), "Boss defeated!", {0.0f, -80.0f}, {620.0f, 70.0f}, 40);
  eng::Button* next = PanelButton(Gorgostomp::kBossContinueButton, won->transform(), "CONTINUE",
                                  nullptr);
  next->onClick.AddPersistentListener(buttons, &Gorgostomp::BossUi::LoadMainScene);
  // The way on breathes while the victory panel is up.
  gs::fx::AddBreathing(next->gameObject());
  ui->CompleteUI = won;
}

// The whole fight scene; the transform mode's differs in its classes, models and sky.
template <class Manager, class Hud, class Player, class Rotation, class Boss, class Buttons,
          class Sfx>
void BuildFightScene(const std::vector<int>& bossModels) {
  // The mode follows from the manager's class, so a caller cannot pass a flag that disagrees with
  // the classes it chose.
  constexpr bool transformMode = std::is_same_v<Manager, Gorgostomp::DTFightManager>;
  ui::InstallButtonSound();
  Arena(transformMode);

  GameObject* managerGo = GameObject::Create("FightManager");
  auto* manager = managerGo->AddComponent<Manager>();
  auto* music = managerGo->AddComponent<eng::AudioSource>();
  music->clip = eng::Resources::Load<eng::AudioClip>("sounds/BackgroundDefense");
  music->loop = true;
  // The source is only prepared here; with playOnAwake off, the music waits for an explicit start.
  music->playOnAwake = false;
  music->volume = 0.55f;

  GameObject* sound = GameObject::Create(transformMode ? "DTSoundManager" : "SoundManager");
  // Added before the sound manager, so the AudioSource is already on the object when that
  // component arrives.
  sound->AddComponent<eng::AudioSource>();
  sound->AddComponent<Sfx>();

  // The manager comes first because the camera, the player and the boss each keep a pointer to it.
  BuildCamera(manager);
  BuildPlayer(manager, GameObject::Create("Player")->AddComponent<Player>());
  GameObject* bossGo = GameObject::Create("Boss");
  // Made in a statement of its own, so it is on the object before the boss fighter. With both
  // AddComponent calls among BuildBoss's arguments, C++ would leave their order open.
  auto* rotation = bossGo->AddComponent<Rotation>();
  // The spin and the defeat effects belong to the main fight only, hence the negated mode.
  BuildBoss(manager, rotation, bossGo->AddComponent<Boss>(), bossModels, !transformMode);

  auto* buttons = GameObject::Create("BossUi")->AddComponent<Buttons>();
  // An ordinary if, so the body is compiled for both modes and DTBossUi must have nextLevel too;
  // in the transform fight it keeps its default.
  if (!transformMode) {
    // The next scene is worked out when the hook is called, after the win, and not while this
    // scene is being built.
    buttons->nextLevel = [] { gs::ApplySceneStep(gs::NextSceneAfterBossWin()); };
  }
  auto* hud = GameObject::Create(transformMode ? "DTUiManager" : "UiManager")->AddComponent<Hud>();
  BuildHud(hud, manager, buttons);
  eng::Ref<Hud> ref(hud);
  // The HUD is made after the manager, so the manager reaches it through this hook. The Ref is
  // resolved on each call, so a destroyed HUD is not reached through a stale pointer.
  manager->hooks.hud = [ref] { return Gorgostomp::FightHudOf(ref.get()); };
  // The sound manager is looked up at the moment of the hit; when there is none, the hit is simply
  // silent. The lambda captures nothing, because Sfx is fixed by the template.
  manager->hooks.gunShot = [] {
    if (auto* sm = Sfx::SharedManager()) sm->PlaySFX(sm->GunShot);
  };
  manager->hooks.hitByEnemy = [] {
    if (auto* sm = Sfx::SharedManager()) sm->PlaySFX(sm->HitByEnemySFX);
  };
}

}  // namespace

void BuildBossScene() {
  // The classes must come in the template's order: manager, HUD, player, rotation, boss, buttons,
  // sound. The numbers are the boss models by stored index, and here index and model are the same.
  BuildFightScene<Gorgostomp::FightManager, Gorgostomp::UiManager, Gorgostomp::Fighter,
                  Gorgostomp::BigBoss, Gorgostomp::FighterBoss, Gorgostomp::BossUi,
                  Gorgostomp::SoundManager>(
      {0, 1, 2, 3, 4});
}

void BuildTransformBossScene() {
  // With three models for three stored positions, index 1 brings up model 2 and index 2 brings up
  // model 4. Choosing DTFightManager also switches the sky, leaves out the spin and smoke, and
  // leaves nextLevel unset.
  BuildFightScene<Gorgostomp::DTFightManager, Gorgostomp::DTUiManager, Gorgostomp::DTFighter,
                  Gorgostomp::DTBigBoss, Gorgostomp::DTFighterBoss, Gorgostomp::DTBossUi,
                  Gorgostomp::DTSoundManager>(
      {std::begin(kTransformBosses), std::end(kTransformBosses)});
}

}  // namespace gs::content
