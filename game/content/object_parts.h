// game/content: the primitive parts the level-object factories of both runner modes build
// from, and the boss's root.
//
// Contract
// - PaintFor(family, colour): one shared material per family and colour (so objects of a
//   colour share one material and batch), named "<family> <rgba key>".
// - Paint: the object's mesh renderer (when it has one) gets that material.
// - Part: a primitive under `parent` at the local position, scale and angles, painted.
// - Empty: an empty object under `parent` at the local position.
// - BuildEnemyFigure: the small charging dinosaur, child "Model" of `root` with its Animator
//   (returned), facing -Z towards the oncoming player. BuildTrapJaws: the jaw trap's base and
//   its ring of eight teeth under `root`, in the given colours.
// - BuildBossRoot: "Boss" (tag "Boss") under `parent` with an Animator, the figure `model`
//   builds under it, a trigger box and a kinematic body without gravity; returns the trigger.
// - BuildBossCam: the knock-away camera "BossCam" under the boss (tagged when a tag is given),
//   between the shot pose and the chest (70 % / 30 %), looking from the shot at the chest, field
//   of view 60, far plane 400, inactive.
// - Main thread only; scene building only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace gs::content::parts {

std::shared_ptr<eng::Material> PaintFor(const char* family, eng::Color c);

void Paint(const char* family, eng::GameObject* go, eng::Color c);

eng::GameObject* Part(const char* family, eng::PrimitiveType type, const char* name,
                      eng::Transform* parent, eng::Vector3 position, eng::Vector3 scale,
                      eng::Color color, eng::Vector3 euler);

eng::GameObject* Empty(const std::string& name, eng::Transform* parent,
                       eng::Vector3 position = eng::Vector3::zero());

eng::Animator* BuildEnemyFigure(const char* family, eng::Transform* root);
void BuildTrapJaws(const char* family, eng::Transform* root, eng::Color base, eng::Color teeth);

eng::BoxCollider* BuildBossRoot(eng::GameObject*& boss, eng::Transform* parent,
                                const std::function<void(eng::Transform*)>& model,
                                eng::Vector3 center, eng::Vector3 size);

eng::Camera* BuildBossCam(eng::Transform* boss, eng::Vector3 chest, eng::Vector3 shot,
                          const char* tag = nullptr);

}  // namespace gs::content::parts
