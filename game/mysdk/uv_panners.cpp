/*
 * Two scrollers: one rewrites the texture coordinates of a private mesh copy each frame, the other
 * only shifts a material's texture offset and leaves the mesh alone.
 */
#include "game/mysdk/uv_panners.h"

namespace MySDK {

void UVPanner::Start() {
  if (!MeshFilter) MeshFilter = GetComponent<eng::MeshFilter>();
  eng::MeshFilter* filter = MeshFilter.get();
  if (!filter || !filter->mesh) {
    eng::Log::Warn("UVPanner on \"" + name() + "\": no mesh to pan");
    return;
  }
  eng::MeshData data = filter->mesh->data();
  for (eng::Vector2& uv : data.uvs) uv = {uv.x * UVScale.x, uv.y * UVScale.y};
  // Copied before data is moved into the new mesh below; Update advances this copy.
  m_UVs = data.uvs;
  m_Mesh = eng::Mesh::FromData(std::move(data), filter->mesh->name);
  filter->mesh = m_Mesh;
}

void UVPanner::Update() {
  if (!m_Mesh || m_UVs.empty()) return;
  const eng::Vector2 step = UVPanDirection * (AnimationSpeed * eng::Time::deltaTime);
  for (eng::Vector2& uv : m_UVs) uv = uv + step;
  eng::MeshData data = m_Mesh->data();
  data.uvs = m_UVs;
  m_Mesh->SetData(std::move(data));
}

void UVPannerPerformance::Update() {
  if (!Material) return;
  // Applied before it is advanced, so the first frame shows the starting offset.
  Material->SetTextureOffset(TextureName, m_TextureOffset);
  m_TextureOffset = m_TextureOffset + AnimationDir * (AnimationSpeed * eng::Time::deltaTime);
}

}  // namespace MySDK
