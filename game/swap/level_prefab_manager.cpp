// The dino-swap level pick: the stored swap level to an id, the id to a template.
#include "game/swap/level_prefab_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/progress.h"
#include "game/core/services.h"

namespace Patrolix::Scripts {

LevelPrefabManager::LevelPrefabManager() : levelIdList{"101", "102", "103", "104", "105"} {}

LevelPrefabManager& LevelPrefabManager::Instance() {
  return gs::Services::Current().swapLevelPrefabs();
}

std::string LevelPrefabManager::GetCurrentLevelId() const {
  if (levelIdList.empty()) {
    eng::Log::Warn("swap LevelPrefabManager: levelIdList is empty");
    return "";
  }
  // The size is made signed so that a negative stored level compares correctly with it.
  const int size = static_cast<int>(levelIdList.size());
  const int n = gs::progress::SwapLevel();
  // The stored number counts from 0: 0 gives "101" and 4 gives "105", while 5 and above fall
  // through to the random pick.
  if (n >= 0 && n < size) return levelIdList[static_cast<size_t>(n)];
  if (n < 0) {
    eng::Log::Warn(std::string("swap LevelPrefabManager: negative \"") +
                   gs::progress::kSwapLevelKey + "\" " + std::to_string(n) + "; a random level");
  }
  return levelIdList[static_cast<size_t>(eng::Random::Range(0, size))];
}

dino_swap::SwapLevelTemplate LevelPrefabManager::GetCurrentLevelPrefab() const {
  // The loaded list is a temporary, which is fine because the chosen template is returned by
  // value.
  return GetCurrentLevelPrefab(dino_swap::LoadSwapLevelTemplates());
}

dino_swap::SwapLevelTemplate LevelPrefabManager::GetCurrentLevelPrefab(
    const std::vector<dino_swap::SwapLevelTemplate>& templates) const {
  // The id is fetched once, before the loop. Past the last listed level each call draws a new
  // random id, so asking again for every template would compare each one with a different id and
  // could miss them all.
  const std::string id = GetCurrentLevelId();
  for (const dino_swap::SwapLevelTemplate& t : templates) {
    if (t.id == id) return t;
  }
  if (templates.empty()) {
    eng::Log::Warn("swap LevelPrefabManager: no level templates; playing the built-in level");
    return dino_swap::BuiltInSwapLevelTemplate();
  }
  const dino_swap::SwapLevelTemplate& pick =
      templates[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(templates.size())))];
  eng::Log::Warn("swap LevelPrefabManager: no level template \"" + id + "\"; playing \"" +
                 pick.id + "\" instead");
  return pick;
}

}  // namespace Patrolix::Scripts
