// game/content: the runner scene "Gorgostomp" and the seven dinosaur skin templates.
//
// Contract
// - BuildRunnerScene() is the scene builder of "Gorgostomp" (register it with
//   eng::SceneManager under that name). It makes:
//   * "GameManager" with its scene settings: the seven sky materials, the four fog colours,
//     LevelPrefabs = the registered level templates "101".."120", the shop item list;
//   * "PlayerRig" (PathFollower, disabled until the run starts) -> "PivotParent" (turned so
//     that +X runs along the track and local z is sideways) with, in this order, "PlayerChild"
//     -> "PlayerVisual" -> "MainParent" (where the model goes), "Main Camera" (tag
//     "MainCamera", CameraController), the poses "FinalCamPos", "FinalCamPos1", "FianlCamPos",
//     and "FakeCam" (inactive, never drawn over the main camera);
//   * "Directional Light", "Boss" (tag "Boss": an Animator, its body trigger `c`, a kinematic
//     rigidbody and the Boss; child 0 its figure, then "WallSensor" (a trigger from tail to
//     chest that stays on when it dies), "Grip" (the "Bad" trigger of the carry-the-boss grab),
//     "Laser" (the fire breath: glowing tongues and embers from the mouth towards the player,
//     inactive), "HitFX" (a burst) and "BossCam" (an inactive camera tagged "MainCamera" beside
//     the boss, looking at it, for the knock-away shot); the level manager puts it at the
//     level's boss point under a frame at the finish), "TattoMachine" (an animator only, no figure);
//   * "SoundManager" and "StorageManager";
//   * "UiManager" and its HUD (game/content/runner_hud.h).
//   The level template itself is spawned by GameManager when the scene starts.
// - RegisterRunnerPrefabs() registers the seven skin templates, one per catalogue item, under
//   the names SkinTemplateName(0..6) ("Skin_1001" ... "Skin_1007"). A skin root is tagged
//   "Player" and holds the player body (Gorgostomp::Collsion), a trigger collider and a
//   kinematic rigidbody; under it the four evolution models of game/content/dino_models.h, the
//   body's particle bursts EvolveFx and _hitFx, and its fight beam Laser (inactive). Calling it
//   again re-registers the same templates.
// - CreateShopItemList() is the authored shop item list: one item per skin, in catalogue order,
//   each item's itemPrefab naming its skin template (the numbers come from the catalogue
//   records when the list is prepared). Each call makes a new asset.
#pragma once

#include <memory>
#include <string>

namespace Gorgostomp_Mini_Game::Shop::Scripts {
class ShopItemListSO;
}

namespace gs::content {

void BuildRunnerScene();
void RegisterRunnerPrefabs();

// Number of skins and the template name of skin i (0-based, in catalogue order).
inline constexpr int kSkinCount = 7;
std::string SkinTemplateName(int index);

std::shared_ptr<Gorgostomp_Mini_Game::Shop::Scripts::ShopItemListSO> CreateShopItemList();

}  // namespace gs::content
