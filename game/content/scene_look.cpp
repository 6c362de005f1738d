/*
 * Builds the sky and glow materials, writes the scene's starting fog, sky and ambient light into
 * the global render settings, and adds the sun. Those settings are static, so a second
 * StartSceneLook call replaces the first one's values.
 */
#include "game/content/scene_look.h"

#include "engine/core/scene.h"

namespace gs::content {

std::shared_ptr<eng::Material> Glowing(const char* name, eng::Color color) {
  std::shared_ptr<eng::Material> m = eng::Material::Create(name, color);
  // The keyword switches emission on and emissionColor gives its tint, so both are set.
  m->EnableKeyword("_EMISSION");
  m->emissionColor = color;
  return m;
}

std::shared_ptr<eng::Material> GradientSky(const char* name, eng::Color top, eng::Color ground) {
  std::shared_ptr<eng::Material> m = eng::Material::Create(name, top);
  m->SetColor("_GroundColor", ground);
  return m;
}

void StartSceneLook(const FogRange& fog, eng::Color fogColor,
                    const std::shared_ptr<eng::Material>& sky) {
  // Linear fog: the per-level density only matters in the exponential modes.
  eng::RenderSettings::fog = true;
  eng::RenderSettings::fogMode = eng::FogMode::Linear;
  eng::RenderSettings::fogStartDistance = fog.start;
  eng::RenderSettings::fogEndDistance = fog.end;
  eng::RenderSettings::fogColor = fogColor;
  eng::RenderSettings::skybox = sky;
  eng::RenderSettings::ambientLight = eng::Color(0.42f, 0.44f, 0.48f, 1.0f);
}

void BuildSun() {
  eng::GameObject* sun = eng::GameObject::Create("Directional Light");
  // Tilted 50 degrees down and turned 30 degrees to the side, so light falls across the track at a
  // slant.
  sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
  auto* light = sun->AddComponent<eng::Light>();
  light->intensity = 1.05f;
  light->color = eng::Color::FromBytes(255, 246, 230);
}

}  // namespace gs::content
