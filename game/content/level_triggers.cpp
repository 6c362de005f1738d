// The physics pieces of the level object factories. Kept apart from the visuals so this file
// needs only the physics header.
#include "engine/physics/physics.h"
#include "game/content/level_objects.h"

namespace gs::content {

void AddTrigger(eng::GameObject* go, eng::Vector3 center, eng::Vector3 size) {
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->center = center;
  box->size = size;
}

void AddKinematicBody(eng::GameObject* go) {
  auto* body = go->AddComponent<eng::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
}

}  // namespace gs::content
