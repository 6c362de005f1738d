// The loader scene, the placeholder scenes of scenes not built yet, and the small UI pieces the
// runner scenes share (level map, sound and coin managers).
#include <array>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_loader.h"
#include "game/ads/adapters.h"
#include "game/ads/video_ads_manager.h"
#include "game/content/content.h"
#include "game/content/ui_build.h"
#include "game/runner/game_loader.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/scene_rule.h"
#include "game/runner/transform/dt_scene_helpers.h"
#include "game/runner/sound_manager.h"
#include "game/runner/storage_manager.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

// This colour goes both to the camera's clear colour and to the panel's full-screen image, so
// change it here rather than at either use.
constexpr Color kBackground = Color::FromBytes(32, 58, 44);
constexpr Color kBarBack = Color::FromBytes(18, 30, 24);
constexpr Color kBarFill = Color::FromBytes(120, 210, 90);
constexpr Color kButton = Color::FromBytes(240, 170, 40);

using ui::Place;

// The canvas with the higher sortingOrder draws on top: the loading panel passes 100, the
// placeholder 0. The object is created without a parent, so it is a scene root.
GameObject* CanvasRoot(const std::string& name, int sortingOrder) {
  GameObject* go = GameObject::Create(name);
  eng::RectTransform::Of(go);
  go->AddComponent<eng::Canvas>()->sortingOrder = sortingOrder;
  return go;
}

eng::Image* FullScreenImage(const std::string& name, Transform* parent, Color color) {
  return ui::FullImage(name, parent, color);
}

// The loader's boxes are raycast targets (its buttons use them as their images).
eng::Image* BoxImage(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                     Color color) {
  // Positions are offsets from the middle of the parent, so {0, -300} sits 300 units below its
  // centre. Pictures that should not catch taps have to clear raycastTarget afterwards.
  return ui::Box(name, parent, ui::kCentre, position, size, color, /*raycastTarget=*/true);
}

// The loader's labels are plain (not bold) and centred.
eng::Text* Label(const std::string& name, Transform* parent, const std::string& text,
                 Vector2 position, Vector2 size, int fontSize) {
  // Callers that want bold text set fontStyle on the returned label, as the loading text and the
  // map numbers do.
  return ui::Label(name, parent, text, ui::kCentre, position, size, fontSize,
                   eng::TextAnchor::MiddleCenter, /*bold=*/false);
}

// The camera clears to a flat colour, which is what shows wherever the scene's canvas leaves the
// screen uncovered.
void MainCamera(Color background) {
  GameObject* go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition({0.0f, 1.0f, -10.0f});
  auto* camera = go->AddComponent<eng::Camera>();
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  camera->backgroundColor = background;
}

}  // namespace

