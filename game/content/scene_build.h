// game/content: small builders the scene builders share (3D objects; the UI kit is ui_build.h).
//
// - Pose(name, parent, position, euler): an empty object at that local position and rotation.
// - Burst(...): a one-off particle burst under `parent`, played by code (not when it wakes):
//   `count` particles of `color` at `speed` and `size`, living `lifetime` seconds, pulled by
//   `gravity` (0: none).
// - Main thread only.
#pragma once

#include <string>

#include "engine/anim/anim.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace gs::content {

eng::GameObject* Pose(const std::string& name, eng::Transform* parent, eng::Vector3 position,
                      eng::Vector3 euler);
eng::ParticleSystem* Burst(const std::string& name, eng::Transform* parent, eng::Vector3 position,
                           eng::Color color, int count, float speed, float size,
                           float lifetime = 0.6f, float gravity = 0.0f);

}  // namespace gs::content
