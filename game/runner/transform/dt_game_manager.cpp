/*
 * Runs one transform level from spawning to its end. Awake claims the shared Instance and spawns
 * the player; Start then loads the level, which DTLevelPrefabManager picks from the stored scene
 * number, and applies its sky, fog and camera. StartIt opens the run and lets the timer count, and
 * LevelFail closes it. Other objects follow along through the shared events and the public state
 * flags, so flags and events must be changed in the order their listeners expect.
 */
#include "game/runner/transform/dt_game_manager.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/runner/level_manager_body.h"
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

}  // namespace

std::string TransformTemplateName(const std::string& id) { return "DT_" + id; }

// ---------------------------------------------------------------------------------------------
// Creation and start.

void DTGameManager::Awake() {
  // The first manager claims Instance. A later copy returns before SpawnHand, so it never adds a
  // second player model.
  if (!Instance) {
    Instance = this;
  } else if (Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  SpawnHand(0);
}

void DTGameManager::Start() {
  // Keeps a copy rejected in Awake from loading a second level, should Start still reach it.
  if (Instance.get() != this) return;
  SavedLevelNo = gs::progress::CurrentSceneNoText();
  // The level is spawned before the tag lookups below, so that a boss or finish line inside it can
  // be found.
  LoadLvlPrefab();
  Boss = eng::GameObject::FindWithTag("Boss");
  if (!Boss) eng::Log::Warn("DTGameManager: no object tagged \"Boss\" in the scene");
  FinishLine = eng::GameObject::FindWithTag("Finish");
  if (!FinishLine) eng::Log::Warn("DTGameManager: no object tagged \"Finish\" in the scene");
}

void DTGameManager::Update() {
  // Time counts only between StartIt and LevelFail; SetTotalTime later adds the sum to the stored
  // total.
  if (StartGame && !GameOver) timer += eng::Time::deltaTime;
}

void DTGameManager::OnDestroy() {
  // Only the owner clears Instance; otherwise destroying a rejected copy would cut off the live
  // manager.
  if (Instance.get() == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events.

void DTGameManager::StartIt() {
  // Listeners run before StartGame is set, so a handler that reads the flag during a first start
  // still sees false.
  OnGameStartEvent.Invoke();
  if (DTUiManager* ui = DTUiManager::InScene()) {
    SetActive(ui->StartUI, false);
    SetButtonActive(ui->btnDino_defense, false);
    SetActive(ui->ProgressBar, true);
  }
  StartGame = true;
  eng::GameEvent("level_start").Str("template", currentLevelId_).Emit();
}

void DTGameManager::LevelFail() {
  // Several causes may report a failure. The latch is set before the event is raised, so a
  // listener that calls LevelFail again returns here instead of recursing.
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
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index. An empty
  // Hands fails here too, since 0 >= 0.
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
  level_manager::PlaceModel(copy, MainParent.get(), "DTGameManager");
  // The player may be the spawned object itself or an object elsewhere that carries the tag, so
  // the copy is tested first.
  eng::GameObject* player = copy->CompareTag("Player") ? copy : level_manager::FindLivePlayer();
  if (player) CollsionScript = player->GetComponent<DTCollsion>();
  // Reached when no player was found or the player has no DTCollsion of its own; the script is
  // then sought within the spawned model.
  if (!CollsionScript) CollsionScript = copy->GetComponentInChildren<DTCollsion>(true);
  // A target already set on the camera is kept unless it is about to be destroyed.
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
  // This is the template's full name, such as "DT_103", not the bare "103"; the trace events
  // report it in this form.
  currentLevelId_ = level.name;
  SetLevelDetails(currentLvlPrefab.get());
}

std::vector<eng::Template> DTGameManager::RegisteredLevelTemplates() {
  // Static, so the record of what was already warned about outlives the call and later calls can
  // stay quiet.
  static std::vector<std::string> warned;
  return level_manager::RegisteredTemplates(DTLevelPrefabManager::Instance().levelIdList,
                                            TransformTemplateName, "DTGameManager", "transform",
                                            warned);
}

// ---------------------------------------------------------------------------------------------
// Level settings.

void DTGameManager::SetLevelDetails(eng::GameObject* levelPrefab) {
  const LevelDetails* details =
      level_manager::FindLevelDetails(levelPrefab, "DTGameManager", "DTLevelDetails");
  // A level without settings leaves sky, fog and camera as they were.
  if (!details) return;
  SetSky(*details);
  SetFogColor(*details);
  SetCamera(*details);
}

void DTGameManager::SetSky(const LevelDetails& details) {
  eng::RenderSettings::skybox = level_manager::SkyFor(*this, details.sky);
}

void DTGameManager::SetFogColor(const LevelDetails& details) {
  // 0 or above 5: only the day colour; fog stays on or off as it was.
  level_manager::ApplyFog(*this, details.fogColor, level_manager::OtherFog::Keep);
}

// Values other than 1 and 2 leave the camera untouched. Case 1 names no field of view, while case
// 2 sets 110.
void DTGameManager::SetCamera(const LevelDetails& details) {
  if (details.cam == 1) {
    level_manager::PlaceMainCamera("DTGameManager", {.localPosition = {-9.0f, 10.9f, 0.0f},
                                                     .localEulerAngles = {30.0f, 90.0f, 0.0f}});
  } else if (details.cam == 2) {
    level_manager::PlaceMainCamera("DTGameManager", {.localPosition = {-10.0f, 10.0f, -5.0f},
                                                     .localEulerAngles = {15.9f, 71.0f, 0.0f},
                                                     .fieldOfView = 110.0f});
  }
}

// ---------------------------------------------------------------------------------------------
// Camera moves and props.

void DTGameManager::CamFocusOnPlayer() {
  if (FakeCam) FakeCam->gameObject()->SetActive(true);
  DTUiManager* ui = DTUiManager::InScene();
  if (ui) SetActive(ui->FightUi, false);
  // The move finishes later, so its callback looks the HUD up again instead of keeping the
  // pointer. When the move cannot start, the branch below shows the panel directly, so the level
  // still reaches its end screen.
  if (!level_manager::MoveMainCameraToPose(FianlCamPos.get(), [] {
        if (DTUiManager* hud = DTUiManager::InScene()) SetActive(hud->CompleteUI, true);
      })) {
    eng::Log::Warn("DTGameManager: no main camera or closing pose; the level ends without the shot");
    if (ui) SetActive(ui->CompleteUI, true);
  }
}

void DTGameManager::ZoomEffect() { level_manager::ZoomMainCamera(); }

void DTGameManager::TattoMachineMechanics() {}

void DTGameManager::SetTotalTime() { level_manager::AddRunToTotalTime(timer); }

// ---------------------------------------------------------------------------------------------
// DTLevelPrefabManager.

DTLevelPrefabManager::DTLevelPrefabManager() {
  // Both ends are included, giving 15 ids: index 0 is "101" and index 14 is "115".
  for (int id = 101; id <= 115; ++id) levelIdList.push_back(std::to_string(id));
}

DTLevelPrefabManager& DTLevelPrefabManager::Instance() {
  return gs::Services::Current().dtLevelPrefabs();
}

std::string DTLevelPrefabManager::GetCurrentLevelId() const {
  return level_manager::PickLevelId(levelIdList, gs::progress::CurrentSceneNumber(),
                                    "DTLevelPrefabManager", gs::progress::kCurrentSceneNumberKey);
}

eng::Template DTLevelPrefabManager::GetCurrentLevelPrefab() const {
  DTGameManager* gm = DTGameManager::Instance.get();
  // Stands in for the manager's list when there is no manager; being static, it can be passed by
  // reference without a copy.
  static const std::vector<eng::Template> none;
  return GetCurrentLevelPrefab(gm ? gm->LevelPrefabs : none);
}

eng::Template DTLevelPrefabManager::GetCurrentLevelPrefab(
    const std::vector<eng::Template>& prefabs) const {
  // With a stored number of 3, the id is "104" and the name looked for is "DT_104".
  return level_manager::PickLevelTemplate(prefabs, TransformTemplateName(GetCurrentLevelId()),
                                          "DTLevelPrefabManager");
}

}  // namespace Gorgostomp
