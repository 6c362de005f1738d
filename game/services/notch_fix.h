// game/services: Morvik::NotchFix keeps a UI panel inside the screen's safe area.
//
// Contract
// - When created it takes its own object's RectTransform as `Panel` and applies the safe area;
//   every frame it reads eng::Screen::safeArea again and, only when that differs from
//   `LastSafeArea`, sets the panel's anchors to the safe area as fractions of the screen.
// - A screen without size (width or height 0) leaves the anchors alone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/ui.h"

namespace Morvik {

class NotchFix : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::RectTransform> Panel;
  eng::Rect LastSafeArea{0, 0, 0, 0};

  void Awake() override;
  void Update() override;

  void ApplySafeArea(eng::Rect r);
  static eng::Rect GetSafeArea();

 private:
  void Refresh();
};

}  // namespace Morvik
