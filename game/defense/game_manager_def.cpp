/*
 * On creation, picks a template by wrapping the stored level number around the list and has
 * spawnLevel build it; setNextLevel later stores the following number.
 */
#include "game/defense/game_manager_def.h"

#include "engine/prefs/prefs.h"
#include "game/defense/difficulty.h"

namespace dino_defense {

void GameManager_def::OnAwakeEvent() {
  levelNo = eng::PlayerPrefs::GetInt(kLevelKey, 0);
  // Checked first, so templateIndex and the list access below can rely on at least one entry.
  if (levelPrefabList.empty() || !spawnLevel) {
    eng::Log::Error("GameManager_def: no level templates or no level builder; nothing to play");
    return;
  }
  templateIndex = TemplateIndex(levelNo, static_cast<int>(levelPrefabList.size()));
  const LevelTemplate& level = levelPrefabList[static_cast<size_t>(templateIndex)];
  eng::GameObject* root = nullptr;
  eng::BuildTree([&] { root = spawnLevel(*this, level); });
  currentLvlPrefab = root;
  eng::GameEvent("defence_start").Int("level", levelNo).Str("template", level.id).Emit();
}

void GameManager_def::setNextLevel() {
  if (nextStored_) return;
  nextStored_ = true;
  eng::PlayerPrefs::SetInt(kLevelKey, levelNo + 1);
}

}  // namespace dino_defense
