// The transform runner scene "DinoTransform": the level manager and its settings, the player rig
// and its cameras, the speed lines, the sound and coin stores, and the player template with its
// six forms. The HUD has its own file.
#include "game/content/transform_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/model_asset.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/content/scene_build.h"
#include "game/content/scene_look.h"
#include "game/content/transform_hud.h"
#include "game/runner/sound_manager.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_controller.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_go_forward.h"
#include "game/runner/transform/dt_sound_manager.h"
#include "game/runner/transform/dt_storage_manager.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/runner/transform/dt_world.h"
#include "game/runner/world/popup.h"

namespace gs::content {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Material;
using eng::Transform;
using eng::Vector3;
using MaterialPtr = std::shared_ptr<Material>;

// The forms in DTEType order, as the model files and the holders are named.
constexpr std::array<const char*, 6> kForms = {"Default", "Aqua",  "Bird",
                                               "climber", "Rock",  "Obsticle"};
constexpr int kVariants = 3;

// How high a form's variants stand over the body's feet: flyers above the road, the swimmer
// half under the water's surface (SwimDepth lifts it onto dry land).
float FormHeight(int form) {
  switch (static_cast<Gorgostomp::DTEType>(form)) {
    case Gorgostomp::DTEType::Bird:
    case Gorgostomp::DTEType::Obsticle:
      return kFlyHeight;
    case Gorgostomp::DTEType::Aqua:
      return -kSwimDepth;
    default:
      return 0.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// The speed lines: streaks that rush backwards past the player and start again ahead of it.
// A look only; DTWrapFX decides when they show.
class SpeedStreaks : public eng::MonoBehaviour {
 public:
  static constexpr float kSpeed = 28.0f;  // metres per second, past the player
  static constexpr float kBack = -6.0f;   // a streak that passes this starts again at kFront
  static constexpr float kFront = 12.0f;

  void Update() override {
    Transform* t = transform();
    const float step = kSpeed * eng::Time::unscaledDeltaTime;
    for (int i = 0; i < t->childCount(); ++i) {
      Transform* streak = t->GetChild(i);
      Vector3 p = streak->localPosition();
      p.z -= step;
      if (p.z < kBack) p.z += kFront - kBack;
      streak->SetLocalPosition(p);
    }
  }
};

void BuildSpeedLines(Transform* rig) {
  static const MaterialPtr streakMat = Glowing("SpeedLine", Color::FromBytes(200, 250, 255));
  GameObject* fx = GameObject::Create("WrapFX", rig);
  // Streaks in a ring around the player's body (the rig's forward is +Z), spread along it.
  constexpr int kStreaks = 14;
  for (int i = 0; i < kStreaks; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kStreaks + 0.4f * (i % 3);
    const float radius = 1.8f + 0.5f * static_cast<float>(i % 3);
    const float along = -6.0f + 18.0f * static_cast<float>((i * 7) % kStreaks) / kStreaks;
    // Keep the streaks out of the road: none below knee height.
    const float y = std::max(0.5f, 1.1f + std::sin(angle) * radius);
    GameObject* streak = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Streak", fx->transform());
    streak->transform()->SetLocalPosition({std::cos(angle) * radius, y, along});
    streak->transform()->SetLocalScale({0.05f, 0.05f, 1.6f + 0.6f * static_cast<float>(i % 2)});
    streak->GetComponent<eng::MeshRenderer>()->SetSharedMaterial(streakMat);
  }
  fx->AddComponent<SpeedStreaks>();
  fx->AddComponent<Gorgostomp::DTWrapFX>();
}

// ---------------------------------------------------------------------------------------------
// The swimmer sits half under the surface on water and stands on land: its variants ease to
// the depth of what lies under the body (a look only; the rules never read it).
class SwimDepth : public eng::MonoBehaviour {
 public:
  static constexpr float kEaseSpeed = 2.5f;  // metres per second

  void LateUpdate() override {
    Transform* body = transform()->parent();
    if (!body) return;
    eng::RaycastHit hit;
    const bool overWater =
        eng::Physics::Raycast(body->position() + Vector3::up() * 1.5f, Vector3::down(), hit, 4.0f,
                              eng::Physics::AllLayers, eng::QueryTriggerInteraction::Ignore) &&
        hit.collider->gameObject()->CompareTag("Water");
    const float target = overWater ? -kSwimDepth : 0.0f;
    const float step = kEaseSpeed * eng::Time::deltaTime;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
      Transform* variant = t->GetChild(i);
      Vector3 p = variant->localPosition();
      p.y = eng::Mathf::MoveTowards(p.y, target, step);
      variant->SetLocalPosition(p);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The player template.

GameObject* BuildTransformPlayer() {
  GameObject* root = GameObject::Create(kTransformPlayerTemplate);
  root->tag = "Player";
  auto* body = root->AddComponent<Gorgostomp::DTCollsion>();
  for (int form = 0; form < static_cast<int>(kForms.size()); ++form) {
    GameObject* holder = GameObject::Create(kForms[form], root->transform());
    holder->AddComponent<eng::Animator>();
    for (int v = 1; v <= kVariants; ++v) {
      const std::string name = std::string(kForms[form]) + "_" + std::to_string(v);
      GameObject* variant =
          Pose(name, holder->transform(), {0.0f, FormHeight(form), 0.0f}, {0.0f, 90.0f, 0.0f});
      eng::InstantiateModel(*eng::LoadModel("models/transform/" + name), variant->transform(),
                            "Body");
      variant->SetActive(false);
    }
    if (static_cast<Gorgostomp::DTEType>(form) == Gorgostomp::DTEType::Aqua)
      holder->AddComponent<SwimDepth>();
    holder->SetActive(false);
    body->EvolveModels.emplace_back(holder);
  }
  // The golden swirl of a form change and the red splash of an eaten enemy.
  body->EvolveFx = Burst("EvolveFx", root->transform(), {0.0f, 1.0f, 0.0f},
                         Color::FromBytes(255, 220, 90), 40, 3.0f, 0.25f);
  body->_hitFx = Burst("HitFx", root->transform(), {1.2f, 0.8f, 0.0f},
                       Color::FromBytes(230, 40, 40), 24, 2.5f, 0.2f);
  body->_popUp = eng::Templates::Find(Gorgostomp::kPopUpTemplate);

  auto* end = root->AddComponent<Gorgostomp::DTEndDetector>();
  end->EndParticle = Burst("EndParticle", root->transform(), {0.0f, 1.5f, 0.0f},
                           Color::FromBytes(255, 240, 120), 60, 6.0f, 0.3f, 1.0f, 0.5f);

  auto* trigger = root->AddComponent<eng::BoxCollider>();
  trigger->isTrigger = true;
  // Along X (the run direction), high, and wide; its bottom 0.1 m below the feet.
  trigger->size = {1.6f, 1.7f, 1.2f};
  trigger->center = {0.0f, 0.75f, 0.0f};
  auto* rb = root->AddComponent<eng::Rigidbody>();
  rb->useGravity = false;
  rb->isKinematic = false;
  rb->constraints = eng::RigidbodyConstraints::FreezeAll;
  return root;
}

// ---------------------------------------------------------------------------------------------
// Scene pieces.

// The rig: the forward mover on the root moves it along its +Z; the pivot turns the frame so
// that +X is forward and local z the sideways offset of the steering child. The cameras ride on
// the pivot.
void BuildPlayerRig(Gorgostomp::DTGameManager* gm) {
  GameObject* rig = GameObject::Create("PlayerRig");
  auto* forward = rig->AddComponent<Gorgostomp::DTGoForward>();
  forward->_defaultspeed = 6.0f;
  forward->_fishSpeed = 5.0f;
  forward->_flySpeed = 7.5f;
  forward->_boostSpeed = 9.0f;
  forward->_attackSpeed = 6.0f;
  forward->_eolBoostSpeed = 7.0f;

  GameObject* pivot = Pose("PivotParent", rig->transform(), {}, {0.0f, -90.0f, 0.0f});
  gm->PivotParent = pivot;
  GameObject* child = GameObject::Create("PlayerChild", pivot->transform());
  GameObject* visual = GameObject::Create("PlayerVisual", child->transform());
  GameObject* mainParent = GameObject::Create("MainParent", visual->transform());
  gm->MainParent = mainParent->transform();
  auto* steer = rig->AddComponent<Gorgostomp::DTController>();
  steer->_controllerTypes = Gorgostomp::ControllerTypes::Mobile;
  steer->_playerChild = child->transform();
  steer->_playerVisual = visual->transform();

  // The chase view: behind and above, looking down the road.
  GameObject* camera =
      Pose("Main Camera", pivot->transform(), {-8.0f, 6.5f, 0.0f}, {25.0f, 90.0f, 0.0f});
  camera->tag = "MainCamera";
  auto* cam = camera->AddComponent<eng::Camera>();
  cam->fieldOfView = 60.0f;
  cam->farClipPlane = 400.0f;
  gm->cam = camera->AddComponent<Gorgostomp::DTCameraController>();

  // The power taps and the ramming: behind, beside and above the player, the boss and the
  // walls ahead in view. Its heading is the one the boss's finishing turn keeps (76 degrees),
  // so that turn keeps the boss in view.
  gm->FinalCamPos =
      Pose("FinalCamPos", pivot->transform(), {-9.5f, 9.0f, -3.5f}, {28.0f, 76.0f, 0.0f})
          ->transform();
  // The closing shot, ahead of the player and facing it.
  gm->FianlCamPos =
      Pose("FianlCamPos", pivot->transform(), {7.0f, 3.6f, 3.0f}, {14.0f, -110.0f, 0.0f});
  GameObject* fake =
      Pose("FakeCam", pivot->transform(), {7.0f, 3.6f, 3.0f}, {14.0f, -110.0f, 0.0f});
  auto* fakeCam = fake->AddComponent<eng::Camera>();
  fakeCam->depth = -1.0f;  // never takes over the view from the main camera
  fakeCam->clearFlags = eng::CameraClearFlags::Depth;
  fake->SetActive(false);
  gm->FakeCam = fakeCam;

  BuildSpeedLines(rig->transform());
}

void BuildSoundAndStorage() {
  GameObject* sound = GameObject::Create("DTSoundManager");
  sound->AddComponent<eng::AudioSource>();
  auto* manager = sound->AddComponent<Gorgostomp::DTSoundManager>();
  GameObject* music = GameObject::Create("BackgroundMusic", sound->transform());
  auto* background = music->AddComponent<eng::AudioSource>();
  background->clip = eng::Resources::Load<eng::AudioClip>("sounds/BackgroundTransform");
  background->loop = true;
  background->playOnAwake = true;
  background->volume = 0.5f;
  manager->backgroundAudioSource = background;
  // Button clicks sound through this scene's manager (the runner's, where that is the one).
  eng::Button::onAnyClick = [] {
    if (auto* dt = Gorgostomp::DTSoundManager::SharedManager()) {
      dt->PlaySFX(dt->ButtonSFX);
    } else if (auto* runner = Gorgostomp::SoundManager::SharedManager()) {
      runner->PlaySFX(runner->ButtonSFX);
    }
  };

  GameObject::Create("DTStorageManager")->AddComponent<Gorgostomp::DTStorageManager>();
}

}  // namespace

void RegisterTransformPrefabs() {
  Gorgostomp::RegisterPopUpTemplate();
  eng::Templates::Register(kTransformPlayerTemplate, [] { return BuildTransformPlayer(); });
}

void BuildTransformScene() {
  GameObject* managerGo = GameObject::Create("DTGameManager");
  auto* gm = managerGo->AddComponent<Gorgostomp::DTGameManager>();
  gm->LevelPrefabs = Gorgostomp::DTGameManager::RegisteredLevelTemplates();
  gm->Hands = {{.MainHand = eng::Templates::Find(kTransformPlayerTemplate)}};
  // The sky materials, fog colours and starting fog.
  ApplySceneLook(gm, {.start = 30.0f, .end = 150.0f});

  BuildSun();

  BuildPlayerRig(gm);
  BuildSoundAndStorage();

  GameObject* hud = GameObject::Create("DTUiManager");
  auto* ui = hud->AddComponent<Gorgostomp::DTUiManager>();
  BuildTransformHud(ui, gm);  // also gives the coin store the HUD's labels
}

}  // namespace gs::content