// Builds everything the first scene needs in one pass. The progress bar and text are made before
// the GameLoader, because it is handed pointers to both.
void BuildLoaderScene() {
  MainCamera(kBackground);

  ui::InstallButtonSound();

  GameObject* ads = GameObject::Create("VideoAdsManager");
  // The manager and the five network controllers sit on one object, and no references between them
  // are wired here.
  ads->AddComponent<Morvik::VideoAdsManager>();
  ads->AddComponent<Morvik::ApplovinController>();
  ads->AddComponent<Morvik::AdmobController>();
  ads->AddComponent<Morvik::FANController>();
  ads->AddComponent<Morvik::IrnSrcController>();
  ads->AddComponent<Morvik::UnityAdsController>();

  GameObject* counter = GameObject::Create("SceneLoadCounter");
  // The flag is set only after AddComponent has returned, so code that runs while the component is
  // being added still sees its default.
  counter->AddComponent<Gorgostomp::SceneLoadCounter>()->DontDestroyLoad = true;

  // Drawn above the runner scene's HUD while it covers the first moments of that scene.
  GameObject* panel = CanvasRoot("LoadingPanel", 100);
  panel->GetComponent<eng::Canvas>()->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  // The panel outlives the scene change, and so do its children, including the GameLoader created
  // below. That is how the bar can stay up while the next scene starts.
  eng::Object::DontDestroyOnLoad(panel);
  ui::Skin(FullScreenImage("Background", panel->transform(), kBackground), "UI/loader/background");
  // BoxImage makes raycast targets, so the two pictures switch that off again: they are decoration
  // and should not swallow taps.
  ui::Skin(BoxImage("Mascot", panel->transform(), {0.0f, 160.0f}, {380.0f, 380.0f}, Color::white()),
           "UI/loader/mascot")
      ->raycastTarget = false;
  ui::Skin(BoxImage("Title", panel->transform(), {0.0f, 420.0f}, {640.0f, 220.0f}, Color::white()),
           "UI/loader/logo")
      ->raycastTarget = false;

  eng::Image* barBack =
      BoxImage("LoadingBarBack", panel->transform(), {0.0f, -300.0f}, {560.0f, 52.0f}, kBarBack);
  ui::Skin(barBack, "UI/bars/frame", ui::kBarFrameBorder);
  // The fill is a child of the frame, so it moves and resizes with it and draws over it.
  GameObject* barGo = GameObject::Create("LoadingBar", barBack->transform());
  eng::RectTransform* barRt = eng::RectTransform::Of(barGo);
  barRt->Stretch();
  barRt->SetOffsetMin({10.0f, 10.0f});
  // The upper offsets are negative because they are measured from the top right corner. With a
  // frame of 560 by 52 and 10 units off each side, the fill is 540 by 32.
  barRt->SetOffsetMax({-10.0f, -10.0f});
  auto* bar = barGo->AddComponent<eng::Image>();
  ui::Skin(bar, "UI/bars/fill_gold");
  // A filled image shows only a share of itself, here growing from the left edge. It starts at 0
  // so that no full bar flashes up before the first progress update.
  bar->type = eng::Image::Type::Filled;
  bar->fillMethod = eng::Image::FillMethod::Horizontal;
  bar->fillOrigin = eng::Image::OriginLeft;
  bar->SetFillAmount(0.0f);

  eng::Text* text = Label("LoadingText", panel->transform(), "Loading", {0.0f, -370.0f},
                          {560.0f, 60.0f}, 36);
  text->fontStyle = eng::FontStyle::Bold;

  GameObject* loaderGo = GameObject::Create("GameLoader", panel->transform());
  auto* loader = loaderGo->AddComponent<Morvik::GameLoader>();
  // The loader gets its widgets through these pointers. They live in the same panel as the loader
  // itself, so they stay valid across the scene change.
  loader->progressBarImg = bar;
  loader->loadingText = text;

  // The cross-promotion catalogue, loader and screens, kept across scene loads.
  Morvik::BuildAdObjects();
}

// Stands in for a scene that has no builder yet: a message with the scene's name and one button
// that moves the game on, so the flow does not stop here.
void BuildPlaceholderScene(const std::string& sceneName) {
  MainCamera(Color::FromBytes(40, 40, 48));
  GameObject* canvas = CanvasRoot(kPlaceholderCanvas, 0);
  FullScreenImage("Background", canvas->transform(), Color::FromBytes(40, 40, 48));
  Label("Message", canvas->transform(), sceneName + " is not built yet", {0.0f, 120.0f},
        {680.0f, 120.0f}, 40);

  eng::Image* buttonImage =
      BoxImage(kPlaceholderButton, canvas->transform(), {0.0f, -120.0f}, {360.0f, 110.0f}, kButton);
  ui::Skin(buttonImage, "UI/buttons/orange", ui::kPillBorder);
  auto* button = buttonImage->gameObject()->AddComponent<eng::Button>();
  // The name is captured by value: the listener runs on a later click, when the string behind the
  // reference parameter may be gone.
  button->onClick.AddPersistentListener([sceneName] { gs::ContinueFromPlaceholder(sceneName); });
  eng::Text* caption = Label("Text", buttonImage->transform(), "Continue", {0.0f, 0.0f},
                             {360.0f, 110.0f}, 40);
  // Stretching ties the caption to the button's rectangle, so it stays centred if the button is
  // resized.
  eng::RectTransform::Of(caption->gameObject())->Stretch();

  eng::Log::Info("scene '" + sceneName + "' is not built yet; showing its placeholder");
  eng::GameEvent("placeholder_scene").Str("scene", sceneName).Emit();
}

