/*
 * Dresses scene objects by adding an effect component and filling its fields. AddGlow and
 * AddFlowingWater also prepare the renderer's material that the effect will drive. The ripple
 * texture is generated in code and shared by all water surfaces.
 */
#include "game/fx/scene_fx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/render.h"
#include "engine/resources/resources.h"

namespace gs::fx {

namespace {

// 32 x 32 texels of near-white with faint light bands across v: multiplied with the water's
// colour it reads as slow ripples, not stripes.
std::shared_ptr<eng::Sprite> RippleTexture() {
  // Built on the first call and reused afterwards.
  static std::shared_ptr<eng::Sprite> sprite = [] {
    constexpr int kSize = 32;
    auto s = std::make_shared<eng::Sprite>();
    s->name = "WaterRipples";
    s->width = kSize;
    s->height = kSize;
    s->pixels.resize(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // 32 x 0.39 = 12.48, close to two full turns (12.57), so opposite edges nearly meet when
        // the texture repeats.
        const float wave = std::sin((fy + 2.0f * std::sin(fx * 0.39f)) * 0.39f);  // one band a tile
        const float band = std::max(0.0f, wave);
        // Red and green run from 205 between bands to 255 at a crest, while blue stays at 255,
        // which tints the troughs blue.
        const auto v = static_cast<uint8_t>(std::min(255.0f, 205.0f + 50.0f * band * band));
        uint8_t* px = &s->pixels[static_cast<size_t>((y * kSize + x) * 4)];
        px[0] = v;
        px[1] = v;
        px[2] = 255;
        px[3] = 255;
      }
    }
    return s;
  }();
  return sprite;
}

}  // namespace

MySDK::Scaler* AddBreathing(eng::GameObject* widget, float amount, float seconds) {
  auto* scaler = widget->AddComponent<MySDK::Scaler>();
  // The rest scale is read now, so size the widget before calling this. At rest 1 and amount 1.05
  // it swings between 1 and 1.05.
  const eng::Vector3 rest = widget->transform()->localScale();
  scaler->FinalScale = rest * amount;
  scaler->Duration = seconds;
  scaler->Ease = eng::Ease::InOutSine;
  scaler->LoopCount = -1;
  scaler->LoopType = eng::LoopType::Yoyo;
  scaler->PlayOnEnable = true;
  scaler->UpdateFrameIndependant = true;
  return scaler;
}

MaterialGlow* AddGlow(eng::GameObject* lamp, const char* pattern) {
  if (auto* renderer = lamp->GetComponent<eng::MeshRenderer>()) {
    std::shared_ptr<eng::Material> m = renderer->material();
    m->emissionColor = eng::Color(0.0f, 0.0f, 0.0f, 0.0f);
    m->EnableKeyword("_EMISSION");
  }
  // The name must begin with the pattern, because MaterialGlow::Start picks its routine from it:
  // "2357" gives "2357 Glow".
  eng::GameObject* holder = eng::GameObject::Create(std::string(pattern) + " Glow", lamp->transform());
  auto* glow = holder->AddComponent<MaterialGlow>();
  // Points the glow at the lamp's renderer; unset, it would look for one on the holder.
  glow->lightMaterial = lamp;
  return glow;
}

MySDK::UVPannerPerformance* AddFlowingWater(eng::GameObject* surface, eng::Vector2 tiles,
                                            float speed) {
  auto* renderer = surface->GetComponent<eng::MeshRenderer>();
  if (!renderer) {
    eng::Log::Warn("AddFlowingWater: \"" + surface->name + "\" has no renderer");
    return nullptr;
  }
  std::shared_ptr<eng::Material> m = renderer->material();
  m->mainTexture = RippleTexture();
  m->mainTextureScale = tiles;
  auto* panner = surface->AddComponent<MySDK::UVPannerPerformance>();
  // The panner gets the same material that was just given the texture and tiling.
  panner->Material = m;
  panner->TextureName = "_MainTex";
  panner->AnimationDir = {0.0f, 1.0f};
  panner->AnimationSpeed = speed;
  return panner;
}

}  // namespace gs::fx
