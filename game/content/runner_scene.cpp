// The runner scene "Gorgostomp": the level manager and its settings, the player rig and camera,
// the boss, the props, and the seven skin templates. The models and the HUD have their own files.
#include "game/content/runner_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/content/content.h"
#include "game/content/dino_models.h"
#include "game/content/runner_hud.h"
#include "game/content/scene_build.h"
#include "game/content/object_parts.h"
#include "game/content/scene_look.h"
#include "game/runner/boss.h"
#include "game/runner/camera_controller.h"
#include "game/runner/collsion.h"
#include "game/runner/controller.h"
#include "game/runner/end_of_run.h"
#include "game/runner/game_manager.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/world/gun.h"
#include "game/runner/world/popup.h"
#include "game/ui/shop_catalogue.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::PrimitiveType;
using eng::Transform;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;

// A glowing primitive (primitives have no collider: effects touch nothing).
void GlowPart(PrimitiveType type, const char* name, Transform* parent, Vector3 position,
              Vector3 euler, Vector3 scale, const MaterialPtr& material) {
  GameObject* go = eng::CreatePrimitive(type, name, parent);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalEulerAngles(euler);
  go->transform()->SetLocalScale(scale);
  go->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
}

// A skin: the player body on the root, the evolution models below it, only the first shown.
GameObject* BuildSkin(int index) {
  static const MaterialPtr beam = Glowing("PlayerBeam", Color::FromBytes(120, 240, 255));
  GameObject* root = GameObject::Create(SkinTemplateName(index));
  root->tag = "Player";
  auto* body = root->AddComponent<Gorgostomp::Collsion>();
  for (GameObject* model : BuildSkinModels(index, root->transform())) {
    body->EvolveModels.emplace_back(model);
  }
  // The effects: a golden swirl at every evolution step, a red splash when an enemy is eaten.
  body->EvolveFx = Burst("EvolveFx", root->transform(), {0.0f, 1.0f, 0.0f},
                         Color::FromBytes(255, 220, 90), 40, 3.0f, 0.25f);
  body->_hitFx = Burst("HitFx", root->transform(), {0.0f, 0.8f, 1.2f},
                       Color::FromBytes(230, 40, 40), 24, 2.5f, 0.2f);
  // The fight beam, shown for a moment at every tap: from the chest to the boss ahead.
  GameObject* laser = Pose("Laser", root->transform(), {0.0f, 1.0f, 0.8f}, {});
  GlowPart(PrimitiveType::Cylinder, "Beam", laser->transform(), {0.0f, 0.0f, 4.5f},
           {90.0f, 0.0f, 0.0f}, {0.18f, 4.5f, 0.18f}, beam);
  laser->SetActive(false);
  body->Laser = laser;
  Gorgostomp::BuildGunRig(root->transform());     // the guns a gun gate arms, all off at first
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
// Scene pieces.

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
      Pose("FinalCamPos", pivot->transform(), {-8.0f, 5.5f, 8.0f}, {13.0f, 126.0f, 0.0f})
          ->transform();
  // The carry-the-boss charge: further back and to the side, the carried boss and the walls
  // ahead in view.
  gm->FinalCamPos1 =
      Pose("FinalCamPos1", pivot->transform(), {-10.0f, 6.5f, 7.5f}, {17.0f, 122.0f, 0.0f})
          ->transform();
  gm->FianlCamPos =
      Pose("FianlCamPos", pivot->transform(), {10.0f, 4.2f, 3.0f}, {14.0f, -107.0f, 0.0f});
  GameObject* fake =
      Pose("FakeCam", pivot->transform(), {10.0f, 4.2f, 3.0f}, {14.0f, -107.0f, 0.0f});
  auto* fakeCam = fake->AddComponent<eng::Camera>();
  fakeCam->depth = -1.0f;  // never takes over the view from the main camera
  fakeCam->clearFlags = eng::CameraClearFlags::Depth;
  fake->SetActive(false);
  gm->FakeCam = fakeCam;
}