// Makes the row of five level boxes and adds the component that runs it, chosen by transformMode.
// The lambda captures by reference and sets root, so the return value relies on BuildTree running
// it before returning.
GameObject* BuildLevelMap(Transform* parent, bool transformMode) {
  GameObject* root = nullptr;
  eng::BuildTree([&] {
    // The row stretches across its parent less a margin, and each box sits at the middle of its
    // own fifth of it. A box's widest piece (kMarker) at the largest scale the map gives a box
    // (the current level's) stays inside its fifth on the narrowest canvas (720 units wide).
    constexpr int kBoxes = 5;
    // On a 720-unit canvas the row is 0.92 x 720 = 662.4 wide and a fifth of it 132.5, so a marker
    // of 70 fits up to a scale of about 1.89.
    constexpr float kBox = 64.0f, kMarker = 70.0f, kBadge = 40.0f;
    root = GameObject::Create("LevelMap", parent);
    eng::RectTransform* rt = eng::RectTransform::Of(root);
    // The anchors span 4% to 96% of the parent's width, and a sizeDelta of 0 across keeps exactly
    // that span. With the pivot in the middle, the row covers 85 to 235 units below the parent's
    // top edge.
    rt->anchorMin = {0.04f, 1.0f};
    rt->anchorMax = {0.96f, 1.0f};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0.0f, -160.0f};
    rt->sizeDelta = {0.0f, 150.0f};
    // The array's size is written separately from kBoxes. Change both together, since the loop
    // indexes it without a bounds check.
    std::array<eng::Ref<GameObject>, 5> buttons;
    for (int i = 0; i < kBoxes; ++i) {
      GameObject* button = GameObject::Create("LevelBtn" + std::to_string(i + 1), root->transform());
      // The box centres come out at 0.1, 0.3, 0.5, 0.7 and 0.9 of the row's width.
      const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(kBoxes);
      Place(button, {x, 0.5f}, {}, {kBox, kBox});
      Transform* t = button->transform();
      // Later siblings draw over earlier ones, so the order of these pieces is their stacking
      // order. Only Base and Number start visible; the state images start inactive.
      ui::Skin(BoxImage("Base", t, {0.0f, 0.0f}, {kBox, kBox}, Color::white()), "UI/map/box");
      ui::Skin(BoxImage("Current", t, {0.0f, 0.0f}, {kMarker, kMarker}, Color::white()),
               "UI/map/current")
          ->gameObject()
          ->SetActive(false);
      ui::Skin(BoxImage("Completed", t, {0.0f, 0.0f}, {kBox, kBox}, Color::white()), "UI/map/done")
          ->gameObject()
          ->SetActive(false);
      eng::Text* number = Label("Number", t, std::to_string(i + 1), {0.0f, 2.0f}, {kBox, kBox}, 30);
      number->fontStyle = eng::FontStyle::Bold;
      // The level icon: a frame with an open centre, so the number always shows.
      ui::Skin(BoxImage("Icon", t, {0.0f, 0.0f}, {kMarker, kMarker}, Color::white()), "UI/map/ring")
          ->gameObject()
          ->SetActive(false);
      // The badge is 40 high and centred 50 above the box's middle, so it spans 30 to 70 and
      // overlaps the top edge of the box, at 32, by 2 units. It is given no skin here.
      BoxImage("Milestone", t, {0.0f, 50.0f}, {kBadge, kBadge}, Color::white())
          ->gameObject()
          ->SetActive(false);
      buttons[static_cast<size_t>(i)] = button;
    }
    // The cast gives both arms of the conditional the same base type, so the boxes can be assigned
    // once for either mode.
    Gorgostomp::LevelMapUI* map =
        transformMode ? static_cast<Gorgostomp::LevelMapUI*>(
                            root->AddComponent<Gorgostomp::DTLevelManagerUI>())
                      : root->AddComponent<Gorgostomp::LevelManagerUI>();
    // Element i holds "LevelBtn" i + 1, so the array runs from left to right.
    map->LevelBtn = buttons;
  });
  return root;
}

// Sets up the audio and storage objects for a runner scene. The plain AudioSource is added before
// SoundManager, so it is already on the object when the manager arrives.
void BuildRunnerSoundAndStorage() {
  ui::InstallButtonSound();
  GameObject* sound = GameObject::Create("SoundManager");
  sound->AddComponent<eng::AudioSource>();
  auto* manager = sound->AddComponent<Gorgostomp::SoundManager>();
  GameObject* music = GameObject::Create("BackgroundMusic", sound->transform());
  // Music has a source of its own, so its clip, looping and half volume do not affect what plays
  // through the manager's source.
  auto* background = music->AddComponent<eng::AudioSource>();
  background->clip = eng::Resources::Load<eng::AudioClip>("sounds/BackgroundRunner");
  background->loop = true;
  background->playOnAwake = true;
  background->volume = 0.5f;
  manager->backgroundAudioSource = background;

  GameObject::Create("StorageManager")->AddComponent<Gorgostomp::StorageManager>();
}

}  // namespace gs::content
