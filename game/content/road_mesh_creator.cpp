// The road mesh of a level track, rebuilt from the track's path on request.
#include "game/content/road_mesh_creator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/path/path.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"

namespace gs::content {

namespace {

// 32 x 32 texels: u runs across the road (0 = left edge), v along it.
std::shared_ptr<eng::Sprite> RoadTexture() {
  constexpr int kSize = 32;
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->name = "RoadTexture";
  sprite->width = kSize;
  sprite->height = kSize;
  sprite->pixels.resize(static_cast<size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Grey runs from 78 to 86 in steps of 2: at x = 3, y = 2 the sum 47 leaves 2, giving 82.
      uint8_t v = static_cast<uint8_t>(78 + ((x * 7 + y * 13) % 5) * 2);  // faint grain
      const bool edge = x <= 1 || x >= kSize - 2;
      // Columns 15 and 16, painted for only half of v, so the repeating tile alternates dash and
      // equal gap.
      const bool dash = (x == kSize / 2 - 1 || x == kSize / 2) && y < kSize / 2;
      if (edge || dash) v = 235;
      uint8_t* px = &sprite->pixels[static_cast<size_t>((y * kSize + x) * 4)];
      px[0] = v;
      px[1] = v;
      px[2] = static_cast<uint8_t>(std::min(255, v + 6));
      px[3] = 255;
    }
  }
  return sprite;
}

}  // namespace

std::shared_ptr<eng::Material> RoadMeshCreator::DefaultRoadMaterial() {
  // Built on the first call and then shared, so a change to it shows on every road using the
  // default.
  static std::shared_ptr<eng::Material> material = [] {
    auto m = eng::Material::Create("Road", eng::Color::white());
    m->mainTexture = RoadTexture();
    return m;
  }();
  return material;
}

void RoadMeshCreator::TriggerUpdate() {
  auto* creator = GetComponent<eng::PathCreator>();
  if (!creator) {
    if (!warned_) {
      eng::Log::Warn("RoadMeshCreator on \"" + name() + "\": no PathCreator; road not built");
      warned_ = true;
    }
    return;
  }
  const eng::VertexPath& path = creator->path();
  // Number of texture repeats: a 100 m path at 4 m per tile gives 25. The inner floor prevents
  // division by zero, the outer one keeps at least one full tile on short paths.
  const float tiling = std::max(1.0f, path.localLength() / std::max(0.1f, metresPerTile));
  eng::MeshData data = eng::BuildRoadMesh(path, roadWidth, thickness, flattenSurface, tiling);

  auto* filter = GetComponent<eng::MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<eng::MeshFilter>();
  // Refill in place only while the filter still holds this component's own mesh; one assigned from
  // elsewhere is replaced in the filter, not overwritten.
  if (mesh_ && filter->mesh == mesh_) {
    mesh_->SetData(std::move(data));
  } else {
    mesh_ = eng::Mesh::FromData(std::move(data), "Road");
    filter->mesh = mesh_;
  }
  auto* renderer = GetComponent<eng::MeshRenderer>();
  if (!renderer) renderer = gameObject()->AddComponent<eng::MeshRenderer>();
  // Set on every rebuild, so a changed roadMaterial takes effect at the next TriggerUpdate.
  renderer->SetSharedMaterial(roadMaterial ? roadMaterial : DefaultRoadMaterial());
  ++buildCount_;
}

}  // namespace gs::content
