// game/content: small builders for the UI objects the scene builders make, and the UI art kit.
//
// Contract
// - Every builder creates its object under `parent` (with a RectTransform) and returns the
//   component it added. Anchors and positions are in canvas units of the 720x1280 layout.
// - Box and Label are not raycast targets by default, so they never block a button's tap;
//   FullImage and buttons' images are.
// - Labels are bold unless asked otherwise, with an outline that grows with the font size;
//   a button's caption is a stretched Label child.
// - MakeButton dresses the button in the pill sprite nearest its colour ("UI/buttons/<colour>",
//   9-sliced, the image colour white); a dark translucent colour gets the HUD chip instead.
// - Skin(image, sprite, border) puts a sprite from the art kit on an image (Sliced when the
//   border is not zero; white so the art shows its own colours). Missing art falls back to a
//   plain white sprite (one log line from the loader), so nothing breaks.
// - InstallButtonSound() makes every button click play the sound manager's "ButtonSFX" (when
//   there is a sound manager); calling it again changes nothing.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace gs::content::ui {

inline constexpr eng::Vector2 kCentre{0.5f, 0.5f};

// Slice borders of the kit's sprites (sprite pixels).
inline constexpr eng::Image::Border kPillBorder{52.0f, 52.0f, 52.0f, 52.0f};
inline constexpr eng::Image::Border kPanelBorder{44.0f, 44.0f, 44.0f, 44.0f};
inline constexpr eng::Image::Border kChipBorder{30.0f, 30.0f, 30.0f, 30.0f};
inline constexpr eng::Image::Border kBarFrameBorder{22.0f, 22.0f, 22.0f, 22.0f};
inline constexpr eng::Image::Border kNoBorder{};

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

// The kit's sprite for a button colour: "UI/buttons/green", "blue", "orange", "grey", "red",
// "purple", or "UI/panels/chip" for a dark translucent colour.
std::string ButtonSpriteFor(eng::Color color);
eng::Image* Skin(eng::Image* image, const std::string& sprite, eng::Image::Border border = {});
// An image showing a kit sprite at its place (not a raycast target).
eng::Image* Art(const std::string& name, eng::Transform* parent, const std::string& sprite,
                eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
                eng::Image::Border border = {});

void InstallButtonSound();

}  // namespace gs::content::ui
