// game/content: small builders for the UI objects the scene builders make.
//
// Contract
// - Every builder creates its object under `parent` (with a RectTransform) and returns the
//   component it added. Anchors and positions are in canvas units of the 720x1280 layout.
// - Box and Label are not raycast targets by default, so they never block a button's tap;
//   FullImage and buttons' images are.
// - Labels are bold unless asked otherwise; a button's caption is a stretched Label child.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace gs::content::ui {

inline constexpr eng::Vector2 kCentre{0.5f, 0.5f};

eng::RectTransform* Place(eng::GameObject* go, eng::Vector2 anchor, eng::Vector2 position,
                          eng::Vector2 size);
// An empty object that fills its parent.
eng::GameObject* Panel(const std::string& name, eng::Transform* parent);
// An image that fills its parent.
eng::Image* FullImage(const std::string& name, eng::Transform* parent, eng::Color color);
eng::Image* Box(const std::string& name, eng::Transform* parent, eng::Vector2 anchor,
                eng::Vector2 position, eng::Vector2 size, eng::Color color,
                bool raycastTarget = false);
eng::Text* Label(const std::string& name, eng::Transform* parent, const std::string& text,
                 eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size, int fontSize,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, bool bold = true);
eng::Button* MakeButton(const std::string& name, eng::Transform* parent,
                        const std::string& caption, eng::Vector2 anchor, eng::Vector2 position,
                        eng::Vector2 size, eng::Color color, int fontSize);

}  // namespace gs::content::ui
