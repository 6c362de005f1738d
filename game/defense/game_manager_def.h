// game/defense: dino_defense::GameManager_def, the defence level in play.
//
// Contract
// - A single instance (Singleton::Singleton, game/core/singleton.h), one per scene.
// - Creation: levelNo = "current_Level_defense" (default 0); the entry of levelPrefabList at
//   levelNo mod its size (templateIndex) is built by spawnLevel (set by the scene builder, which
//   also fills levelPrefabList) and kept as currentLvlPrefab; a "game" trace line
//   defence_start {level, template}. An empty list or a missing spawnLevel logs one line and
//   builds nothing.
// - setNextLevel stores levelNo + 1 (once per manager: a second call changes nothing).
// - isGameOver is set by the spawner that falls; it freezes spawners and dinosaurs for the rest
//   of the scene. playerSpawner / enemySpawnerRef are the level's two spawners (set by
//   spawnLevel), for the dinosaurs that reach them.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "game/core/singleton.h"
#include "game/defense/level_template.h"

namespace dino_defense {

class playerControllerSpawner;
class enemySpawner;

class GameManager_def : public ::Singleton::Singleton<GameManager_def> {
 public:
  std::vector<LevelTemplate> levelPrefabList;
  int32_t levelNo = 0;
  int templateIndex = 0;
  eng::Ref<eng::GameObject> currentLvlPrefab;
  bool isGameOver = false;

  eng::Ref<playerControllerSpawner> playerSpawner;
  eng::Ref<enemySpawner> enemySpawnerRef;

  // Builds one level (lane, gates, look lines, spawners) and answers its root.
  std::function<eng::GameObject*(GameManager_def&, const LevelTemplate&)> spawnLevel;

  void OnAwakeEvent() override;
  void setNextLevel();

  // The registered manager, or null; never creates one.
  static GameManager_def* Current() { return s_Instance.get(); }
  // True when there is a manager and its game is over.
  static bool GameOver() {
    const GameManager_def* gm = Current();
    return gm && gm->isGameOver;
  }

 private:
  bool nextStored_ = false;
};

}  // namespace dino_defense