// The boss: its root (tag "Boss") holds the Animator, the Boss, its body trigger `c` and a
// kinematic rigidbody; child 0 is its figure. Below it: the wall sensor (stays on when the boss
// dies, so the knock-away still smashes walls), the "Bad" grip of the carry-the-boss grab, the
// fire breath, the hit burst and the knock-away camera. The figure faces the root's +Z.
void BuildBoss() {
  static const MaterialPtr flameCore = Glowing("FlameCore", Color::FromBytes(255, 236, 140));
  static const MaterialPtr flameMid = Glowing("FlameMid", Color::FromBytes(255, 150, 30));
  static const MaterialPtr flameOut = Glowing("FlameOut", Color::FromBytes(230, 60, 20));
  GameObject* boss = nullptr;
  // The boss's own animator (on its root) poses the whole figure.
  eng::BoxCollider* trigger = parts::BuildBossRoot(
      boss, nullptr, [](Transform* t) { BuildBossModel(t); }, {0.0f, 2.5f, 0.0f},
      {3.0f, 5.0f, 4.0f});
  GameObject* sensor = GameObject::Create("WallSensor", boss->transform());
  auto* sensorBox = sensor->AddComponent<eng::BoxCollider>();
  sensorBox->isTrigger = true;
  // From the tail tip to the chest, clear of the first end wall (4 m behind the boss point).
  sensorBox->size = {3.0f, 4.0f, 5.8f};
  sensorBox->center = {0.0f, 2.0f, -0.5f};
  // The grip the player body grabs in carry-the-boss levels (a "Bad" trigger on the boss).
  GameObject* grip = GameObject::Create("Grip", boss->transform());
  grip->tag = "Bad";
  grip->transform()->SetLocalPosition({0.0f, 1.0f, 1.5f});
  auto* gripTrigger = grip->AddComponent<eng::BoxCollider>();
  gripTrigger->isTrigger = true;
  gripTrigger->size = {3.0f, 2.0f, 1.0f};

  // The fire breath: glowing tongues from the mouth down towards the player, and embers.
  GameObject* laser = Pose("Laser", boss->transform(), {0.0f, 3.5f, 4.2f}, {27.0f, 0.0f, 0.0f});
  struct Tongue {
    float z, width, length;
    const MaterialPtr* material;
  };
  for (const Tongue& t :
       {Tongue{0.9f, 0.55f, 1.8f, &flameCore}, Tongue{2.2f, 0.95f, 2.4f, &flameMid},
        Tongue{3.7f, 1.35f, 2.8f, &flameMid}, Tongue{5.2f, 1.7f, 2.6f, &flameOut}}) {
    GlowPart(PrimitiveType::Sphere, "Flame", laser->transform(), {0.0f, 0.0f, t.z}, {},
             {t.width, t.width, t.length}, *t.material);
  }
  auto* embers = laser->AddComponent<eng::ParticleSystem>();
  embers->emissionRate = 40.0f;
  embers->startColor = Color::FromBytes(255, 170, 40);
  embers->startSpeed = 2.5f;
  embers->startSize = 0.35f;
  embers->startLifetime = 0.5f;
  laser->SetActive(false);

  auto* component = boss->AddComponent<Gorgostomp::Boss>();
  component->bossType = 1;
  component->c = trigger;
  component->ease = eng::Ease::OutQuad;
  component->Laser = laser;
  component->HitFX = Burst("HitFX", boss->transform(), {0.0f, 3.0f, 1.5f},
                           Color::FromBytes(255, 200, 60), 40, 5.0f, 0.25f);

  // The knock-away camera rides with the boss, beside it and ahead of its face, looking at the
  // middle of the figure (between chest and jaw); the shot moves it out to its pose for bossType
  // and widens the view.
  const Vector3 chest{0.0f, 2.5f, 1.5f};
  const Vector3 shot =
      component->bossType != 0 ? Vector3{-8.49f, 1.62f, 5.43f} : Vector3{-15.0f, 4.91f, 17.85f};
  component->BossCam = parts::BuildBossCam(boss->transform(), chest, shot, "MainCamera");
}

// The level manager's animated prop: only its animator (TattoMachineMechanics turns it off).
// It has no figure, so nothing stands by the roadside without a purpose.
void BuildTattoMachine(Gorgostomp::GameManager* gm) {
  GameObject* machine = GameObject::Create("TattoMachine");
  machine->AddComponent<eng::Animator>();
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
    eng::Templates::Register(SkinTemplateName(i), [i] { return BuildSkin(i); });
  }
}

void BuildRunnerScene() {
  GameObject* managerGo = GameObject::Create("GameManager");
  auto* gm = managerGo->AddComponent<Gorgostomp::GameManager>();
  gm->shopItemListSO = CreateShopItemList();
  gm->LevelPrefabs = Gorgostomp::GameManager::RegisteredLevelTemplates();
  // The sky materials, fog colours and starting fog.
  ApplySceneLook(gm, {.start = 25.0f, .end = 140.0f});

  BuildSun();

  BuildPlayerRig(gm);
  BuildBoss();
  BuildTattoMachine(gm);
  BuildRunnerSoundAndStorage();

  GameObject* hud = GameObject::Create("UiManager");
  auto* ui = hud->AddComponent<Gorgostomp::UiManager>();
  BuildRunnerHud(ui, gm);  // also gives the coin store the HUD's labels
}

}  // namespace gs::content
