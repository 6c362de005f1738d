/*
 * Creates the HUD widgets that need no knowledge of a mode's own UI class. The header's templates
 * call the coin chip and haptics builders, then attach that class's fields, slot and listeners;
 * the canvas, fill bar and praise builders are called directly. Each builder returns the pointers
 * its caller has to keep.
 */
#include "game/content/hud_build.h"

#include "game/services/notch_fix.h"

namespace gs::content {

HudCanvas BuildHudCanvas() {
  eng::GameObject* canvasGo = eng::GameObject::Create("Canvas");
  eng::RectTransform::Of(canvasGo);
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 0;
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  eng::GameObject* safe = ui::Panel("SafeArea", canvasGo->transform());
  safe->AddComponent<Morvik::NotchFix>();
  return {.canvas = canvasGo, .safeArea = safe->transform()};
}

// `chip` is an output: BuildTopBar needs the object for its slot and pulse components. The centre
// lies 116 units in from the right edge, so the 196-wide chip stops 18 short of it (116 - 98).
eng::Text* BuildCoinChip(eng::Transform* root, int balance, eng::GameObject*& chip) {
  chip = ui::Art("CoinBar", root, "UI/panels/chip", {1.0f, 1.0f}, {-116.0f, -kHudTopRow},
                 {196.0f, 64.0f}, ui::kChipBorder)
             ->gameObject();
  ui::Art("CoinIcon", chip->transform(), "UI/coin", {0.0f, 0.5f}, {30.0f, 0.0f}, {60.0f, 60.0f});
  return ui::Label("PointText", chip->transform(), std::to_string(balance), {0.0f, 0.5f},
                   {120.0f, 0.0f}, {120.0f, 60.0f}, 38, eng::TextAnchor::MiddleLeft);
}

eng::Image* FramedBar(eng::GameObject* bar, eng::Vector2 size, const char* fillSprite,
                      const char* caption) {
  ui::Art("Frame", bar->transform(), "UI/bars/frame", ui::kCentre, {}, size, ui::kBarFrameBorder);
  // Inset by 10 units at each side and 9 at top and bottom, so the frame's rim stays visible;
  // `size` must exceed 20 x 18.
  eng::Image* fill = ui::Art("Fill", bar->transform(), fillSprite, ui::kCentre, {},
                             {size.x - 20.0f, size.y - 18.0f});
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillOrigin = eng::Image::OriginLeft;
  fill->SetFillAmount(0.0f);
  if (caption) {
    ui::Label("Caption", bar->transform(), caption, ui::kCentre, {0.0f, 1.0f}, size, 24);
  }
  return fill;
}

// Both buttons share one spot, so only one may be active at a time. Neither is hidden here;
// BuildHapticsToggle does that. The caption tells the current state, not what a press does.
HapticsButtons BuildHapticsButtons(eng::Transform* parent) {
  // "enable" asks to turn haptics on, "disable" to turn them off; each press swaps the two.
  return {.on = ui::MakeButton("enable", parent, "VIB OFF", {0.0f, 1.0f}, {84.0f, -kHudTopRow},
                               {136.0f, 64.0f}, kHudPanelDark, 24),
          .off = ui::MakeButton("disable", parent, "VIB ON", {0.0f, 1.0f}, {84.0f, -kHudTopRow},
                                {136.0f, 64.0f}, kHudPlay, 24)};
}

eng::Text* BuildPraise(eng::Transform* root) {
  eng::Text* praise = ui::Label("PopUpText", root, "WOW", {0.5f, 0.5f}, {0.0f, 120.0f},
                                {600.0f, 100.0f}, 72);
  praise->color = eng::Color::FromBytes(255, 230, 80);
  praise->outlineWidth = 6.0f;
  praise->gameObject()->SetActive(false);
  return praise;
}

}  // namespace gs::content
