/*
 * Builds the small transform scene in code and puts test objects on its road. The constructor
 * registers the templates, lays out the HUD, sound, rig, level manager, boss and finish inside one
 * BuildTree call, and then steps one frame so that the manager's spawned player and its lookups
 * are ready. The Place functions add further objects in BuildTree calls of their own, and RunTo
 * steps the same Sim until the player's world z passes a mark. Events and time are static and
 * shared by all scenes, so ResetDTState has to run between tests.
 */
#include "tests/game/runner/transform/dt_scene.h"

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_hud_components.h"
#include "game/runner/transform/dt_level_events.h"
#include "game/runner/transform/dt_sound_manager.h"

namespace gs::testing {

using namespace Gorgostomp;

namespace {

eng::GameObject* Child(const std::string& name, eng::Transform* parent) {
  return eng::GameObject::Create(name, parent);
}

// The transform player model: the tagged body with six form holders of three variants.
eng::GameObject* BuildHand(const std::string& name) {
  eng::GameObject* root = eng::GameObject::Create(name);
  root->tag = "Player";
  auto* box = root->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  auto* rb = root->AddComponent<eng::Rigidbody>();
  // The rig carries the body along through its parent transforms, so physics must not move it; the
  // trigger box only reports contacts.
  rb->isKinematic = true;
  auto* col = root->AddComponent<DTCollsion>();
  col->_rb = rb;
  root->AddComponent<DTEndDetector>();
  for (int form = 0; form < kDTFormCount; ++form) {
    eng::GameObject* holder = Child("Form" + std::to_string(form), root->transform());
    holder->AddComponent<eng::Animator>();
    for (int v = 0; v < kDTVariantCount; ++v) {
      eng::GameObject* variant = Child("Variant" + std::to_string(v), holder->transform());
      variant->SetActive(false);
    }
    // Forms and variants all start hidden, which leaves the choice of the one shown to the game
    // code under test.
    holder->SetActive(false);
    // Holders are added in order, so the index in EvolveModels is the form number.
    col->EvolveModels.push_back(holder);
  }
  return root;
}

}  // namespace

void RegisterDTTestTemplates() {
  eng::Templates::Register("DTTestHand", [] { return BuildHand("DTTestHand"); });
  eng::Templates::Register("DTOtherHand", [] { return BuildHand("DTOtherHand"); });
  // The name goes through TransformTemplateName, which turns "101" into "DT_101", so the manager's
  // lookup by id and this registration agree. The level holds only its details; the boss and the
  // finish come from the scene.
  eng::Templates::Register(TransformTemplateName("101"), [] {
    eng::GameObject* level = eng::GameObject::Create(TransformTemplateName("101"));
    level->AddComponent<DTLevelDetails>();
    return level;
  });
}

void ResetDTState() {
  DTLevelEvents::OnGameStartEvent.Clear();
  DTLevelEvents::OnGFightStartEvent.Clear();
  DTLevelEvents::OnLevelEndEvent.Clear();
  DTLevelEvents::OnLevelFailEvent.Clear();
  DTLevelEvents::OnWarningEvent.Clear();
  // A test that ends in the finish's slow motion leaves a scale of 0.2 and a fixed step of 0.2 *
  // 0.02 = 0.004. Both go back together, so the next test runs at normal speed with the normal
  // physics step.
  eng::Time::timeScale = 1.0f;
  eng::Time::fixedDeltaTime = 0.02f;
}

DTScene::DTScene(Sim& sim, DTSceneOptions options) : sim_(sim) {
  // This must come before the tree is built, because the manager's Hands and LevelPrefabs are
  // filled by Templates::Find further down.
  RegisterDTTestTemplates();
  eng::BuildTree([&] {
    // The HUD.
    eng::GameObject* hudGo = eng::GameObject::Create("DTHud");
    auto* hud = hudGo->AddComponent<DTUiManager>();
    eng::GameObject* timer = Child("Timer", hudGo->transform());
    hud->Timer = timer->AddComponent<eng::Image>();
    // CheckTapPower reads this fill to choose the wall limit, so an empty bar stands for a run
    // without taps and gives a limit of 7.
    hud->Timer->SetFillAmount(0.0f);
    hud->StartUI = Child("StartUI", hudGo->transform());
    hud->ProgressBar = Child("ProgressBar", hudGo->transform());
    hud->ProgressBar->SetActive(false);
    hud->TapFastPanel = Child("TapFastPanel", hudGo->transform());
    hud->TapFastPanel->SetActive(false);
    hud->CompleteUI = Child("CompleteUI", hudGo->transform());
    hud->CompleteUI->SetActive(false);
    hud->FightUi = Child("FightUi", hudGo->transform());
    eng::GameObject* fadeGo = Child("Fade", hudGo->transform());
    fadeGo->AddComponent<eng::Animator>();
    auto* fade = fadeGo->AddComponent<DTFadeScript>();
    fade->warningEvent = &DTLevelEvents::OnWarningEvent;
    // The manager is looked up when the fade calls, not captured, because it is created later in
    // this same builder and may be gone by the time of the call.
    fade->levelFail = [] {
      if (DTGameManager* g = DTGameManager::Instance.get()) g->LevelFail();
    };
    hud_ = hud;

    eng::GameObject* sound = eng::GameObject::Create("DTSoundManager");
    sound->AddComponent<eng::AudioSource>();
    sound->AddComponent<DTSoundManager>();

    // The rig.
    eng::GameObject* rigGo = eng::GameObject::Create("Rig");
    rig_ = rigGo->AddComponent<DTGoForward>();
    auto* steering = rigGo->AddComponent<DTController>();
    steering->_controllerTypes = ControllerTypes::Keyboard;
    eng::GameObject* pivot = Child("PivotParent", rigGo->transform());
    // The quarter turn maps a child's local +X to world +Z, the run direction. That is why the
    // player runs along its own right axis and why offsets below the pivot have their distance
    // along the road in x.
    pivot->transform()->SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
    eng::GameObject* playerChild = Child("PlayerChild", pivot->transform());
    eng::GameObject* visual = Child("PlayerVisual", playerChild->transform());
    eng::GameObject* mainParent = Child("MainParent", visual->transform());
    steering->_playerChild = playerChild->transform();
    steering->_playerVisual = visual->transform();
    eng::GameObject* camGo = Child("Main Camera", pivot->transform());
    camGo->tag = "MainCamera";
    camGo->transform()->SetLocalPosition({-10.0f, 8.0f, 0.0f});
    // The yaw of 90 cancels the pivot's -90, so the camera looks along +Z, tilted 20 degrees down.
    // Its local (-10, 8, 0) is 10 behind the rig and 8 above it.
    camGo->transform()->SetLocalEulerAngles({20.0f, 90.0f, 0.0f});
    camGo->AddComponent<eng::Camera>();
    auto* camController = camGo->AddComponent<DTCameraController>();
    eng::GameObject* finalPos = Child("FinalCamPos", pivot->transform());
    // Through the pivot's turn, local (-6, 4, 3) lies at (-3, 4, -6) from the rig, and the yaw of
    // 120 becomes 30 in the world.
    finalPos->transform()->SetLocalPosition({-6.0f, 4.0f, 3.0f});
    finalPos->transform()->SetLocalEulerAngles({10.0f, 120.0f, 0.0f});
    // This is a second camera pose with a nearly equal name. The manager has a field for each, one
    // holding a transform and the other an object, so the two must not be merged.
    eng::GameObject* closingPos = Child("FianlCamPos", pivot->transform());
    closingPos->transform()->SetLocalPosition({-8.0f, 5.0f, -3.0f});
    closingPos->transform()->SetLocalEulerAngles({15.0f, 60.0f, 0.0f});
    eng::GameObject* wrap = Child("SpeedLines", rigGo->transform());
    wrap->AddComponent<DTWrapFX>();
    wrapFx_ = wrap;

    // The level manager (spawns the player in its Awake).
    eng::GameObject* gmGo = eng::GameObject::Create("DTGameManager");
    auto* gm = gmGo->AddComponent<DTGameManager>();
    // Two hands are listed so that a test can tell whether the first one is taken. The fields are
    // set inside BuildTree because the manager needs them when it wakes.
    gm->Hands = {{eng::Templates::Find("DTTestHand"), {}}, {eng::Templates::Find("DTOtherHand"), {}}};
    gm->LevelPrefabs = {eng::Templates::Find(TransformTemplateName("101"))};
    gm->MainParent = mainParent->transform();
    gm->PivotParent = pivot;
    gm->FinalCamPos = finalPos->transform();
    gm->FianlCamPos = closingPos;
    gm->cam = camController;
    gm_ = gm;

    if (options.withBoss) {
      eng::GameObject* bossGo = eng::GameObject::Create("Boss");
      bossGo->tag = "Boss";
      // With the finish at 3 the boss stands at z 9; with the default of 1000 it is at 1006, out
      // of the way of short runs. Without a boss, boss() returns null.
      bossGo->transform()->SetPosition({0.0f, 0.0f, options.finishZ + kBossZ});
      bossGo->AddComponent<eng::Animator>();
      auto* bossBox = bossGo->AddComponent<eng::BoxCollider>();
      bossBox->isTrigger = true;
      boss_ = bossGo->AddComponent<DTBoss>();
      Child("Figure", bossGo->transform());
      eng::GameObject* bad = Child("BadZone", bossGo->transform());
      bad->tag = "Bad";
      auto* badBox = bad->AddComponent<eng::BoxCollider>();
      badBox->isTrigger = true;
    }
    eng::GameObject* finish = eng::GameObject::Create("FinishLine");
    finish->tag = "Finish";
    finish->transform()->SetPosition({0.0f, 0.0f, options.finishZ});
    finish->AddComponent<eng::BoxCollider>()->isTrigger = true;
  });
  // One frame lets the components start, so a test can read the manager's boss, finish line and
  // player right after construction.
  sim_.Step(1);
}

// The player is asked for through the manager on each call, since the manager spawns it; the
// result is null when there is no manager or no player.
DTCollsion* DTScene::body() const { return gm_ ? gm_->CollsionScript.get() : nullptr; }

float DTScene::playerZ() const {
  DTCollsion* b = body();
  // Without a player this gives 0, so RunTo with a mark of 0 or more runs into its time limit and
  // returns false.
  return b ? b->transform()->position().z : 0.0f;
}

eng::GameObject* DTScene::Place(const std::string& tag, float z, bool solid) {
  eng::GameObject* go = nullptr;
  eng::BuildTree([&] {
    // The z in the name loses its fraction, so 3.0 and 3.9 both end in "@3". Tests may look an
    // object up by this name, but only while no other of the same tag shares the whole number.
    go = eng::GameObject::Create(tag + "@" + std::to_string(static_cast<int>(z)));
    go->tag = tag;
    go->transform()->SetPosition({0.0f, 0.0f, z});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->size = {2.0f, 2.0f, 0.5f};
    box->isTrigger = !solid;
    go->AddComponent<eng::MeshRenderer>();
    Child("Broken", go->transform())->SetActive(false);
  });
  return go;
}

DTGates* DTScene::PlaceGate(int form, float z, int road) {
  DTGates* taken = nullptr;
  eng::BuildTree([&] {
    eng::GameObject* pairGo = eng::GameObject::Create("Gate@" + std::to_string(static_cast<int>(z)));
    pairGo->transform()->SetPosition({0.0f, 0.0f, z});
    auto* pair = pairGo->AddComponent<DTMainGate>();
    for (int side = 0; side < 2; ++side) {
      eng::GameObject* sideGo = Child(side == 0 ? "Side1" : "Side2", pairGo->transform());
      // The side not taken stands well off the player's line.
      sideGo->transform()->SetLocalPosition({side == 0 ? 0.0f : 6.0f, 0.0f, 0.0f});
      auto* gate = sideGo->AddComponent<DTGates>();
      // The side not taken gets the next form, wrapping round at the end: with six forms, form 5
      // is paired with 0. The two sides therefore never offer the same form.
      gate->GateType = side == 0 ? form : (form + 1) % kDTFormCount;
      gate->RoadType = road;
      eng::GameObject* icons = Child("Icons", sideGo->transform());
      for (int f = 0; f < kDTFormCount; ++f) {
        eng::GameObject* icon = Child("Icon" + std::to_string(f), icons->transform());
        for (int v = 0; v < kDTVariantCount; ++v)
          Child("IconVariant" + std::to_string(v), icon->transform())->SetActive(false);
        icon->SetActive(false);
        gate->EvolveModelSprites.push_back(icon);
      }
      gate->_gateProperties = Child("Props", sideGo->transform());
      eng::GameObject* trigger = Child("GateCollider", sideGo->transform());
      trigger->tag = "Gate";
      auto* box = trigger->AddComponent<eng::BoxCollider>();
      // The box is 2 wide, so the side at x 6 covers 5 to 7 and a player who stays on the centre
      // line meets only the first side.
      box->size = {2.0f, 2.0f, 0.5f};
      box->isTrigger = true;
      gate->_collider = trigger;
      (side == 0 ? pair->Gate1 : pair->Gate2) = gate;
      if (side == 0) taken = gate;
    }
  });
  return taken;
}

eng::GameObject* DTScene::PlaceRock(float z) {
  // Place has already added "Broken" as child 0, so "Whole2" becomes child 1 and the pieces 2 and
  // 3. The order of the Child calls is what gives them these indexes.
  eng::GameObject* rock = Place("Rock", z);
  eng::BuildTree([&] {
    rock->AddComponent<DTRock>();
    Child("Whole2", rock->transform());
    Child("PieceA", rock->transform());
    Child("PieceB", rock->transform());
  });
  return rock;
}

eng::GameObject* DTScene::PlaceWall(float z) {
  eng::GameObject* wall = nullptr;
  eng::BuildTree([&] {
    wall = eng::GameObject::Create("Wall@" + std::to_string(static_cast<int>(z)));
    wall->tag = "Wall";
    wall->transform()->SetPosition({0.0f, 0.0f, z});
    auto* box = wall->AddComponent<eng::BoxCollider>();
    // At 0.3 deep, walls set 0.4 apart still leave a gap of 0.1, so a row of them gives separate
    // contacts.
    box->size = {4.0f, 3.0f, 0.3f};
    box->isTrigger = true;
    wall->AddComponent<DTWall>();
    // The whole form has to stay child 0: the finish test takes a wall as broken when its child 0
    // is inactive.
    Child("Whole", wall->transform());
    Child("PieceA", wall->transform());
    Child("PieceB", wall->transform());
  });
  return wall;
}

bool DTScene::RunTo(float z, double seconds) {
  return sim_.RunUntil([this, z] { return playerZ() > z; }, seconds);
}

}  // namespace gs::testing
