// game/content: the transform runner scene "DinoTransform" and its player template.
//
// Contract
// - BuildTransformScene() is the scene builder of "DinoTransform" (registered under that name).
//   It makes:
//   * "DTGameManager" with its scene settings (the eight sky materials, the four fog colours),
//     LevelPrefabs = DTGameManager::RegisteredLevelTemplates(), Hands = one pack whose MainHand
//     is the player template (kTransformPlayerTemplate);
//   * the rig "PlayerRig" (DTGoForward with the mode's speeds, DTController on Mobile input)
//     -> "PivotParent" (turned (0, -90, 0), so its +X is the rig's forward) with, in this
//     order, "PlayerChild" -> "PlayerVisual" -> "MainParent" (identity; the level manager
//     spawns the player there), "Main Camera" (tag "MainCamera", DTCameraController; behind
//     and above), the poses "FinalCamPos" (the power taps and the ramming: behind and beside,
//     the boss and the walls ahead in view), "FianlCamPos" (the closing shot, facing the
//     player) and "FakeCam" (inactive, never drawn over the main camera); and "WrapFX" (the
//     rig's child with DTWrapFX: glowing streaks that rush past the player, hidden until the
//     first boost);
//   * "Directional Light", "DTSoundManager" (its sfx AudioSource, and the looping
//     "sounds/BackgroundTransform" on backgroundAudioSource), "DTStorageManager";
//   * "DTUiManager" and its HUD (game/content/transform_hud.h).
//   The level template is spawned by DTGameManager when the scene starts. Every button click
//   plays the transform sound manager's ButtonSFX (the runner's when only that one exists).
// - RegisterTransformPrefabs() registers kTransformPlayerTemplate: the root (tag "Player") with
//   DTCollsion, a trigger BoxCollider 1.6 long (X, the run direction), 1.2 wide and 1.7 high
//   whose bottom is 0.1 m below the feet (so it reaches into water), a Rigidbody (no gravity,
//   FreezeAll, not kinematic), DTEndDetector (its EndParticle a burst) and the bursts EvolveFx
//   and _hitFx. EvolveModels are six holders named after the forms in DTEType order
//   ("Default", "Aqua", "Bird", "climber", "Rock", "Obsticle"), each with an Animator and
//   three variant children "<Form>_1".."<Form>_3" holding "models/transform/<Form>_<n>" turned
//   (0, 90, 0) so that it faces the body's +X. The Bird and Obsticle variants fly
//   kFlyHeight above the ground, the Aqua ones sit kSwimDepth below it (in the water). All
//   holders and variants start hidden (the body shows one at Start).
// - Main thread only, inside a scene build.
#pragma once

namespace gs::content {

inline constexpr const char* kTransformPlayerTemplate = "DTPlayer";
inline constexpr float kFlyHeight = 0.8f;
inline constexpr float kSwimDepth = 0.45f;

void BuildTransformScene();
void RegisterTransformPrefabs();

}  // namespace gs::content
