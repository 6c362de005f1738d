// Part of engine/core (the whole module: "engine/core/core.h"): scenes registered by name and the
// SceneManager.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace eng {

// Scenes.

struct Scene {
  std::string name;
  int buildIndex = -1;
  int handle = 0;
  bool IsValid() const { return handle != 0; }
};

class SceneManager {
 public:
  // A builder creates the scene's objects. Register every scene before the first load.
  // Scenes, the build order and templates belong to the running engine; what is registered
  // while none runs goes to the next one, so a new engine starts with only that.
  static void Register(const std::string& name, std::function<void()> builder);
  static void SetBuildOrder(const std::vector<std::string>& names);
  static bool HasScene(std::string_view name);
  // Both take effect at the end of the frame. Unknown names or indices log and return false.
  static bool LoadScene(std::string_view name);
  static bool LoadScene(int buildIndex);
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
  static std::string NameOfBuildIndex(int buildIndex);
  // Raised after a scene has been built and woken.
  static inline constinit Event sceneLoaded;
};

}  // namespace eng
