#include "game/content/ui_build.h"

namespace gs::content::ui {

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
  return label;
}

eng::Button* MakeButton(const std::string& name, eng::Transform* parent,
                        const std::string& caption, eng::Vector2 anchor, eng::Vector2 position,
                        eng::Vector2 size, eng::Color color, int fontSize) {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  Place(go, anchor, position, size);
  go->AddComponent<eng::Image>()->color = color;
  auto* button = go->AddComponent<eng::Button>();
  eng::Text* text = Label("Label", go->transform(), caption, kCentre, {}, size, fontSize);
  eng::RectTransform::Of(text->gameObject())->Stretch();
  return button;
}

}  // namespace gs::content::ui
