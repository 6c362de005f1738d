// fuzz/fuzz_gltf_entry: the entry for glTF models (assets/<path>.glb or .gltf), shared by
// fuzz/gltf_fuzz.cpp and tests/app/fuzz_corpus_test.cpp like those in fuzz_entries.h.
//
// The input is written as fuzz/model.glb (the parser tells .glb from .gltf by its first bytes)
// beside a good external buffer fuzz/tri.bin, and loaded through Resources::Load<ModelAsset>.
// Promises: a refused model logs one warning over two loads, says why in one line, and
// LoadModel gives the stand-in; an accepted one is whole (every index inside its mesh, every
// node's parent listed before it, finite positions and bounds); whatever the parser accepts from
// memory alone it also accepts from the file.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/model_asset.h"
#include "fuzz/fuzz_entries.h"

namespace gs::fuzz {

namespace detail {

// Three vertices (36 bytes of floats) and three uint16 indices, as the seeds' external buffer.
inline std::string GoodTriangleBuffer() {
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t idx[4] = {0, 1, 2, 0};
  return std::string(reinterpret_cast<const char*>(pos), sizeof pos) +
         std::string(reinterpret_cast<const char*>(idx), sizeof idx);
}

inline bool FiniteV(eng::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first way `m` is not whole, or "".
inline std::string ModelProblem(const eng::ModelAsset& m) {
  if (m.standIn) return "an accepted model is marked as a stand-in";
  if (m.meshes.empty()) return "an accepted model has no meshes";
  if (m.meshes.size() != m.materials.size()) return "meshes and materials differ in number";
  for (size_t i = 0; i < m.meshes.size(); ++i) {
    if (!m.meshes[i] || !m.materials[i]) return "a null mesh or material";
    const eng::MeshData& d = m.meshes[i]->data();
    if (d.indices.size() % 3 != 0) return "a mesh with a partial triangle";
    for (uint32_t k : d.indices) {
      if (k >= d.vertices.size()) return "an index past its mesh's vertices";
    }
    if (d.normals.size() != d.vertices.size()) return "normals and vertices differ in number";
    if (!d.colors.empty() && d.colors.size() != d.vertices.size()) {
      return "colours and vertices differ in number";
    }
    for (const eng::Vector3& v : d.vertices) {
      if (!FiniteV(v)) return "a non-finite vertex";
    }
  }
  bool drawn = false;
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const eng::ModelNode& n = m.nodes[i];
    if (n.parent < -1 || n.parent >= static_cast<int>(i)) return "a node listed before its parent";
    for (int k : n.meshes) {
      if (k < 0 || static_cast<size_t>(k) >= m.meshes.size()) return "a node names a missing mesh";
    }
    drawn = drawn || !n.meshes.empty();
    if (!FiniteV(n.position) || !FiniteV(n.scale)) return "a node with a non-finite transform";
  }
  if (!drawn) return "no node draws a mesh";
  if (!FiniteV(m.bounds.center) || !FiniteV(m.bounds.extents)) return "non-finite bounds";
  return {};
}

}  // namespace detail

inline Outcome FuzzGltf(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  if (!dir.ok() || !WriteBytes(dir.file("fuzz/model.glb"), input) ||
      !WriteBytes(dir.file("fuzz/tri.bin"), GoodTriangleBuffer())) {
    return o;
  }
  AssetRootGuard rootGuard;
  eng::Resources::SetRoot(dir.path());
  std::shared_ptr<eng::ModelAsset> model = LoadTwice<eng::ModelAsset>(o, "fuzz/model");
  o.accepted = model != nullptr;
  std::string error;
  std::shared_ptr<eng::ModelAsset> fromMemory = eng::ParseModel(input, "", "m", &error);
  if (fromMemory) {
    Expect(o, model != nullptr, "accepted from memory but refused from the file");
    const std::string problem = ModelProblem(*fromMemory);
    Expect(o, problem.empty(), problem);
  } else {
    Expect(o, !error.empty() && error.find('\n') == std::string::npos,
           "a refusal without a one-line reason");
  }
  if (model) {
    const std::string problem = ModelProblem(*model);
    Expect(o, problem.empty(), problem);
  } else {
    LogLines lines;
    std::shared_ptr<const eng::ModelAsset> standIn = eng::LoadModel("fuzz/model");
    Expect(o, standIn && standIn->standIn, "a refused model did not give the stand-in");
    Expect(o, lines.warnings() == 0, "the stand-in warned again after the first refusal");
  }
  return o;
}

}  // namespace gs::fuzz
