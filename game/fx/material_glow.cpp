/*
 * Animates a material's emission according to the object's name. Each Start hands a table to
 * StartPatterns, which finds the material and starts Breathe for a matching prefix. Halloween
 * objects named "3802..." take a separate path, Blink, which toggles the keyword instead of
 * stepping the colour.
 */
#include "game/fx/material_glow.h"

#include <string>
#include <vector>

namespace gs::fx {

namespace {

// The glowing material: the renderer's own copy on `light` (or on `self` when light is unset).
std::shared_ptr<eng::Material> GlowMaterial(const eng::Ref<eng::GameObject>& light,
                                            eng::MonoBehaviour* self, const char* who) {
  eng::GameObject* go = light ? light.get() : self->gameObject();
  auto* renderer = go->GetComponent<eng::MeshRenderer>();
  if (!renderer) {
    eng::Log::Warn(std::string(who) + " on \"" + self->name() + "\": \"" + go->name +
                   "\" has no renderer; no glow");
    return nullptr;
  }
  return renderer->material();
}

bool StartsWith(const std::string& name, std::string_view prefix) {
  // The match is anchored at the start: "12826 Glow" matches "12826" but not "2826".
  return name.size() >= prefix.size() && std::string_view(name).substr(0, prefix.size()) == prefix;
}

void StartPatterns(eng::MonoBehaviour* self, const eng::Ref<eng::GameObject>& light,
                   const std::vector<GlowPattern>& patterns, const char* who) {
  std::shared_ptr<eng::Material> material;
  for (const GlowPattern& p : patterns) {
    if (!StartsWith(self->name(), p.prefix)) continue;
    // Fetched on the first match only, so names without a pattern never trigger the renderer
    // warning.
    if (!material) material = GlowMaterial(light, self, who);
    if (!material) return;
    // Breathe takes its arguments by value, so the routine can outlive the caller's temporary
    // pattern table.
    self->StartCoroutine(Breathe(material, p.base, p.top, p.delay));
  }
}

}  // namespace

eng::Routine Breathe(std::shared_ptr<eng::Material> material, eng::Color base, int top,
                     float delay) {
  int i = 0;
  bool up = true;
  // The first colour is written only after one delay; until then the material keeps what it had.
  co_await eng::Wait(delay);
  for (;;) {
    const float k = static_cast<float>(i);
    material->SetColor("_EmissionColor", {base.r * k, base.g * k, base.b * k, base.a * k});
    if (up) {
      // Overshooting holds the end for one more step: a top of 2 shows 0, 1, 2, 2, 1, 0, 0, 1. A
      // full cycle is 2 x (top + 1) steps, so a top of 8 at 0.15 s takes 2.7 s.
      if (++i > top) {
        i = top;
        up = false;
      }
    } else if (--i < 0) {
      i = 0;
      up = true;
    }
    co_await eng::Wait(delay);
  }
}

}  // namespace gs::fx

void MaterialGlow::Start() {
  // The brightest step is top x base: for "2357" blue peaks at 8 x 0.1857496, about 1.49.
  gs::fx::StartPatterns(this, lightMaterial,
                        {
                            {"2357", {0.0f, 0.1277957f, 0.1857496f, 0.0f}, 8, lightDelay2357},
                            {"12319", {1.0f, 1.0f, 1.0f, 0.0f}, 1, lightDelay12319},
                            {"2826", {1.0f, 1.0f, 1.0f, 0.0f}, 1, lightDelay2826},
                            {"12826", {0.015625f, 0.015625f, 0.015625f, 0.0f}, 6, lightDelay12826},
                            {"12987", {0.09362745f, 0.09362745f, 0.09362745f, 0.0f}, 3,
                             lightDelay12987},
                            {"12990", {0.0627451f, 0.0627451f, 0.0627451f, 0.0f}, 4,
                             lightDelay12990},
                            {"12317", {0.1872549f, 0.1872549f, 0.1872549f, 0.0f}, 2,
                             lightDelay12317},
                            {"11", {1.0f, 0.1519028f, 0.0f, 0.0f}, 4, lightDelay11},
                        },
                        "MaterialGlow");
}

void MaterialGlowHalloween::Start() {
  gs::fx::StartPatterns(this, lightMaterial,
                        {
                            {"2375", {0.0720752f, 0.0720752f, 0.0f, 0.0f}, 8, lightDelay2375},
                            {"3905", {0.08193418f, 0.08193418f, 0.08193418f, 0.0f}, 10,
                             lightDelay3905},
                        },
                        "MaterialGlowHalloween");
  // A name shorter than four characters is fine, as substr clamps the length.
  if (std::string_view(name()).substr(0, 4) == "3802") {
    eng::GameObject* go = lightMaterial ? lightMaterial.get() : gameObject();
    if (auto* renderer = go->GetComponent<eng::MeshRenderer>()) {
      StartCoroutine(Blink(renderer->material()));
    } else {
      eng::Log::Warn("MaterialGlowHalloween on \"" + name() + "\": no renderer; no blink");
    }
  }
}

eng::Routine MaterialGlowHalloween::Blink(std::shared_ptr<eng::Material> material) {
  for (;;) {
    material->DisableKeyword("_EMISSION");
    // The delay is read from the field at each wait, so a change applies while blinking. At the
    // default 0.5 a cycle lasts 1 s.
    co_await eng::Wait(lightDelay3802);
    material->EnableKeyword("_EMISSION");
    co_await eng::Wait(lightDelay3802);
  }
}
