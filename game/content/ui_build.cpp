/*
 * Turns one call into a finished UI object: a new object under the given parent, its rect set,
 * then an Image, Text or Button added. Rects are either fixed at one anchor point (Place) or fill
 * the parent (Panel), and the other builders start from one of these two forms. Art and MakeButton
 * take their look from Skin, which swaps a plain colour for a kit sprite. The click sound is kept
 * apart from the builders, as one handler shared by the buttons.
 */
#include "game/content/ui_build.h"

#include <algorithm>
#include <cmath>

#include "game/runner/scene_helpers.h"
#include "game/runner/sound_manager.h"

namespace gs::content::ui {

// Both anchors go to the same point, so the rect does not stretch with its parent: sizeDelta is
// its full size and position is the offset from that point.
eng::RectTransform* Place(eng::GameObject* go, eng::Vector2 anchor, eng::Vector2 position,
                          eng::Vector2 size) {
  eng::RectTransform* rt = eng::RectTransform::Of(go);
  rt->anchorMin = anchor;
  rt->anchorMax = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

eng::GameObject* Panel(const std::string& name, eng::Transform* parent) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  eng::RectTransform::Of(go)->Stretch();
  return go;
}

// Leaves raycastTarget at the component's default, whereas Box sets it explicitly.
eng::Image* FullImage(const std::string& name, eng::Transform* parent, eng::Color color) {
  auto* image = Panel(name, parent)->AddComponent<eng::Image>();
  image->color = color;
  return image;
}

eng::Image* Box(const std::string& name, eng::Transform* parent, eng::Vector2 anchor,
                eng::Vector2 position, eng::Vector2 size, eng::Color color, bool raycastTarget) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  auto* image = go->AddComponent<eng::Image>();
  image->color = color;
  image->raycastTarget = raycastTarget;
  return image;
}

eng::Text* Label(const std::string& name, eng::Transform* parent, const std::string& text,
                 eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size, int fontSize,
                 eng::TextAnchor align, bool bold) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  auto* label = go->AddComponent<eng::Text>();
  label->text = text;
  label->fontSize = fontSize;
  if (bold) label->fontStyle = eng::FontStyle::Bold;
  label->alignment = align;
  label->raycastTarget = false;
  // About a twelfth of the size: 2 units on small print, 5 on headings.
  label->outlineWidth = std::clamp(static_cast<float>(fontSize) / 12.0f, 2.0f, 5.0f);
  return label;
}

// Alpha is tested first, then greyness, then hue. Bytes (120, 200, 60) have green highest and a
// spread of 140, so the hue is 60 * ((60 - 120) / 140 + 2), about 94 degrees, which picks green.
std::string ButtonSpriteFor(eng::Color c) {
  if (c.a < 0.9f) return "UI/panels/chip";
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  // Nearly equal channels have no useful hue. Returning here also keeps d at 0.12 or more, so the
  // divisions below cannot be by zero.
  if (hi - lo < 0.12f) return "UI/buttons/grey";
  float hue = 0.0f;  // degrees
  const float d = hi - lo;
  // Adding 6 before fmod wraps a negative quotient to the top of the circle: (1, 0, 0.5) gives
  // -0.5 + 6 = 5.5, so 330 degrees and red.
  if (hi == c.r) hue = 60.0f * std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
  else if (hi == c.g) hue = 60.0f * ((c.b - c.r) / d + 2.0f);
  else hue = 60.0f * ((c.r - c.g) / d + 4.0f);
  // Red lies on both sides of 0 degrees. With both ends handled here, the tests below need an
  // upper limit alone.
  if (hue < 18.0f || hue >= 330.0f) return "UI/buttons/red";
  if (hue < 60.0f) return "UI/buttons/orange";
  if (hue < 170.0f) return "UI/buttons/green";
  if (hue < 245.0f) return "UI/buttons/blue";
  return "UI/buttons/purple";
}

// Overwrites the image's colour, border and type, so a caller that wants another type or a tint
// must set it after this call. A null image is handed straight back.
eng::Image* Skin(eng::Image* image, const std::string& sprite, eng::Image::Border border) {
  if (!image) return image;
  image->sprite = Gorgostomp::LoadUiSprite(sprite);
  image->color = eng::Color::white();
  image->border = border;
  image->type = border.any() ? eng::Image::Type::Sliced : eng::Image::Type::Simple;
  return image;
}

eng::Image* Art(const std::string& name, eng::Transform* parent, const std::string& sprite,
                eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
                eng::Image::Border border) {
  return Skin(Box(name, parent, anchor, position, size, eng::Color::white()), sprite, border);
}

eng::Button* MakeButton(const std::string& name, eng::Transform* parent,
                        const std::string& caption, eng::Vector2 anchor, eng::Vector2 position,
                        eng::Vector2 size, eng::Color color, int fontSize) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  auto* image = go->AddComponent<eng::Image>();
  const std::string sprite = ButtonSpriteFor(color);
  Skin(image, sprite, sprite == "UI/panels/chip" ? kChipBorder : kPillBorder);
  auto* button = go->AddComponent<eng::Button>();
  // The size passed here is provisional: the Stretch below makes the caption follow the button's
  // rect.
  eng::Text* text = Label("Label", go->transform(), caption, kCentre, {}, size, fontSize);
  eng::RectTransform* rt = eng::RectTransform::Of(text->gameObject());
  rt->Stretch();
  // The pill's lower lip is its shadow: the caption sits on the face above it.
  rt->SetOffsetMin({0.0f, size.y * 0.06f});
  return button;
}

void InstallButtonSound() {
  // The manager is looked up at each click rather than captured, so the handler keeps no pointer
  // to it and does nothing while there is none.
  eng::Button::onAnyClick = [] {
    if (auto* sound = Gorgostomp::SoundManager::SharedManager()) sound->PlaySFX(sound->ButtonSFX);
  };
}

}  // namespace gs::content::ui
