// Part of engine/core (the whole module: "engine/core/core.h"): FindObjectOfType and
// FindObjectsOfType over the live world.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

#include "engine/core/world.h"

namespace eng {

// Finds the first component of type T on any object (active objects only unless asked). The
// answer (found or not) is kept per type and flag until World::structureVersion() moves, so
// asking again in an unchanged world costs a comparison, not a scan. Game thread only.
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
// The same find, always scanning.
template <class T> T* FindObjectOfTypeByScan(bool includeInactive = false);

namespace detail {

// dynamic_cast<T*>(c) for a component of the world, with its answer remembered per dynamic
// type (a small direct-mapped table per T): a component whose type is known not to be a T costs
// a typeid and a compare, not a walk of the class hierarchy.
template <class T>
T* ComponentAs(Component* c) {
  struct Seen {
    const std::type_info* type = nullptr;
    bool is = false;
  };
  static Seen seen[64];
  const std::type_info* type = &typeid(*c);
  Seen& s = seen[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
  if (s.type == type && !s.is) return nullptr;
  T* p = dynamic_cast<T*>(c);
  s.type = type;
  s.is = p != nullptr;
  return p;
}

}  // namespace detail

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
      if (auto* p = detail::ComponentAs<T>(c.get())) out.push_back(p);
    }
  }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  World* w = World::Current();
  if (!w) return nullptr;
  struct Kept {
    uint64_t version = 0;  // 0: never looked
    Ref<T> found;
  };
  static Kept kept[2];
  Kept& k = kept[includeInactive ? 1 : 0];
  const uint64_t now = World::structureVersion();
  if (k.version != now) {
    k.found = FindObjectOfTypeByScan<T>(includeInactive);
    k.version = now;
  }
  return k.found.get();
}

template <class T>
T* FindObjectOfTypeByScan(bool includeInactive) {
  World* w = World::Current();
  if (!w) return nullptr;
  for (const auto& go : w->objects()) {
    if (go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components()) {
      if (auto* p = detail::ComponentAs<T>(c.get())) return p;
    }
  }
  return nullptr;
}

}  // namespace eng
