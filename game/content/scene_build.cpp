/*
 * Makes two things the scene builders need again and again: an empty object at a local pose, and a
 * particle burst that stands on such an object with no rotation of its own.
 */
#include "game/content/scene_build.h"

namespace gs::content {

eng::GameObject* Pose(const std::string& name, eng::Transform* parent, eng::Vector3 position,
                      eng::Vector3 euler) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(position);
  go->transform()->SetLocalEulerAngles(euler);
  return go;
}

eng::ParticleSystem* Burst(const std::string& name, eng::Transform* parent, eng::Vector3 position,
                           eng::Color color, int count, float speed, float size, float lifetime,
                           float gravity) {
  eng::GameObject* go = Pose(name, parent, position, {});
  auto* fx = go->AddComponent<eng::ParticleSystem>();
  // Neither looping nor waking keeps it going, so it waits for a play call; with a zero rate its
  // particles come from burstCount.
  fx->loop = false;
  fx->playOnAwake = false;
  fx->duration = 0.5f;
  fx->emissionRate = 0.0f;
  fx->burstCount = count;
  fx->startColor = color;
  fx->startSpeed = speed;
  fx->startSize = size;
  fx->startLifetime = lifetime;
  fx->gravityModifier = gravity;
  return fx;
}

}  // namespace gs::content
