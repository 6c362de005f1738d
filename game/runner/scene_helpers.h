// game/runner: the small scene helpers of the runner: the scene-load counter, the timed loading
// bar, the level loader and the five-button level map, with the bodies their transform twins
// (game/runner/transform/dt_scene_helpers.h) share.
//
// Contract
// - SceneLoadCounter / DTSceneLoadCounter (single instances, one body): on Start, SceneLoadCount =
// "Count"
//   (default 1) and they follow scene loads: after each load, when the active scene's build
//   index differs from SceneLoadCount, SceneLoadCount + 1 is stored under "Count".
// - Loading / DTLoading: from Start the fill of fillImage grows from 0 to 1 over `second`
//   seconds; LoadGame runs `second` seconds after Start. Loading's does nothing; DTLoading's
//   calls endScreenReset (the transform end screen's move to the next scene), set by the scene
//   builder; without one it logs a warning.
// - LevelManager::LoadLastScene loads "Gorgostomp"; DTLevelManager::LoadLastScene "DinoTransform".
// - LevelManagerUI / DTLevelManagerUI draw the level map each time they are enabled, from
//   n = "current_scene_text" / "current_scene_no_text" (default 0, through game/core/progress.h).
//   LevelBtn holds five buttons; each has at least six children used by position: 1 current marker,
//   2 completed marker, 3 level-number label (a Text on it or below it), 4 level icon image, 5
//   milestone icon image. Button n mod 5 is current (child 1 shown, child 4 sprite "UI/Select",
//   scale 1.8); the buttons before it are completed (child 2 shown, scale 1.448387); labels read (n
//   div 5) * 5 + i + 1. Milestones: n <= 2 -> VuiFor(2, "4"); n = 5 -> VuiFor(5, "6"); then 5 <= n
//   <= 9 -> VuiFor(9, "10"), else 10 <= n <= 13 -> VuiFor(13, "14"). The map only shows markers, it
//   never hides them. A sprite missing from the assets is replaced by a plain white one with the
//   name the loaded sprite would have (the resource loader logs the miss once).
// - Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "game/core/singleton.h"

namespace Gorgostomp {

namespace scene_load {
// "Count" (default 1).
int ReadCount();
// Stores sceneLoadCount + 1 under "Count" when the active scene's build index differs from it.
void CountLoad(int& sceneLoadCount);
}  // namespace scene_load

// The body of SceneLoadCounter and DTSceneLoadCounter (one single instance each).
template <class Self>
class SceneLoadCounterOf : public ::Singleton::Singleton<Self> {
 public:
  int SceneLoadCount = 0;

  void Start() override {
    ::Singleton::Singleton<Self>::Start();
    if (this->m_IsDestroyed) return;
    SceneLoadCount = scene_load::ReadCount();
    eng::SceneManager::sceneLoaded.Add(this, &SceneLoadCounterOf::IncrementSceneLoad);
  }
  void IncrementSceneLoad() { scene_load::CountLoad(SceneLoadCount); }
};

class SceneLoadCounter : public SceneLoadCounterOf<SceneLoadCounter> {};

// The shared body of Loading and DTLoading.
class TimedLoadingBar : public eng::MonoBehaviour {
 public:
  float _time = 0.0f;
  float second = 1.0f;
  eng::Ref<eng::Image> fillImage;

  void Start() override;
  void Update() override;
  virtual void LoadGame() {}
};

class Loading : public TimedLoadingBar {};

class LevelManager : public eng::MonoBehaviour {
 public:
  static void LoadLastScene();
};

// The shared body of LevelManagerUI and DTLevelManagerUI.
class LevelMapUI : public eng::MonoBehaviour {
 public:
  std::array<eng::Ref<eng::GameObject>, 5> LevelBtn;

  void OnEnable() override;
  void VuiFor(int m_LevelNo, const std::string& m_UiName);

  static constexpr float kCompletedScale = 1.448387f;
  static constexpr float kCurrentScale = 1.8f;

 protected:
  // The completed-level count the map draws, and its key's name for the log line.
  virtual int Count() const = 0;
  virtual const char* CountName() const = 0;
};

class LevelManagerUI : public LevelMapUI {
 protected:
  int Count() const override;
  const char* CountName() const override;
};

// A sprite under the assets, or a 1x1 white stand-in with the same name when it is missing.
std::shared_ptr<eng::Sprite> LoadUiSprite(const std::string& path);

}  // namespace Gorgostomp
