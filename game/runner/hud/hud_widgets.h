// game/runner/hud: the runner HUD's live widgets: the coin counter's pulse and the distance bar.
//
// Contract
// - CoinPulse watches `counter` (a Text) after every frame's updates; when its text differs
//   from the text it saw last, the object the pulse sits on pops: its scale jumps to kPopScale
//   and eases back to its rest scale over kPopSeconds of unscaled time. The first text seen
//   (at the first LateUpdate) is not a change. A pop that starts while one runs starts again
//   from the rest scale.
// - DistanceBar shows how far the player rig has come along the level's track: `fill`'s amount
//   is GameManager::Instance->p's distanceTravelled / the track's length (0 without either)
//   and `marker` (when set) sits at that fraction of `track`'s width. `track` is shown only while
//   a run is on (the game manager's StartGame) and `hideWhile` (when set, e.g. the fight's HUD)
//   is not active in the hierarchy, so the start screen and the fight stay clean.
// - Absent references are skipped. Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class CoinPulse : public eng::MonoBehaviour {
 public:
  static constexpr float kPopScale = 1.3f;
  static constexpr float kPopSeconds = 0.3f;

  eng::Ref<eng::Text> counter;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  int pops() const { return pops_; }

 private:
  void Pop();
  bool seen_ = false;
  std::string last_;
  eng::Vector3 rest_ = eng::Vector3::one();
  eng::Tween tween_;
  int pops_ = 0;
};

class DistanceBar : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> track;
  eng::Ref<eng::Image> fill;
  eng::Ref<eng::RectTransform> marker;
  eng::Ref<eng::GameObject> hideWhile;

  void Update() override;

  // The fraction of the track behind the player, 0..1.
  static float Progress();
};

}  // namespace Gorgostomp
