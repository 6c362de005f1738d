// Part of engine/core (the whole module: "engine/core/core.h"): FindObjectOfType and
// FindObjectsOfType over the live world.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace eng {

// Finds the first component of type T on any object (active objects only unless asked).
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  World* w = World::Current();
  if (!w) return out;
  for (const auto& go : w->objects()) {
    if (go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    }
  }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  World* w = World::Current();
  if (!w) return nullptr;
  for (const auto& go : w->objects()) {
    if (go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    }
  }
  return nullptr;
}

}  // namespace eng
