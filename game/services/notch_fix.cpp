/*
 * Polls the safe area on creation and then once per frame, and rewrites the panel's anchors only
 * when the rectangle differs from the last one handled.
 */
#include "game/services/notch_fix.h"

namespace Morvik {
namespace {
bool SameRect(const eng::Rect& a, const eng::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void NotchFix::Awake() {
  Panel = eng::RectTransform::Of(gameObject());
  Refresh();
}

void NotchFix::Update() {
  Refresh();
}

void NotchFix::Refresh() {
  const eng::Rect safe = GetSafeArea();
  if (!SameRect(safe, LastSafeArea)) ApplySafeArea(safe);
}

eng::Rect NotchFix::GetSafeArea() {
  return eng::Screen::safeArea;
}

void NotchFix::ApplySafeArea(eng::Rect r) {
  LastSafeArea = r;
  const float w = static_cast<float>(eng::Screen::width);
  const float h = static_cast<float>(eng::Screen::height);
  if (!Panel || w <= 0.0f || h <= 0.0f) return;
  // Anchors are fractions of the screen, so on a 1000 by 2000 screen a safe area at (0, 100) sized
  // 1000 by 1800 gives a minimum of (0, 0.05) and a maximum of (1, 0.95).
  Panel->anchorMin = eng::Vector2(r.x / w, r.y / h);
  Panel->anchorMax = eng::Vector2((r.x + r.width) / w, (r.y + r.height) / h);
}

}  // namespace Morvik
