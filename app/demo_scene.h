// app/demo_scene: "Demo", a small built-in scene that exercises the engine end to end.
//
// A ground, a player cube driven along +Z by code at kDemoSpeed units a second, five gates
// (trigger boxes) it passes, a counter of the trigger enters that emits the game event
// "demo_trigger" (count), a routine that emits "demo_tick" (n) every second of game time, and
// a marker at y = 1 that a looping tween bobs up by kDemoBobHeight and back.
#pragma once

namespace gs::app {

inline constexpr const char* kDemoSceneName = "Demo";
inline constexpr float kDemoSpeed = 4.0f;
inline constexpr int kDemoGates = 5;
inline constexpr float kDemoGateSpacing = 2.0f;  // gate i sits at z = (i + 1) * spacing
inline constexpr float kDemoBobHeight = 0.5f;

// Registers the scene builder with eng::SceneManager.
void RegisterDemoScene();

}  // namespace gs::app
