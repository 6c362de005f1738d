// game/runner: Gorgostomp::GameManager, the level manager of the runner scene "Gorgostomp", and
// LevelPrefabManager, which maps the stored level index to a level template.
//
// Contract
// - One GameManager per runner scene: the first one created is Instance; a later copy destroys
//   its own object. Creation fills Hands from shopItemListSO (the shop catalogue).
// - Start, in order: LoadNextLevel subscribes to OnNextLevelLoad; currentLevel =
//   "current_scene" (default 0); PlayerSpawner(); the level template of LevelPrefabManager is
//   spawned as currentLvlPrefab and SetLevelDetails applies its sky, fog and camera (and the
//   level file's carry-the-boss flag and top speed, from its gs::content::LevelInfo); FindBoss;
//   FindPath (the object "pathWAY": its track becomes pathCreator and its road mesh is rebuilt);
//   the boss is set at the level's "BossPoint" (else a little past the finish) and, keeping
//   that world pose, parented under "BossFrame", a new child of the level at the finish line
//   that faces forward along the track (so the boss's local z runs down the track); PlayerSpawner
//   subscribes to OnNewHandSelectEvent and SendEvent to OnLevelEndEvent.
// - The events are static and parameterless; a handler whose object is destroyed is dropped.
//   StartIt raises OnGameStartEvent, FightStart OnGFightStartEvent, GameEndUi and the end of
//   CamFocusOnPlayer OnLevelEndEvent, NextLevelLoad OnNextLevelLoad, LevelFail OnLevelFailEvent,
//   SpawnNewHand OnNewHandSelectEvent.
// - StartIt: hides StartUI and the defence/shop/board buttons, shows ProgressBar, sets StartGame,
//   enables the follower p; the first run of an install stores "Played" = 1 and reports
//   "first_battle_start" (user stats report and event vault).
// - SendEvent (level end): n = "BattleCompleteCount" (default 1) becomes n + 1; for n <= 30
//   "battle_complete_<n>" is reported once per install and logged to analytics every time.
// - LoadNextLevel stores "current_scene" = currentLevel + 1, or 2 once that reaches the number
//   of LevelPrefabs, then loads "Gorgostomp".
// - Player model: the catalogue item whose itemId is the equipped id (else the first item) names
//   the skin template. Re-selecting the model that is shown spawns nothing new; another one
//   replaces it. The model goes under MainParent at scale 1, zero local pose.
// - Trace (kind "game"): "level_start" with the template id when the run starts (StartIt),
//   "level_won" with the template id, growth level and run coins when the level-end event is
//   raised, "level_fail" with the template id and growth level on LevelFail.
// - Bad data is logged and skipped: no catalogue, a skin or level template that is not
//   registered, a template without LevelDetails, no "pathWAY", no boss.
// - LevelPrefabManager: the launch's instance, owned by gs::Services. levelIdList = "101".."120".
//   The id is levelIdList["current_scene"] while the index is in range, else a random one. The
//   template is the first of GameManager's LevelPrefabs named by the id, else a random one of
//   them (logged); with no LevelPrefabs at all it is the registered template of that name.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/path/path.h"
#include "engine/render/render.h"
#include "game/runner/level_details.h"

namespace Gorgostomp_Mini_Game::Shop::Scripts {
class ShopItemSO;
class ShopItemListSO;
}  // namespace Gorgostomp_Mini_Game::Shop::Scripts

namespace Gorgostomp {

class CameraController;
class PathFollower;

class GameManager : public eng::MonoBehaviour {
 public:
  using ShopItemSO = Gorgostomp_Mini_Game::Shop::Scripts::ShopItemSO;
  using ShopItemListSO = Gorgostomp_Mini_Game::Shop::Scripts::ShopItemListSO;

  static inline eng::Ref<GameManager> Instance;

  static inline constinit eng::Event OnGameStartEvent;
  static inline constinit eng::Event OnGFightStartEvent;
  static inline constinit eng::Event OnLevelEndEvent;
  static inline constinit eng::Event OnNextLevelLoad;
  static inline constinit eng::Event OnLevelFailEvent;
  static inline constinit eng::Event OnNewHandSelectEvent;

  // Scene settings.
  bool IsnewEndScene = false;
  std::shared_ptr<ShopItemListSO> shopItemListSO;
  std::vector<eng::Template> LevelPrefabs;
  eng::Ref<eng::GameObject> TattoMachine;
  eng::Ref<eng::Camera> FakeCam;
  eng::Ref<PathFollower> p;
  eng::Ref<CameraController> cam;
  eng::Ref<eng::Transform> MainParent;
  eng::Ref<eng::GameObject> FianlCamPos;
  eng::Ref<eng::Transform> FinalCamPos;
  eng::Ref<eng::Transform> FinalCamPos1;
  eng::Ref<eng::GameObject> PivotParent;
  eng::Ref<eng::GameObject> _path;
  std::shared_ptr<eng::Material> nightSkyMat, normalSkyMat, orangeSkyMat, GreenSkyMat,
      SkyGreenSkyMat, SkyBlueMat, SkyGradient;
  eng::Color coloNight, coloDay, ColorGreenEvening, colorYellowDay;

  // Run state.
  std::vector<std::shared_ptr<ShopItemSO>> Hands;
  std::vector<std::string> _spawnHands;  // template names of the models spawned in this scene
  eng::Ref<eng::GameObject> currentLvlPrefab;
  int Level = 0;
  bool StartGame = false;
  bool GameOver = false;
  bool IsFightScene = false;
  eng::Ref<eng::GameObject> Boss;
  eng::Ref<eng::PathCreator> pathCreator;
  float timer = 0.0f;
  int currentLevel = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartIt();
  void FightStart();
  void LevelFail();
  void GameEndUi();
  void SpawnNewHand();
  void NextLevelLoad();

  static int GetCurrentLevel();
  void LoadNextLevel();
  void PlayerSpawner();
  void SpawnHand(const eng::Template& i);
  eng::Template GetSelectedHand() const;
  void SetLevelDetails(eng::GameObject* levelPrefab);
  void SetSky(const LevelDetails& details);
  void SetFogColor(const LevelDetails& details);
  void SetCamera(const LevelDetails& details);
  void UiButtonsSetActive(bool action);
  void CamFocusOnPlayer();
  void ZoomEffect();
  void TattoMachineMechanics();
  void SetTotalTime();
  void FindBoss();
  void FindPath();
  void SendEvent();

  // The id of the spawned level template ("" before one is spawned).
  const std::string& currentLevelId() const { return currentLevelId_; }

  // The registered level templates "101".."120", in id order; missing ones are left out, with
  // one warning line the first time (and again only when the missing set changes). What the
  // scene builder gives LevelPrefabs.
  static std::vector<eng::Template> RegisteredLevelTemplates();

 private:
  void RaiseLevelEnd();
  void PlaceBossAtFinish();

  std::string currentLevelId_;
};

class LevelPrefabManager {
 public:
  std::vector<std::string> levelIdList;

  static LevelPrefabManager& Instance();

  std::string GetCurrentLevelId() const;
  // From GameManager::Instance's LevelPrefabs (see the contract).
  eng::Template GetCurrentLevelPrefab() const;
  // The same choice over an explicit list of templates.
  eng::Template GetCurrentLevelPrefab(const std::vector<eng::Template>& prefabs) const;

  LevelPrefabManager();
};

}  // namespace Gorgostomp
