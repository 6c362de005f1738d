// game/runner/transform: Gorgostomp::DTGameManager, the level manager of the transform runner
// scene "DinoTransform", and DTLevelPrefabManager, which maps the stored transform level index
// to a level template.
//
// Contract
// - One per scene: the first one created (Awake) is Instance; a later copy destroys its own
//   object. Awake then spawns the player: SpawnHand(0), the MainHand of Hands[0] (always the
//   first pack, whatever the shop selection), at the manager's position, under MainParent at
//   scale 1 and zero local pose; CollsionScript = the DTCollsion on the spawned object (tag
//   "Player"); cam->player is filled when empty. No Hands, or a MainHand that is not
//   registered, is logged once and spawns nothing.
// - Start: SavedLevelNo = "current_scene_no_text"; LoadLvlPrefab (levelNo =
//   "current_scene_number", default 0; the template of DTLevelPrefabManager is spawned as
//   currentLvlPrefab and SetLevelDetails applies its DTLevelDetails); Boss = the object tagged
//   "Boss", FinishLine = the object tagged "Finish" (each logged when missing).
// - SetLevelDetails: sky and fog as GameManager (game/runner/game_manager.h), except that a fog
//   value of 0 or above 5 only sets the colour coloDay (fog on/off stays as it was); cam 1 puts
//   the main camera at once at local (-9, 10.9, 0) turned (30, 90, 0); cam 2 at (-10, 10, -5)
//   turned (15.9, 71, 0) with a field of view of 110.
// - The events are DTLevelEvents' (game/runner/transform/dt_level_events.h), also reachable
//   under these names. StartIt raises OnGameStartEvent, hides the HUD's StartUI and
//   btnDino_defense, shows ProgressBar and sets StartGame (no first-run report here).
//   FightStart raises OnGFightStartEvent. ShowWarning raises OnWarningEvent (the forward mover
//   slows to 0.05, the HUD's red fade calls LevelFail 0.3 s later). LevelFail sets GameOver,
//   GameEnd and IsGameOver and raises OnLevelFailEvent, once per run (a second call is
//   ignored). GameEndUi raises OnLevelEndEvent (nothing in this mode calls it).
// - CamFocusOnPlayer: as GameManager's, and when the camera move ends the HUD's CompleteUI is
//   shown (no event). SetTotalTime: "TotalTime" += timer rounded.
// - Trace (kind "game"): "level_start" {template} in StartIt; "level_fail" {template} in
//   LevelFail. (The level's "level_end" is written by the HUD's level-end paths.)
// - DTLevelPrefabManager: the launch's instance (gs::Services). levelIdList = "101".."115". The
//   id is levelIdList["current_scene_number"] while in range, else a random one. The template is
//   the first of DTGameManager::Instance's LevelPrefabs whose name is TransformTemplateName(id),
//   else a random one of them (logged); with none it is the registered template of that name.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/templates.h"
#include "engine/render/render.h"
#include "game/runner/level_details.h"
#include "game/runner/transform/dt_level_events.h"

namespace Gorgostomp {

class DTCameraController;
class DTCollsion;

// The per-level look settings on each transform level template (same fields as LevelDetails).
class DTLevelDetails : public LevelDetails {};

// One item pack of the transform runner: the model templates it spawns.
struct DTItemPacks {
  eng::Template MainHand;
  eng::Template CopyHand;
};

// The registered template name of transform level `id` ("101" -> "DT_101").
std::string TransformTemplateName(const std::string& id);

class DTGameManager : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<DTGameManager> Instance;

  static inline eng::Event& OnGameStartEvent = DTLevelEvents::OnGameStartEvent;
  static inline eng::Event& OnGFightStartEvent = DTLevelEvents::OnGFightStartEvent;
  static inline eng::Event& OnLevelEndEvent = DTLevelEvents::OnLevelEndEvent;
  static inline eng::Event& OnLevelFailEvent = DTLevelEvents::OnLevelFailEvent;
  static inline eng::Event& OnWarningEvent = DTLevelEvents::OnWarningEvent;

  // Scene settings.
  std::vector<DTItemPacks> Hands;
  std::vector<eng::Template> LevelPrefabs;
  eng::Ref<eng::Camera> FakeCam;
  eng::Ref<DTCameraController> cam;
  eng::Ref<eng::Transform> MainParent;
  eng::Ref<eng::GameObject> FianlCamPos;
  eng::Ref<eng::Transform> FinalCamPos;
  eng::Ref<eng::GameObject> PivotParent;
  std::shared_ptr<eng::Material> nightSkyMat, normalSkyMat, YellowSkyMat, orangeSkyMat,
      GreenSkyMat, SkyGreenSkyMat, SkyBlueMat, SkyGradient;
  eng::Color coloNight, coloDay, ColorGreenEvening, colorYellowDay;

  // Run state.
  int levelNo = 0;
  int SavedLevelNo = 0;
  eng::Ref<eng::GameObject> currentLvlPrefab;
  eng::Ref<eng::GameObject> FinishLine;
  eng::Ref<eng::GameObject> Boss;
  eng::Ref<DTCollsion> CollsionScript;
  bool IsGameOver = false;
  bool StartGame = false;
  bool GameOver = false;
  bool GameEnd = false;
  bool IsFightScene = false;
  float timer = 0.0f;

  void Awake() override;
  void Start() override;
  void Update() override;  // timer runs while the run is on
  void OnDestroy() override;

  void StartIt();
  void LevelFail();
  void ShowWarning();
  void FightStart();
  void GameEndUi();
  void CamFocusOnPlayer();
  void SpawnHand(int i);
  void RandomPlayerSpawner() { SpawnHand(0); }
  void LoadLvlPrefab();
  void SetLevelDetails(eng::GameObject* levelPrefab);
  void SetSky(const LevelDetails& details);
  void SetFogColor(const LevelDetails& details);
  void SetCamera(const LevelDetails& details);
  void ZoomEffect();
  void TattoMachineMechanics();
  void SetTotalTime();

  // The id of the spawned level template ("" before one is spawned).
  const std::string& currentLevelId() const { return currentLevelId_; }

  // The registered transform level templates "DT_101".."DT_115" in id order (missing ones left
  // out, logged once): what the scene builder gives LevelPrefabs.
  static std::vector<eng::Template> RegisteredLevelTemplates();

 private:
  std::string currentLevelId_;
  bool failed_ = false;
};

class DTLevelPrefabManager {
 public:
  std::vector<std::string> levelIdList;

  static DTLevelPrefabManager& Instance();

  std::string GetCurrentLevelId() const;
  eng::Template GetCurrentLevelPrefab() const;
  eng::Template GetCurrentLevelPrefab(const std::vector<eng::Template>& prefabs) const;

  DTLevelPrefabManager();
};

}  // namespace Gorgostomp
