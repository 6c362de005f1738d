// Part of engine/core (the whole module: "engine/core/core.h"): templates ("prefabs"), Instantiate
// and build batches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace eng {

// Templates ("prefabs"): named factories that build a fresh object tree and return its root.

struct Template {
  std::string name;
  std::function<GameObject*()> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

struct Templates {
  static void Register(const std::string& name, std::function<GameObject*()> build);
  static Template Find(const std::string& name);  // empty template when unknown
  static std::vector<std::string> Names();
};

// Builds the template, names the root "<name>(Clone)", places it and wakes it.
// An empty template logs an error and returns null.
GameObject* Instantiate(const Template& tmpl, Vector3 position = Vector3::zero(),
                        Quaternion rotation = Quaternion::identity(), Transform* parent = nullptr);
GameObject* Instantiate(const Template& tmpl, Transform* parent, bool worldPositionStays = false);

// Runs `fn`, which creates objects, and wakes what it created only after it returns.
void BuildTree(const std::function<void()>& fn);

}  // namespace eng
