// The app's launch without a window, for the benches that run a real scene: settings from the
// source tree's config, an engine on a throw-away data dir (removed at the end), the services,
// every scene registered, and the first scene loaded. Header-only; each bench keeps its own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/run.h"
#include "app/settings.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "game/core/services.h"

namespace gs_bench {

// A throw-away data dir, removed at the end.
struct DataDir {
  std::string path;
  DataDir() {
    char name[] = "/tmp/gs-bench-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~DataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

class Game {
 public:
  // `drawn`: a renderer will draw the game, so sprites keep their pixels; otherwise images are
  // read for their sizes only, as a headless run of the game does.
  bool Start(const std::string& scene, std::string& error, bool drawn = false) {
    if (dir_.path.empty()) {
      error = "no temporary data dir";
      return false;
    }
    if (!gs::app::LoadSettings(gs::app::DefaultSettingsPath(), {}, error)) return false;
    eng::Resources::SetSpriteSizesOnly(!drawn);
    eng::EngineConfig config;
    config.dataDir = dir_.path;
    config.seed = 1;
    engine_ = std::make_unique<eng::Engine>(config);
    eng::Application::persistentDataPath = dir_.path;
    services_ = std::make_unique<gs::Services>();
    gs::app::RegisterScenes();
    if (!eng::SceneManager::HasScene(scene)) {
      error = "no scene \"" + scene + "\"";
      return false;
    }
    if (!engine_->LoadFirstScene(scene)) {
      error = "the scene \"" + scene + "\" did not load";
      return false;
    }
    return true;
  }
  ~Game() {
    if (engine_) engine_->Shutdown();
    services_.reset();
    engine_.reset();
    eng::Resources::SetSpriteSizesOnly(false);
  }
  eng::Engine& engine() { return *engine_; }

 private:
  DataDir dir_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<gs::Services> services_;
};

}  // namespace gs_bench
