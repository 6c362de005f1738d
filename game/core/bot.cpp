/*
 * Taps a button at the centre of its world rect, caches lookups by name, and supplies the timing,
 * chance and screen-size helpers for skills.
 */
#include "game/core/bot.h"

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace gs::bot {

bool Hand::TapButton(eng::Button* button) {
  if (!button || !button->IsInteractable()) return false;
  const eng::Rect r = eng::RectTransform::Of(button->gameObject())->GetWorldRect();
  Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
  return true;
}

eng::GameObject* NamedObject::Get() {
  const uint64_t now = eng::World::structureVersion();
  eng::GameObject* go = found_.get();
  // A miss is remembered too, so an absent name costs one scan per structure version. The name
  // check catches a rename that left the version unchanged.
  if (version_ != now || (go && go->name != name_)) {
    go = eng::GameObject::Find(name_);
    found_ = go;
    version_ = now;
  }
  return go;
}

// A negative `since` gives false. With skill 0.75 and base 0.4 the wait is 0.3.
bool Looked(double since, double now, float skill, double base) {
  return since >= 0.0 && now - since >= base * (1.5 - static_cast<double>(skill));
}

bool Chance(Rng& rng, float p) {
  return Uniform(rng, 0.0f, 1.0f) < p;
}

float Uniform(Rng& rng, float lo, float hi) {
  std::uniform_real_distribution<float> d(lo, hi);
  return d(rng);
}

eng::Vector2 ScreenSize() {
  const int w = eng::Screen::width > 0 ? eng::Screen::width : 720;
  const int h = eng::Screen::height > 0 ? eng::Screen::height : 1280;
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace gs::bot
