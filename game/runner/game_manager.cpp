/*
 * Runs one attempt at a runner level: it spawns the player model and the level, applies the
 * level's look and speed, places the boss, and announces the start, failure and end of the run.
 * Start's order matters, since the boss and the track are looked up after the level exists and
 * both are needed to place the boss. Later control goes through events that this class raises and
 * partly handles itself: a new skin respawns the model, a level end is reported, and a next-level
 * request advances the saved progress and reloads the scene. That progress decides which level the
 * next Start spawns.
 */
#include "game/runner/game_manager.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/content/level_info.h"
#include "game/content/road_mesh_creator.h"
#include "game/core/services.h"
#include "game/core/progress.h"
#include "game/runner/camera_controller.h"
#include "game/runner/collsion.h"
#include "game/runner/hud/ui_manager.h"
#include "game/runner/level_manager_body.h"
#include "game/runner/path_follower.h"
#include "game/runner/storage_manager.h"
#include "game/services/haptic_controller.h"
#include "game/services/user_stats.h"
#include "game/ui/shop_catalogue.h"

namespace Gorgostomp {

namespace {

using Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager;

constexpr const char* kRunnerScene = "Gorgostomp";
constexpr int kReportedBattles = 30;
// How far past the finish line the boss waits, along the track.
constexpr float kBossPastFinish = 5.0f;

void SetActive(const eng::Ref<eng::GameObject>& go, bool value) {
  if (go) go->SetActive(value);
}

void SetButtonActive(const eng::Ref<eng::Button>& button, bool value) {
  if (button) button->gameObject()->SetActive(value);
}

// Returns the first match in the order the engine lists the transforms, or null when there is no
// root or no match.
eng::Transform* FindTaggedChild(eng::GameObject* root, std::string_view tag) {
  if (!root) return nullptr;
  for (eng::Transform* t : root->GetComponentsInChildren<eng::Transform>(true)) {
    if (t->gameObject()->CompareTag(tag)) return t;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and start.

void GameManager::Awake() {
  if (!Instance) {
    Instance = this;
  } else if (Instance.get() != this) {
    // The first manager keeps Instance. A second one removes its own object and returns before it
    // fills Hands.
    eng::Object::Destroy(gameObject());
    return;
  }
  if (shopItemListSO) {
    // Filled in Awake because PlayerSpawner, called from Start, already reads Hands.
    Hands = shopItemListSO->GetAllShopItem();
  } else {
    eng::Log::Error("GameManager: no shop item list; no player model can be spawned");
  }
}

void GameManager::Start() {
  // Keeps a duplicate manager from subscribing its handlers and spawning a second level and player
  // model.
  if (Instance.get() != this) return;
  OnNextLevelLoad.Add(this, &GameManager::LoadNextLevel);
  // Read once and reused by LoadNextLevel, so advancing starts from the level this run began with.
  currentLevel = gs::progress::CurrentScene();
  PlayerSpawner();

  const eng::Template level = LevelPrefabManager::Instance().GetCurrentLevelPrefab();
  if (level) {
    currentLvlPrefab = eng::Instantiate(level);
    currentLevelId_ = level.name;
    SetLevelDetails(currentLvlPrefab.get());
  } else {
    eng::Log::Error("GameManager: no level template to spawn; the run has no track");
  }

  // PlaceBossAtFinish reads Boss and pathCreator, so both lookups come first. They in turn follow
  // the level spawn, so that a boss or track inside the level can be found.
  FindBoss();
  FindPath();
  PlaceBossAtFinish();
  OnNewHandSelectEvent.Add(this, &GameManager::PlayerSpawner);
  OnLevelEndEvent.Add(this, &GameManager::SendEvent);
}

void GameManager::OnDestroy() {
  OnNextLevelLoad.Remove(this, &GameManager::LoadNextLevel);
  OnNewHandSelectEvent.Remove(this, &GameManager::PlayerSpawner);
  OnLevelEndEvent.Remove(this, &GameManager::SendEvent);
}

// ---------------------------------------------------------------------------------------------
// Events.

void GameManager::StartIt() {
  // Raised ahead of the UI changes, the StartGame flag and the enabling of the follower, so
  // listeners should not count on these being done.
  OnGameStartEvent.Invoke();
  UiManager* ui = UiManager::Instance();
  if (ui) SetActive(ui->StartUI, false);
  UiButtonsSetActive(false);
  if (ui) SetActive(ui->ProgressBar, true);

  StartGame = true;
  if (p) p->SetEnabled(true);
  eng::GameEvent("level_start").Str("template", currentLevelId_).Emit();

  // The stored "Played" flag limits the first-battle report to the first start on this set of
  // preferences; later runs and launches skip it.
  if (eng::PlayerPrefs::GetInt("Played", 0) == 0) {
    eng::PlayerPrefs::SetInt("Played", 1);
    Morvik::UserStats* stats = Morvik::UserStats::GetInstance();
    stats->SendUnpaidPlayerProgressionStatus(Morvik::UserStats::kFirstBattleStart);
    stats->InsertKeyToEventsVault(Morvik::UserStats::kFirstBattleStart);
  }
}

void GameManager::FightStart() {
  OnGFightStartEvent.Invoke();
}

void GameManager::LevelFail() {
  eng::GameEvent("level_fail").Str("template", currentLevelId_).Int("level", Level).Emit();
  Morvik::HapticController::PlayHaptic(Morvik::HapticController::Type::Fail);
  OnLevelFailEvent.Invoke();
}

void GameManager::GameEndUi() {
  RaiseLevelEnd();
}

void GameManager::SpawnNewHand() {
  OnNewHandSelectEvent.Invoke();
}

// Only raises the event. The progress change and the scene load happen because Start subscribed
// LoadNextLevel to it.
void GameManager::NextLevelLoad() {
  OnNextLevelLoad.Invoke();
}

// Both endings meet here: GameEndUi calls it directly, and CamFocusOnPlayer calls it after the
// camera move. The trace line is emitted before the event, so its reward is the value held before
// the listeners are invoked. Without a storage manager the line has no reward field.
void GameManager::RaiseLevelEnd() {
  eng::TraceEvent event = eng::GameEvent("level_won");
  event.Str("template", currentLevelId_).Int("level", Level);
  if (StorageManager* store = StorageManager::s_Instance.get()) {
    event.Int("reward", store->RewardValue);
  }
  event.Emit();
  OnLevelEndEvent.Invoke();
}

void GameManager::SendEvent() {
  Morvik::UserStats::GetInstance()->ReportNumberedCompletion(
      "BattleCompleteCount", Morvik::UserStats::kBattleCompletePrefix, kReportedBattles);
}

// ---------------------------------------------------------------------------------------------
// Levels.

int GameManager::GetCurrentLevel() {
  return gs::progress::CurrentScene();
}

void GameManager::LoadNextLevel() {
  const int templates = static_cast<int>(LevelPrefabs.size());
  // The same scene is loaded whatever the result. What changes is the saved progress, from which
  // the new manager's Start picks its template.
  eng::Log::Info(gs::progress::AdvanceRunnerLevel(currentLevel, templates) ? "Reload" : "next");
  eng::SceneManager::LoadScene(kRunnerScene);
}

std::vector<eng::Template> GameManager::RegisteredLevelTemplates() {
  // Static, so each call passes the helper the same list for the life of the process.
  static std::vector<std::string> warned;
  return level_manager::RegisteredTemplates(
      LevelPrefabManager::Instance().levelIdList, [](const std::string& id) { return id; },
      "GameManager", "runner", warned);
}

// ---------------------------------------------------------------------------------------------
// The player model.

void GameManager::PlayerSpawner() {
  SpawnHand(GetSelectedHand());
}

eng::Template GameManager::GetSelectedHand() const {
  // The front item must exist because its template is the default below.
  if (Hands.empty() || !Hands.front()) {
    eng::Log::Error("GameManager: the shop catalogue has no items; no player model");
    return {};
  }
  const int selected = ShopDataManager::GetSelectedItemId();
  // The first item's template stays in use when no item has the selected id. With ids 1, 2 and 3
  // and a selected id of 7, item 1 is shown. Null entries further along are skipped.
  std::string prefab = Hands.front()->itemPrefab;
  for (const auto& item : Hands) {
    if (item && item->itemId == selected) {
      prefab = item->itemPrefab;
      break;
    }
  }
  eng::Template t = eng::Templates::Find(prefab);
  if (!t) eng::Log::Error("GameManager: the skin template \"" + prefab + "\" is not registered");
  return t;
}

// Between calls _spawnHands holds at most one name, that of the model shown. If it holds "a" and
// "b" is requested, it grows to {a, b}; size 2 triggers the removal of the old model, and the
// erase leaves {b}. The first spawn only reaches size 1, so nothing is removed.
void GameManager::SpawnHand(const eng::Template& i) {
  if (!i) return;  // logged where the template was looked up
  eng::GameObject* copy = eng::Instantiate(i, transform()->position(), eng::Quaternion::identity());
  if (!copy) return;

  if (std::find(_spawnHands.begin(), _spawnHands.end(), i.name) != _spawnHands.end()) {
    // The model shown already: nothing changes.
    eng::Object::Destroy(copy);
  } else {
    _spawnHands.push_back(i.name);
    if (_spawnHands.size() == 2) {
      if (p) {
        // The old model is searched for before PlaceModel runs. If the new copy were already
        // placed somewhere below p, this search could return it and the wrong model would be
        // destroyed.
        if (Collsion* old = p->GetComponentInChildren<Collsion>(true)) {
          eng::Object::Destroy(old->gameObject());
        }
      }
      _spawnHands.erase(_spawnHands.begin());
    }
    level_manager::PlaceModel(copy, MainParent.get(), "GameManager");
  }

  // A reference to a player awaiting destruction can still be non-null, so destroyRequested is
  // tested as well. A camera that already follows a live player keeps it.
  if (cam && (!cam->player || cam->player->destroyRequested())) cam->player = level_manager::FindLivePlayer();
}

// ---------------------------------------------------------------------------------------------
// Level settings.

void GameManager::SetLevelDetails(eng::GameObject* levelPrefab) {
  if (!levelPrefab) return;
  // The two sources of settings are independent: a level may carry LevelDetails, LevelInfo, both
  // or neither, and whatever is absent leaves its settings untouched.
  if (const LevelDetails* details =
          level_manager::FindLevelDetails(levelPrefab, "GameManager", "LevelDetails")) {
    SetSky(*details);
    SetFogColor(*details);
    SetCamera(*details);
  }
  // The level file's own settings: the ending variant and the top speed.
  if (const auto* info = levelPrefab->GetComponent<gs::content::LevelInfo>()) {
    IsnewEndScene = info->carryBossEnd;
    // A maxSpeed of zero or less means the level sets no speed, and the follower keeps its own.
    if (p && info->maxSpeed > 0.0f) p->MaxSpeed = info->maxSpeed;
  }
}

void GameManager::SetSky(const LevelDetails& details) {
  eng::RenderSettings::skybox = level_manager::SkyFor(*this, details.sky);
}

void GameManager::SetFogColor(const LevelDetails& details) {
  level_manager::ApplyFog(*this, details.fogColor, level_manager::OtherFog::On);
}

void GameManager::SetCamera(const LevelDetails& details) {
  // Only the value 1 moves the main camera; with other values it stays where it is.
  if (details.cam != 1) return;
  level_manager::PlaceMainCamera("GameManager", {.localPosition = {-12.7f, 7.52f, 0.3f},
                                                 .localEulerAngles = {15.9f, 90.0f, 0.0f}});
}

void GameManager::UiButtonsSetActive(bool action) {
  UiManager* ui = UiManager::Instance();
  if (!ui) return;
  SetButtonActive(ui->btnDino_defense, action);
  SetButtonActive(ui->btnShop, action);
  SetButtonActive(ui->btnPgBoard, action);
}

// ---------------------------------------------------------------------------------------------
// Camera moves and props.

void GameManager::CamFocusOnPlayer() {
  if (FakeCam) FakeCam->gameObject()->SetActive(true);
  if (UiManager* ui = UiManager::Instance()) SetActive(ui->FightUi, false);
  // The camera move ends later, when this manager may already be destroyed. The captured Ref lets
  // the callback detect that and do nothing, which a raw this pointer could not.
  eng::Ref<GameManager> self(this);
  if (!level_manager::MoveMainCameraToPose(FianlCamPos.get(), [self] {
        if (self) self->RaiseLevelEnd();
      })) {
    eng::Log::Warn("GameManager: no main camera or closing pose; the level ends without the shot");
    // The callback is not relied on here. Raising the end directly keeps the run from hanging
    // without a result.
    RaiseLevelEnd();
  }
}

void GameManager::ZoomEffect() { level_manager::ZoomMainCamera(); }

void GameManager::TattoMachineMechanics() {
  if (!TattoMachine) return;
  if (auto* animator = TattoMachine->GetComponentInChildren<eng::Animator>(true)) {
    animator->SetEnabled(false);
  }
}

void GameManager::SetTotalTime() {
  const int total = level_manager::AddRunToTotalTime(timer);
  eng::Log::Info("TotalTime " + std::to_string(total));
}

// ---------------------------------------------------------------------------------------------
// Scene lookups.

void GameManager::FindBoss() {
  Boss = eng::GameObject::FindWithTag("Boss");
  if (!Boss) eng::Log::Warn("GameManager: no object tagged \"Boss\" in the scene");
}

void GameManager::FindPath() {
  // A _path that is already set ends the lookup, so pathCreator stays as it is and the road's
  // update is not triggered.
  if (_path) return;
  eng::GameObject* track = nullptr;
  if (currentLvlPrefab) {
    // The spawned level is searched first, so its own track wins over an object of the same name
    // elsewhere. The scene-wide search is the fallback.
    if (eng::Transform* t = currentLvlPrefab->transform()->Find("pathWAY")) track = t->gameObject();
  }
  if (!track) track = eng::GameObject::Find("pathWAY");
  if (!track) {
    eng::Log::Error("GameManager: no \"pathWAY\" object; the player cannot move");
    return;
  }
  _path = track;
  pathCreator = track->GetComponent<eng::PathCreator>();
  if (!pathCreator) eng::Log::Error("GameManager: \"pathWAY\" has no PathCreator");
  if (auto* road = track->GetComponent<gs::content::RoadMeshCreator>()) road->TriggerUpdate();
}

// Works in two stages: first the boss's world pose is chosen, then a frame object is created at
// the finish and becomes its parent. The second stage needs both a path and a finish distance, so
// a boss placed by a marker alone can end up without a frame.
void GameManager::PlaceBossAtFinish() {
  // A boss that already has a parent keeps both its pose and that parent.
  if (!Boss || Boss->transform()->parent()) return;
  eng::Transform* boss = Boss->transform();
  const auto* info =
      currentLvlPrefab ? currentLvlPrefab->GetComponent<gs::content::LevelInfo>() : nullptr;
  const eng::VertexPath* path = pathCreator ? &pathCreator->path() : nullptr;
  const auto stop = eng::EndOfPathInstruction::Stop;
  eng::Transform* finish = FindTaggedChild(currentLvlPrefab.get(), "Finish");
  // A negative value means that no finish is known. Zero counts as known in the tests below, so a
  // finish line measured at the very start of the path still works.
  float finishDistance = -1.0f;
  // The level's own number takes precedence. Measuring from the object tagged "Finish" is the
  // fallback and needs a path to project its position onto.
  if (info && info->finishDistance > 0.0f) {
    finishDistance = info->finishDistance;
  } else if (path && finish) {
    finishDistance = path->GetClosestDistanceAlongPath(finish->position());
  }

  // The level marks the boss's spot ("BossPoint", facing back down the track); otherwise a
  // little past the finish line (or short of the track's end).
  if (info && info->bossPoint) {
    boss->SetPositionAndRotation(info->bossPoint->position(), info->bossPoint->rotation());
  } else if (path) {
    // With the finish at 100 on a track of length 120 the boss stands at 105. Without a finish it
    // stands at 115.
    float distance = finishDistance >= 0.0f ? finishDistance + kBossPastFinish
                                            : path->length() - kBossPastFinish;
    // Keeps the spot on the track: a finish at 100 on a track of length 103 gives 103 instead of
    // 105, and a track of length 3 without a finish gives 0 instead of -2.
    distance = eng::Mathf::Clamp(distance, 0.0f, path->length());
    // The half turn about y makes the boss face against the direction of travel, towards the
    // approaching player.
    boss->SetPositionAndRotation(
        path->GetPointAtDistance(distance, stop),
        path->GetRotationAtDistance(distance, stop) * eng::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  } else {
    // With neither a marker nor a path the boss stays where the scene put it.
    return;
  }

  // The boss's frame: at the finish, facing forward along the track. The knock-away moves the
  // boss along its z, so it flies on down the track; the boss keeps its world pose.
  if (!path || finishDistance < 0.0f) {
    eng::Log::Warn("GameManager: no finish on the track; the boss has no frame at the finish");
    // Only the frame is left out here; the pose set above stays.
    return;
  }
  // Made a child of the level when there is one, so that it is destroyed together with the level.
  eng::GameObject* frame = eng::GameObject::Create(
      "BossFrame", currentLvlPrefab ? currentLvlPrefab->transform() : nullptr);
  frame->transform()->SetPositionAndRotation(path->GetPointAtDistance(finishDistance, stop),
                                             path->GetRotationAtDistance(finishDistance, stop));
  // On a straight track with the finish at 100 and the boss at 105, the boss gets a local z of 5,
  // and raising that z takes it further past the finish.
  boss->SetParent(frame->transform(), true);
}

// ---------------------------------------------------------------------------------------------
// LevelPrefabManager.

LevelPrefabManager::LevelPrefabManager() {
  // Both ends are included, which gives twenty ids from "101" to "120" in rising order.
  for (int id = 101; id <= 120; ++id) levelIdList.push_back(std::to_string(id));
}

LevelPrefabManager& LevelPrefabManager::Instance() {
  // Looked up through the current services on each call instead of being held in a static here, so
  // the list belongs to those services.
  return gs::Services::Current().levelPrefabs();
}

std::string LevelPrefabManager::GetCurrentLevelId() const {
  return level_manager::PickLevelId(levelIdList, gs::progress::CurrentScene(),
                                    "LevelPrefabManager", gs::progress::kCurrentSceneKey);
}

eng::Template LevelPrefabManager::GetCurrentLevelPrefab() const {
  GameManager* gm = GameManager::Instance.get();
  static const std::vector<eng::Template> none;
  // Without a manager an empty list is passed on, and the result is whatever the picker returns
  // for no templates.
  return GetCurrentLevelPrefab(gm ? gm->LevelPrefabs : none);
}

// This overload needs no GameManager, since the caller supplies the templates. The id still comes
// from the saved progress, so the result can change between calls with the same list.
eng::Template LevelPrefabManager::GetCurrentLevelPrefab(
    const std::vector<eng::Template>& prefabs) const {
  return level_manager::PickLevelTemplate(prefabs, GetCurrentLevelId(), "LevelPrefabManager");
}

}  // namespace Gorgostomp
