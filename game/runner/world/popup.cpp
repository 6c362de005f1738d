/*
 * Animates a short floating text and registers the template it is built from. Start or Replay
 * records the local position and sets the first scale. Update then derives position, scale and
 * alpha from the elapsed time alone, so frame length changes only how smooth the motion looks.
 * SetText and Update reach the text meshes through the list that Labels fills.
 */
#include "game/runner/world/popup.h"

#include <cmath>
#include <vector>

#include "engine/render/render.h"

namespace Gorgostomp {

namespace {

constexpr eng::Color kOutline{0.08f, 0.08f, 0.12f, 1.0f};

eng::TextMesh* AddText(eng::GameObject* go, const std::string& text, eng::Color color) {
  auto* label = go->AddComponent<eng::TextMesh>();
  label->text = text;
  label->color = color;
  label->characterSize = 0.55f;
  label->fontSize = 20;  // a line about 1.1 m high
  return label;
}

}  // namespace

// Two straight ramps that meet at the peak halfway through kPopTime. With the current constants,
// 0.045 s gives 0.85 on the way up, 0.09 s gives 1.3, and 0.135 s gives 1.15 on the way down to 1.
float FloatingText::PopScale(float t) {
  if (t >= kPopTime) return 1.0f;
  const float half = kPopTime * 0.5f;
  if (t < half) return kPopFrom + (kPopPeak - kPopFrom) * (t / half);
  return kPopPeak + (1.0f - kPopPeak) * ((t - half) / half);
}

void FloatingText::Start() {
  start_ = transform()->localPosition();
  Labels();
  transform()->SetLocalScale(eng::Vector3::one() * PopScale(0.0f));
}

const std::vector<eng::Ref<eng::TextMesh>>& FloatingText::Labels() {
  if (labels_.empty()) {
    for (eng::TextMesh* label : GetComponentsInChildren<eng::TextMesh>(true)) {
      labels_.emplace_back(label);
    }
  }
  return labels_;
}

void FloatingText::Replay() {
  // Taken afresh because the owner may have moved the popup since its last run. Alpha needs no
  // reset, as Update overwrites it.
  start_ = transform()->localPosition();
  elapsed_ = 0.0f;
  done_ = false;
  transform()->SetLocalScale(eng::Vector3::one() * PopScale(0.0f));
}

void FloatingText::SetText(const std::string& text, eng::Color color) {
  for (const eng::Ref<eng::TextMesh>& label : Labels()) {
    if (!label) continue;
    label->text = text;
    if (label->gameObject()->name == "PopUpText") label->color = color;
  }
}

void FloatingText::Update() {
  if (done_) return;
  elapsed_ += eng::Time::deltaTime;
  const float t = eng::Mathf::Clamp01(elapsed_ / kDuration);
  // Eases out: quick at first, slowing near the top.
  const float rise = 1.0f - (1.0f - t) * (1.0f - t);
  // At half the duration rise is 0.75, so the text is already 1.35 of its 1.8 units up.
  transform()->SetLocalPosition(start_ + eng::Vector3::up() * (kRise * rise));
  transform()->SetLocalScale(eng::Vector3::one() * PopScale(elapsed_));
  const float alpha = 1.0f - t;
  for (const eng::Ref<eng::TextMesh>& label : Labels()) {
    if (label) label->color.a = alpha;
  }
  if (t >= 1.0f) {
    done_ = true;
    if (pooled) {
      gameObject()->SetActive(false);
    } else {
      eng::Object::Destroy(gameObject());
    }
  }
}

void RegisterPopUpTemplate() {
  eng::Templates::Register(kPopUpTemplate, [] {
    eng::GameObject* root = eng::GameObject::Create(kPopUpTemplate);
    root->AddComponent<FloatingText>();
    // The outline: dark copies a little behind the face, around it, made before the face so
    // that the face (texts draw in the order they wake) draws over them.
    for (int i = 0; i < 8; ++i) {
      // The factor is a quarter of pi, which spaces the eight copies 45 degrees apart on a circle
      // of radius 0.07.
      const float a = static_cast<float>(i) * 0.7853982f;
      eng::GameObject* copy = eng::GameObject::Create("Outline", root->transform());
      copy->transform()->SetLocalPosition({0.07f * std::cos(a), 0.07f * std::sin(a), 0.02f});
      AddText(copy, "+", kOutline);
    }
    eng::GameObject* text = eng::GameObject::Create("PopUpText", root->transform());
    AddText(text, "+", eng::Color{0.2f, 0.9f, 0.2f, 1.0f});
    return root;
  });
}

}  // namespace Gorgostomp
