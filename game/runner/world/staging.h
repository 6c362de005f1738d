// game/runner/world: helpers that stage the runner's shots around the models on screen.
//
// Contract
// - kFinishArchName names the finish's arch (posts, banner, words): the player body sinks it
//   below the ground once the finish is passed, so it never stands between a camera and the boss.
// - RendererBounds(go) is the world box around every enabled MeshRenderer on `go` and below it
//   (active objects only), from each mesh's bounds through its object's transform. False when
//   there is none.
// - KeepCameraOutside(position, forward, boxes, margin) returns `position`, or, when it lies
//   within `margin` of any of the boxes, that position moved back along -forward (in 0.25 m
//   steps, at most kMaxBackOff metres) until it is clear of every box. `forward` must be a
//   non-zero direction (normalised here).
// - FrameFigure(position, forward, box, verticalFovDeg, aspect) returns `position` moved back
//   along -forward as far as needed for the sphere around `box` to fit, with a tenth to spare,
//   in the narrower of the view's two angles; a position already far enough stays.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace Gorgostomp {

inline constexpr const char* kFinishArchName = "Arch";
inline constexpr float kMaxBackOff = 40.0f;

bool RendererBounds(eng::GameObject* go, eng::Bounds& out);

eng::Vector3 KeepCameraOutside(eng::Vector3 position, eng::Vector3 forward,
                               const std::vector<eng::Bounds>& boxes, float margin);

eng::Vector3 FrameFigure(eng::Vector3 position, eng::Vector3 forward, const eng::Bounds& box,
                         float verticalFovDeg, float aspect);

}  // namespace Gorgostomp
