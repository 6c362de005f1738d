#include "game/runner/world/popup.h"

#include "engine/render/render.h"

namespace Gorgostomp {

void FloatingText::Start() {
  start_ = transform()->localPosition();
  if (auto* label = GetComponentInChildren<eng::TextMesh>(true)) baseAlpha_ = label->color.a;
}

void FloatingText::Update() {
  if (done_) return;
  elapsed_ += eng::Time::deltaTime;
  const float t = eng::Mathf::Clamp01(elapsed_ / kDuration);
  transform()->SetLocalPosition(start_ + eng::Vector3::up() * (kRise * t));
  if (auto* label = GetComponentInChildren<eng::TextMesh>(true))
    label->color.a = baseAlpha_ * (1.0f - t);
  if (t >= 1.0f) {
    done_ = true;
    eng::Object::Destroy(gameObject());
  }
}

void RegisterPopUpTemplate() {
  eng::Templates::Register(kPopUpTemplate, [] {
    eng::GameObject* root = eng::GameObject::Create(kPopUpTemplate);
    root->AddComponent<FloatingText>();
    eng::GameObject* text = eng::GameObject::Create("PopUpText", root->transform());
    auto* label = text->AddComponent<eng::TextMesh>();
    label->text = "+";
    label->color = eng::Color{0.2f, 0.9f, 0.2f, 1.0f};
    label->characterSize = 0.25f;
    label->fontSize = 40;
    return root;
  });
}

}  // namespace Gorgostomp
