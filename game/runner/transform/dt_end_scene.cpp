/*
 * Closes a run by paying out its reward and then moving to another scene. Start shows and banks
 * the reward; Reset1 goes onward and Reload repeats the active scene.
 */
#include "game/runner/transform/dt_end_scene.h"

#include <string>

#include "engine/prefs/prefs.h"
#include "game/runner/scene_rule.h"
#include "game/runner/storage_manager.h"
#include "game/runner/transform/dt_currency_slot.h"

namespace Gorgostomp {

void DTEndSceneUI::Start() {
  currentScene = eng::SceneManager::GetActiveScene();
  const int reward = runReward ? runReward() : 0;
  if (CoinText) CoinText->text = std::to_string(reward);
  StorageManager::AddTotalCoin(reward, "end_scene");
  // Must follow AddTotalCoin, or the slot would show a total without this reward.
  if (auto* slot = eng::FindObjectOfType<DTCurrencySlot>()) slot->TotalCurrency();
}

void DTEndSceneUI::Reset1() {
  const eng::Scene active = eng::SceneManager::GetActiveScene();
  // The index stored is that of the scene being left, not of the one loaded next.
  eng::PlayerPrefs::SetInt("SaveScene", active.buildIndex);
  if (currentScene.name == gs::kLeftoverScene3) {
    eng::SceneManager::LoadScene(gs::kLeftoverScene1);
  } else {
    eng::SceneManager::LoadScene(active.buildIndex + 1);
  }
}

void DTEndSceneUI::Reload() {
  eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name);
}

}  // namespace Gorgostomp
