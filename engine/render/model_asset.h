// engine/render/model_asset: 3D models read from glTF 2.0 files (.glb or .gltf), and the object
// tree that draws one.
//
// Contract
// - A ModelAsset is plain data: one Mesh per glTF triangle primitive (vertex colours from
//   COLOR_0, converted from glTF's linear values to display colours), one Material per mesh (meshes of the same glTF material share it; its colour is
//   baseColorFactor, its emission emissiveFactor with "_EMISSION" on when that is not black), and
//   the node tree, parents listed before their children. Textures, cameras, skins, animations,
//   morph targets and non-triangle primitives are ignored without a log line.
// - Axes: glTF is right-handed with +Y up and a model's front towards +Z; the engine is
//   left-handed. Positions and normals get x negated, rotations (x, y, z, w) become
//   (x, -y, -z, w), matrices M become S M S with S = diag(-1, 1, 1). The mirror keeps the picture
//   a viewer sees, so glTF's front faces (counter-clockwise on screen) would still be
//   counter-clockwise: each triangle's second and third index swap to make them the engine's
//   clockwise front faces. A model's front stays +Z.
// - ParseModel reads from memory only. External buffers are read from `folder` only, through
//   ReadRegularFile with a cap; a buffer URI with a "..", an absolute path, a backslash or a
//   scheme (anything with ':' that is not a data URI) is refused, and with an empty `folder`
//   every external buffer is. Every accessor, buffer view and index is checked against the data
//   it reads before anything is read. Failure: nullptr and `*error` says why in one line.
// - Resources::Load<ModelAsset>("models/x") finds assets/models/x.glb (or .gltf), cached; a
//   missing or broken file gives nullptr and one warning per path (see resources.h).
// - LoadModel never returns null: the model, or a stand-in (a 1 m magenta box standing on y = 0,
//   standIn = true) after the one warning Resources gives for that path.
// - InstantiateModel builds GameObjects with the nodes' names and local TRS; a node with one
//   mesh gets MeshFilter + MeshRenderer on its own object, a node with more gets one child per
//   mesh ("<node> <i>"). Renderers use the asset's shared materials, so copies of a model draw
//   instanced; call MeshRenderer::material() for a per-object colour.
// - Main thread only (Resources and GameObjects are).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace eng {

struct ModelNode {
  std::string name;
  int parent = -1;  // index into ModelAsset::nodes, -1 for a root
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Vector3 scale = Vector3::one();
  std::vector<int> meshes;  // indices into ModelAsset::meshes drawn at this node
};

struct ModelAsset {
  std::string name;                                   // last part of the path
  std::vector<std::shared_ptr<Mesh>> meshes;          // one per glTF triangle primitive
  std::vector<std::shared_ptr<Material>> materials;   // one per mesh (shared by copies)
  std::vector<ModelNode> nodes;                       // parents before children
  Bounds bounds;                                      // of the whole model in its own space
  bool standIn = false;                               // true when the file could not be used
};

// Caps on what one model may hold (a file over them is refused, not trimmed).
inline constexpr size_t kMaxModelFileBytes = 64u * 1024u * 1024u;
inline constexpr size_t kMaxModelNodes = 4096;
inline constexpr size_t kMaxModelVertices = 1u << 22;  // per primitive

// Parses .glb bytes (they start with "glTF") or .gltf JSON text. See the contract.
std::shared_ptr<ModelAsset> ParseModel(std::string_view bytes, const std::string& folder,
                                       std::string name, std::string* error);
// Reads `file` (a regular file of at most kMaxModelFileBytes) and parses it with its own folder
// for external buffers; the name is the file name without its extension.
std::shared_ptr<ModelAsset> ReadModelFile(const std::string& file, std::string* error);

// The placeholder shape, named `name`.
std::shared_ptr<const ModelAsset> StandInModel(std::string name);

// Never null: Resources::Load<ModelAsset>(path), or the stand-in (see the contract).
std::shared_ptr<const ModelAsset> LoadModel(std::string_view path);

// Builds the node tree under `parent` and returns its root: a new object named `name` (or the
// model's name) holding every root node.
GameObject* InstantiateModel(const ModelAsset& model, Transform* parent, std::string name = "");

}  // namespace eng
