// game/swap: dino_swap::GM, the dino-swap run in play, and SwapFollower, the path follower that
// carries the hero pair.
//
// Contract
// - GM is a single instance (Singleton::Singleton, game/core/singleton.h), one per scene.
// - Start: SavedLevelNo = levelNo = gs::progress::SwapLevel() (the swap runner's own key; the
//   level shown is SavedLevelNo + 1); the UI's level label shows it; the follower `p` is
//   enabled (it stands still until StartGame); `level` = the level manager's pick among
//   LevelPrefabs (the built-in template when there are none), spawned by `spawnLevel` (set by
//   the scene builder); the finale's Collsion among
//   the follower's children gets the object tagged "Boss"; "MiniGameLaunched_DinoSwap" is sent
//   once per process; trace "game" swap_start {template, pair}.
// - Update: while `Path` is unset, finds the object named "pathWAY" and takes its path.
// - StartIt (the start button): stores the chooser's pair under "selectedCharacter", shows that
//   pair's walker and flyer, hides the chooser and the start panel, sets StartGame, enables both
//   CollsionDetectors and the EndDetectors under them.
// - Reset (a hero died; once): GameOver, the fade panel, and 1 s later the scene reloads.
// - LevelPrefabs holds the level files' templates (the finale counts them when the next level
//   number wraps).
// - SwapFollower: every physics step while enabled and StartGame is set, speed grows by
//   Acceleration per second up to MaxSpeed (a speed above MaxSpeed falls to it) and
//   distanceTravelled grows by speed x step; the pair takes the path's point and rotation at
//   that distance (stopping at the end). Before StartGame it only places the pair.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/path/path.h"
#include "game/core/singleton.h"
#include "game/swap/level_template.h"

namespace dino_swap {

class CollsionDetector;
class CharacterSelection;
class LoadPlayer;

class SwapFollower : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::PathCreator> pathCreator;
  float speed = 0.0f;
  float MaxSpeed = 9.0f;
  float Acceleration = 3.0f;
  float distanceTravelled = 0.0f;

  void Start() override;
  void FixedUpdate() override;
  // Puts the pair at distanceTravelled (nothing without a path).
  void PlaceOnPath();
};

class GM : public ::Singleton::Singleton<GM> {
 public:
  std::vector<SwapLevelTemplate> LevelPrefabs;
  int32_t levelNo = 0;
  eng::Ref<eng::GameObject> currentLvlPrefab;
  eng::Ref<eng::GameObject> Path;
  eng::Ref<eng::PathCreator> pathCreator;
  eng::Ref<LoadPlayer> Lp;
  eng::Ref<CharacterSelection> Cs;
  eng::Ref<CollsionDetector> Cd[2];  // [0] the flyer, [1] the walker
  bool StartGame = false;
  eng::Ref<SwapFollower> p;
  eng::Ref<eng::Transform> FianlCamPos;
  bool GameOver = false;
  bool GameEnd = false;
  int32_t GemCount = 0;  // not driven by code
  int32_t DinoLevel = 0;
  int32_t BirdLevel = 0;
  int32_t SavedLevelNo = 0;
  static inline bool firstLaunchEventLogged = false;

  // The template in play (picked at Start).
  SwapLevelTemplate level;
  // Builds the level's objects on the path; answers its root.
  std::function<eng::GameObject*(GM&, const SwapLevelTemplate&)> spawnLevel;

  void OnAwakeEvent() override;
  void Start() override;
  void Update() override;

  void StartIt();
  void Reset();

  // The registered manager, or null; never creates one.
  static GM* Current() { return s_Instance.get(); }

 private:
  bool resetting_ = false;
};

}  // namespace dino_swap
