// game/content: the look both runner scenes share: the sky materials and fog colours their level
// managers pick from, the scene's starting fog and light, the sun, and glowing materials.
//
// Contract
// - ApplySceneLook(gm, fog): fills the manager's sky materials (each a gradient sky: its colour
//   the top, "_GroundColor" the horizon; YellowSkyMat only where the manager has one) and its
//   four fog colours, then starts the scene with linear fog over fog.start..fog.end in the day
//   colour, the normal sky and a soft grey ambient light.
// - BuildSun: the scene's "Directional Light", warm white at intensity 1.05.
// - Glowing: a material of that colour that also emits it.
// - Main thread only; scene building only.
#pragma once

#include <memory>

#include "engine/render/render.h"

namespace gs::content {

std::shared_ptr<eng::Material> Glowing(const char* name, eng::Color color);

// A gradient sky material: `top` overhead, `ground` at the horizon.
std::shared_ptr<eng::Material> GradientSky(const char* name, eng::Color top, eng::Color ground);

struct FogRange {
  float start = 0.0f;
  float end = 0.0f;
};

// The scene's starting fog, sky and ambient light.
void StartSceneLook(const FogRange& fog, eng::Color fogColor,
                    const std::shared_ptr<eng::Material>& sky);

template <class Manager>
void ApplySceneLook(Manager* gm, const FogRange& fog) {
  using eng::Color;
  gm->normalSkyMat =
      GradientSky("NormalSky", Color::FromBytes(96, 170, 240), Color::FromBytes(210, 232, 250));
  gm->nightSkyMat =
      GradientSky("NightSky", Color::FromBytes(12, 16, 46), Color::FromBytes(60, 54, 110));
  if constexpr (requires { gm->YellowSkyMat; }) {
    gm->YellowSkyMat =
        GradientSky("YellowSky", Color::FromBytes(245, 200, 80), Color::FromBytes(255, 240, 190));
  }
  gm->orangeSkyMat =
      GradientSky("OrangeSky", Color::FromBytes(250, 130, 60), Color::FromBytes(255, 214, 150));
  gm->GreenSkyMat =
      GradientSky("GreenSky", Color::FromBytes(70, 140, 90), Color::FromBytes(190, 230, 170));
  gm->SkyGreenSkyMat =
      GradientSky("SkyGreenSky", Color::FromBytes(80, 170, 200), Color::FromBytes(180, 240, 190));
  gm->SkyBlueMat =
      GradientSky("SkyBlue", Color::FromBytes(40, 110, 230), Color::FromBytes(150, 200, 255));
  gm->SkyGradient =
      GradientSky("SkyGradient", Color::FromBytes(120, 80, 200), Color::FromBytes(250, 170, 130));
  gm->coloNight = Color::FromBytes(40, 44, 90);
  gm->coloDay = Color::FromBytes(200, 226, 245);
  gm->ColorGreenEvening = Color::FromBytes(150, 190, 130);
  gm->colorYellowDay = Color::FromBytes(250, 226, 160);
  StartSceneLook(fog, gm->coloDay, gm->normalSkyMat);
}

void BuildSun();

}  // namespace gs::content
