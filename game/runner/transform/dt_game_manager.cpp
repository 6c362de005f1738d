#include "game/runner/transform/dt_game_manager.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/runner/transform/dt_collsion.h"
#include "game/runner/transform/dt_end_detector.h"
#include "game/runner/transform/dt_ui_manager.h"

namespace Gorgostomp {

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}

void SetButtonActive(const eng::Ref<eng::Button>& button, bool value) {
  if (button) button->gameObject()->SetActive(value);
}

DTUiManager* Hud() {
  return DTUiManager::IsInstanceNull() ? eng::FindObjectOfType<DTUiManager>()
                                       : DTUiManager::Instance();
}

// The live object tagged "Player" that is not on its way out.
eng::GameObject* FindLivePlayer() {
  for (eng::GameObject* go : eng::GameObject::FindGameObjectsWithTag("Player")) {
    if (!go->destroyRequested()) return go;
  }
  return nullptr;
}

}  // namespace

std::string TransformTemplateName(const std::string& id) { return "DT_" + id; }

// ---------------------------------------------------------------------------------------------
// Creation and start.

void DTGameManager::Awake() {
  if (!Instance) {
    Instance = this;
  } else if (Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  SpawnHand(0);
}

void DTGameManager::Start() {
  if (Instance.get() != this) return;
  SavedLevelNo = gs::progress::CurrentSceneNoText();
  LoadLvlPrefab();
  Boss = eng::GameObject::FindWithTag("Boss");
  if (!Boss) eng::Log::Warn("DTGameManager: no object tagged \"Boss\" in the scene");
  FinishLine = eng::GameObject::FindWithTag("Finish");
  if (!FinishLine) eng::Log::Warn("DTGameManager: no object tagged \"Finish\" in the scene");
}

void DTGameManager::Update() {
  if (StartGame && !GameOver) timer += eng::Time::deltaTime;
}

void DTGameManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events.

void DTGameManager::StartIt() {
  OnGameStartEvent.Invoke();
  if (DTUiManager* ui = Hud()) {
    SetActive(ui->StartUI, false);
    SetButtonActive(ui->btnDino_defense, false);
    SetActive(ui->ProgressBar, true);
  }
  StartGame = true;
  eng::GameEvent("level_start").Str("template", currentLevelId_).Emit();
}

void DTGameManager::LevelFail() {
  if (failed_) return;
  failed_ = true;
  GameOver = true;
  GameEnd = true;
  IsGameOver = true;
  eng::GameEvent("level_fail").Str("template", currentLevelId_).Emit();
  OnLevelFailEvent.Invoke();
}

void DTGameManager::ShowWarning() { OnWarningEvent.Invoke(); }

void DTGameManager::FightStart() { OnGFightStartEvent.Invoke(); }

void DTGameManager::GameEndUi() { OnLevelEndEvent.Invoke(); }

// ---------------------------------------------------------------------------------------------
// The player model and the level.

void DTGameManager::SpawnHand(int i) {
  if (i < 0 || i >= static_cast<int>(Hands.size())) {
    eng::Log::Error("DTGameManager: no item pack " + std::to_string(i) + "; no player model");
    return;
  }
  const eng::Template& hand = Hands[static_cast<size_t>(i)].MainHand;
  if (!hand) {
    eng::Log::Error("DTGameManager: item pack " + std::to_string(i) +
                    " has no registered MainHand; no player model");
    return;
  }
  eng::GameObject* copy =
      eng::Instantiate(hand, transform()->position(), eng::Quaternion::identity());
  if (!copy) return;
  eng::Transform* t = copy->transform();
  if (MainParent) {
    t->SetParent(MainParent.get());
  } else {
    eng::Log::Warn("DTGameManager: no MainParent; the player model stays where it spawned");
  }
  t->SetLocalScale(eng::Vector3::one());
  t->SetLocalPosition(eng::Vector3::zero());
  t->SetLocalRotation(eng::Quaternion::identity());
  eng::GameObject* player = copy->CompareTag("Player") ? copy : FindLivePlayer();
  if (player) CollsionScript = player->GetComponent<DTCollsion>();
  if (!CollsionScript) CollsionScript = copy->GetComponentInChildren<DTCollsion>(true);
  if (cam && (!cam->player || cam->player->destroyRequested())) cam->player = player;
}

void DTGameManager::LoadLvlPrefab() {
  levelNo = gs::progress::CurrentSceneNumber();
  const eng::Template level = DTLevelPrefabManager::Instance().GetCurrentLevelPrefab();
  if (!level) {
    eng::Log::Error("DTGameManager: no level template to spawn; the run has no track");
    return;
  }
  currentLvlPrefab = eng::Instantiate(level);
  currentLevelId_ = level.name;
  SetLevelDetails(currentLvlPrefab.get());
}

std::vector<eng::Template> DTGameManager::RegisteredLevelTemplates() {
  std::vector<eng::Template> out;
  std::vector<std::string> missing;
  for (const std::string& id : DTLevelPrefabManager::Instance().levelIdList) {
    eng::Template t = eng::Templates::Find(TransformTemplateName(id));
    if (t) {
      out.push_back(std::move(t));
    } else {
      missing.push_back(id);
    }
  }
  static std::vector<std::string> warned;
  if (!missing.empty() && missing != warned) {
    eng::Log::Warn("DTGameManager: " + std::to_string(missing.size()) +
                   " transform level templates are not registered (first: \"" +
                   TransformTemplateName(missing.front()) + "\"); the run picks among the others");
  }
  warned = std::move(missing);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Level settings.

void DTGameManager::SetLevelDetails(eng::GameObject* levelPrefab) {
  if (!levelPrefab) return;
  const LevelDetails* details = levelPrefab->GetComponent<LevelDetails>();
  if (!details) {
    eng::Log::Warn("DTGameManager: level template \"" + levelPrefab->name +
                   "\" has no DTLevelDetails; sky, fog and camera stay as they are");
    return;
  }
  SetSky(*details);
  SetFogColor(*details);
  SetCamera(*details);
}

void DTGameManager::SetSky(const LevelDetails& details) {
  std::shared_ptr<eng::Material> sky;
  switch (details.sky) {
    case 1: sky = nightSkyMat; break;
    case 2: sky = orangeSkyMat; break;
    case 3: sky = GreenSkyMat; break;
    case 4: sky = SkyGreenSkyMat; break;
    case 5: sky = SkyBlueMat; break;
    case 6: sky = SkyGradient; break;
    default: sky = normalSkyMat; break;
  }
  eng::RenderSettings::skybox = sky;
}

void DTGameManager::SetFogColor(const LevelDetails& details) {
  using eng::RenderSettings;
  switch (details.fogColor) {
    case 1:
      RenderSettings::fog = true;
      RenderSettings::fogColor = coloNight;
      break;
    case 2:
      RenderSettings::fog = true;
      RenderSettings::fogColor = colorYellowDay;
      break;
    case 3:
    case 4:
      RenderSettings::fog = true;
      RenderSettings::fogColor = ColorGreenEvening;
      RenderSettings::fogDensity = 0.16f;
      break;
    case 5:
      RenderSettings::fog = false;
      break;
    default:
      // 0 or above 5: only the day colour; fog stays on or off as it was.
      RenderSettings::fogColor = coloDay;
      break;
  }
}

void DTGameManager::SetCamera(const LevelDetails& details) {
  if (details.cam != 1 && details.cam != 2) return;
  eng::Camera* main = eng::Camera::main();
  if (!main) {
    eng::Log::Warn("DTGameManager: no main camera for the level's camera pose");
    return;
  }
  eng::Transform* t = main->transform();
  if (details.cam == 1) {
    t->SetLocalPosition({-9.0f, 10.9f, 0.0f});
    t->SetLocalEulerAngles({30.0f, 90.0f, 0.0f});
  } else {
    t->SetLocalPosition({-10.0f, 10.0f, -5.0f});
    t->SetLocalEulerAngles({15.9f, 71.0f, 0.0f});
    main->fieldOfView = 110.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// Camera moves and props.

void DTGameManager::CamFocusOnPlayer() {
  if (FakeCam) FakeCam->gameObject()->SetActive(true);
  DTUiManager* ui = Hud();
  if (ui) SetActive(ui->FightUi, false);
  eng::Camera* main = eng::Camera::main();
  if (!main || !FianlCamPos) {
    eng::Log::Warn("DTGameManager: no main camera or closing pose; the level ends without the shot");
    if (ui) SetActive(ui->CompleteUI, true);
    return;
  }
  eng::Transform* camera = main->transform();
  const eng::Transform* pose = FianlCamPos->transform();
  eng::DOLocalRotate(camera, pose->localEulerAngles(), 1.0f, eng::RotateMode::Fast);
  eng::DOLocalMove(camera, pose->localPosition(), 1.0f).OnComplete([] {
    if (DTUiManager* hud = Hud()) SetActive(hud->CompleteUI, true);
  });
}

void DTGameManager::ZoomEffect() {
  eng::Camera* main = eng::Camera::main();
  if (!main) return;
  auto get = [main] { return main->fieldOfView; };
  auto set = [main](float v) { main->fieldOfView = v; };
  eng::DOTween::To(get, set, 58.0f, 1.0f).SetTarget(main);
  eng::DOTween::To(get, set, 70.0f, 0.5f).SetDelay(1.0f).SetTarget(main);
}

void DTGameManager::TattoMachineMechanics() {}

void DTGameManager::SetTotalTime() {
  const int total = gs::progress::SaturatingAdd(gs::progress::TotalTime(),
                                                eng::Mathf::RoundToInt(timer),
                                                gs::progress::kTotalTimeKey);
  gs::progress::SetTotalTime(total);
}

// ---------------------------------------------------------------------------------------------
// DTLevelPrefabManager.

DTLevelPrefabManager::DTLevelPrefabManager() {
  for (int id = 101; id <= 115; ++id) levelIdList.push_back(std::to_string(id));
}

DTLevelPrefabManager& DTLevelPrefabManager::Instance() {
  return gs::Services::Current().dtLevelPrefabs();
}

std::string DTLevelPrefabManager::GetCurrentLevelId() const {
  const int i = gs::progress::CurrentSceneNumber();
  const int size = static_cast<int>(levelIdList.size());
  if (i >= 0 && i < size) return levelIdList[static_cast<size_t>(i)];
  if (i < 0) eng::Log::Warn("DTLevelPrefabManager: negative \"current_scene_number\"; a random level");
  return levelIdList[static_cast<size_t>(eng::Random::Range(0, size))];
}

eng::Template DTLevelPrefabManager::GetCurrentLevelPrefab() const {
  DTGameManager* gm = DTGameManager::Instance.get();
  static const std::vector<eng::Template> none;
  return GetCurrentLevelPrefab(gm ? gm->LevelPrefabs : none);
}

eng::Template DTLevelPrefabManager::GetCurrentLevelPrefab(
    const std::vector<eng::Template>& prefabs) const {
  const std::string name = TransformTemplateName(GetCurrentLevelId());
  for (const eng::Template& t : prefabs) {
    if (t.name == name) return t;
  }
  if (!prefabs.empty()) {
    const eng::Template& pick =
        prefabs[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(prefabs.size())))];
    eng::Log::Warn("DTLevelPrefabManager: no level template \"" + name + "\"; playing \"" +
                   pick.name + "\" instead");
    return pick;
  }
  eng::Template registered = eng::Templates::Find(name);
  if (!registered) eng::Log::Error("DTLevelPrefabManager: no level template \"" + name + "\"");
  return registered;
}

}  // namespace Gorgostomp
