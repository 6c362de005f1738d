// game/mysdk: MySDK::UVPanner and MySDK::UVPannerPerformance, two ways to scroll a texture
// every frame.
//
// Contract
// - UVPanner, at Start: MeshFilter (its own object's filter when unset) gets its own copy of its
//   mesh (m_Mesh, so other users of the shared mesh are untouched); every texture coordinate is
//   multiplied by UVScale component-wise. Every frame after that, UVPanDirection x
//   AnimationSpeed x frame time is added to every coordinate (m_UVs) and written back. With no
//   filter or mesh it logs once and does nothing.
// - UVPannerPerformance, every frame: the texture offset TextureName of Material is set to
//   m_TextureOffset (from (0, 0)), then AnimationDir x AnimationSpeed x frame time is added to
//   it. No mesh is touched. With no Material it does nothing.
// - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace MySDK {

class UVPanner : public eng::MonoBehaviour {
 public:
  float AnimationSpeed = 1.0f;
  eng::Vector2 UVPanDirection{1.0f, 0.0f};
  eng::Vector2 UVScale{1.0f, 1.0f};
  eng::Ref<eng::MeshFilter> MeshFilter;
  std::shared_ptr<eng::Mesh> m_Mesh;
  std::vector<eng::Vector2> m_UVs;

  void Start() override;
  void Update() override;
};

class UVPannerPerformance : public eng::MonoBehaviour {
 public:
  std::shared_ptr<eng::Material> Material;
  std::string TextureName = "_MainTex";
  float AnimationSpeed = 1.0f;
  eng::Vector2 AnimationDir{1.0f, 0.0f};
  eng::Vector2 m_TextureOffset{0.0f, 0.0f};

  void Update() override;
};

}  // namespace MySDK
