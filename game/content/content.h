// game/content: the game's "scene editor": scene builders and prefab factories, registered once.
//
// Contract
// - RegisterAll(): registers every template (the runner's skin prefabs and the level templates
//   from assets/levels) and every scene of the build order (gs::SceneBuildOrder()), then sets
//   the build order. The app calls it once before it loads the first scene; calling it again
//   registers the same things again (tests do).
// - Scenes that are not built yet get the placeholder builder: a camera, the text
//   "<scene> is not built yet" and a "Continue" button that applies the scene rule's next step
//   (gs::ContinueFromPlaceholder). Loading one emits the game event "placeholder_scene" with
//   the scene's name. Its canvas is kPlaceholderCanvas, its button kPlaceholderButton.
// - BuildLoaderScene(): the loader scene. A camera, the VideoAdsManager object and the
//   SceneLoadCounter (both kept across scene loads), and the loading panel: a full-screen canvas
//   "LoadingPanel" (drawn above every other canvas, kept across the scene load that ends
//   loading) with a background image, the title "Gorgostomp", the bar "LoadingBar" (a Filled
//   Horizontal image at fill 0) and the label "LoadingText"; the GameLoader sits on the
//   panel's child "GameLoader".
// - BuildLevelMap(parent, transformMode): the five-button level map (LevelManagerUI, or
//   DTLevelManagerUI when transformMode) with buttons "LevelBtn1".."LevelBtn5", each with the
//   children Base, Current, Completed, Number, Icon and Milestone (in that order; Current,
//   Completed, Icon and Milestone start hidden). The row spans its parent's width less a 4%
//   margin each side, each button at the middle of its fifth, sized so that a box at the map's
//   largest scale stays inside its fifth on a 720-unit-wide canvas. Returns the map's root.
// - BuildRunnerSoundAndStorage(): the runner scene's "SoundManager" (with its sfx AudioSource
//   and a looping background source) and "StorageManager" objects, for the runner scene builder.
#pragma once

#include <string>

#include "engine/core/game_object.h"

namespace gs::content {

inline constexpr const char* kPlaceholderCanvas = "PlaceholderCanvas";
inline constexpr const char* kPlaceholderButton = "Continue";

void RegisterAll();

void BuildLoaderScene();
void BuildPlaceholderScene(const std::string& sceneName);
eng::GameObject* BuildLevelMap(eng::Transform* parent, bool transformMode);
void BuildRunnerSoundAndStorage();

}  // namespace gs::content
