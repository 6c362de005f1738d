// game/swap: Patrolix::Scripts::LevelPrefabManager, which picks the dino-swap level to play.
//
// Contract
// - One per launch, held by gs::Services (Instance() forwards to it); it holds only
//   `levelIdList`, "101" … "105" in this order, filled when it is made.
// - GetCurrentLevelId(): with n = gs::progress::SwapLevel() ("current_scene_swap"), the id at
//   index n while n is inside levelIdList; above it (or below 0, logged) the id at a uniformly
//   random index (eng::Random), drawn anew at every call, so replays of a late level differ.
// - GetCurrentLevelPrefab(templates): the first template whose id equals GetCurrentLevelId();
//   when none matches, a uniformly random one of the list (one warning line); with an empty
//   list the built-in template (one warning line), so the scene always has a level.
// - GetCurrentLevelPrefab(): the same over the level files (dino_swap::LoadSwapLevelTemplates,
//   read anew at every call; a level starts rarely and the files are small).
// - Main thread only.
#pragma once

#include <string>
#include <vector>

#include "game/swap/level_template.h"

namespace Patrolix::Scripts {

class LevelPrefabManager {
 public:
  std::vector<std::string> levelIdList;

  static LevelPrefabManager& Instance();

  LevelPrefabManager();

  std::string GetCurrentLevelId() const;
  dino_swap::SwapLevelTemplate GetCurrentLevelPrefab() const;
  dino_swap::SwapLevelTemplate GetCurrentLevelPrefab(
      const std::vector<dino_swap::SwapLevelTemplate>& templates) const;
};

}  // namespace Patrolix::Scripts
