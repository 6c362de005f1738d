#include "engine/render/model_asset.h"

// The glTF reader is compiled here only, without its image and file-system code: images are
// ignored and external buffers go through the callbacks below.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <fstream>  // the reader's writer code needs it even without its file system
#include <tiny_gltf.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace eng {

namespace {

// --- External buffers -------------------------------------------------------------------------

// What the file callbacks may read, and why they refused the first URI they refused.
struct BufferFolder {
  std::string folder;  // "" refuses every external buffer
  std::string refusal;
};

// Why a (decoded) buffer URI may not be read, or "" when it may.
std::string UriProblem(const std::string& uri) {
  if (uri.empty()) return "an empty buffer URI";
  // A colon would mean a scheme such as "http:" or a drive letter such as "C:", neither of which
  // names a file relative to the folder.
  if (uri.find(':') != std::string::npos) return "buffer URI '" + uri + "' is not a file name";
  if (!Resources::IsSafePath(uri)) {
    return "buffer URI '" + uri + "' leaves the model's folder";
  }
  return {};
}

// tinygltf joins the base folder and the URI; take the URI back out, or "" when `path` is not
// inside the folder (tinygltf also tries "./<uri>", which is refused that way).
bool SplitPath(const BufferFolder& bf, const std::string& path, std::string& uri) {
  // Without a folder nothing can match, but the whole path goes into `uri` so that the caller's
  // message can name it.
  if (bf.folder.empty()) {
    uri = path;
    return false;
  }
  // The slash is part of the comparison: with folder "models/tree", "models/tree/a.bin" yields
  // "a.bin", while "models/tree2/a.bin" is outside.
  const std::string prefix = bf.folder + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  uri = path.substr(prefix.size());
  return true;
}

// Answers whether tinygltf may go on to read `path`, not whether the file is there. A refusal is
// noted in the BufferFolder, because the callback has no other way to pass a reason to ParseModel.
bool BufferFileExists(const std::string& path, void* user) {
  auto* bf = static_cast<BufferFolder*>(user);
  std::string uri;
  if (!SplitPath(*bf, path, uri)) {
    // Only the first reason is kept: tinygltf may try several paths for one URI, and a later
    // refusal would hide the one that matters.
    if (bf->refusal.empty()) {
      bf->refusal = bf->folder.empty() ? "external buffer '" + uri + "' (only embedded data here)"
                                       : "buffer '" + path + "' outside the model's folder";
    }
    return false;
  }
  if (std::string why = UriProblem(uri); !why.empty()) {
    if (bf->refusal.empty()) bf->refusal = why;
    return false;
  }
  // Existence is decided by the read (which also refuses directories and FIFOs).
  return true;
}

// tinygltf asks for path expansion before it opens a file; returning the path as it is means that
// "~" and variables are not expanded.
std::string SamePath(const std::string& path, void*) { return path; }

// Repeats the path checks of BufferFileExists, so a read does not depend on that question having
// been asked first. `out` is filled only after the whole file has been read within the size limit.
bool ReadBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                    void* user) {
  auto* bf = static_cast<BufferFolder*>(user);
  std::string uri;
  if (!SplitPath(*bf, path, uri) || !UriProblem(uri).empty()) return false;
  std::string bytes, why;
  if (ReadRegularFile(path, bytes, kMaxModelFileBytes, &why) != FileRead::Ok) {
    if (bf->refusal.empty()) bf->refusal = ReadError(path, why);
    if (err) *err = why;
    return false;
  }
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// The callback table has a slot for writing; loading has no use for it, so it reports failure.
bool WriteNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
  return false;
}

// Returning true tells tinygltf that the image is fine, so a model with textures still loads,
// without their pixels.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*) {
  return true;
}

// --- Checked reads ------------------------------------------------------------------------------

// A validated accessor: `count` elements of `size` bytes, `stride` apart, from `data`.
struct View {
  // Points into a buffer of the tinygltf::Model, so a View must not outlive that model.
  const unsigned char* data = nullptr;
  size_t count = 0;
  size_t stride = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;
};

// Keeps the first message, which is the closest to the cause, and accepts a null `error`. It
// returns false so that a check can fail in a single return statement.
bool Fail(std::string* error, std::string message) {
  if (error && error->empty()) *error = std::move(message);
  return false;
}

// Fail for functions that return a shared_ptr: nullptr_t converts to a null one of whatever type.
std::nullptr_t Refuse(std::string* error, std::string message) {
  Fail(error, std::move(message));
  return nullptr;
}

// Checks accessor `index` for `what` against its view and buffer; the accepted component types
// and component counts are given by the caller.
bool CheckAccessor(const tinygltf::Model& m, int index, const char* what,
                   std::initializer_list<int> types, std::initializer_list<int> counts,
                   View& out, std::string* error) {
  // The checks go from accessor to view to buffer, each index being tested before it is used.
  // `out` is written only once they have all passed, and ReadFloat and ReadIndex rely on that.
  const std::string name = std::string(what) + " accessor " + std::to_string(index);
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
    return Fail(error, std::string(what) + " accessor index " + std::to_string(index) +
                           " is out of range");
  }
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  if (a.sparse.isSparse) return Fail(error, name + " is sparse (not supported)");
  if (std::find(types.begin(), types.end(), a.componentType) == types.end()) {
    return Fail(error, name + " has component type " + std::to_string(a.componentType));
  }
  const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  if (std::find(counts.begin(), counts.end(), comps) == counts.end()) {
    return Fail(error, name + " has the wrong element type");
  }
  if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
    return Fail(error, name + " has no valid buffer view");
  }
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) {
    return Fail(error, name + ": buffer view " + std::to_string(a.bufferView) +
                           " names no valid buffer");
  }
  const std::vector<unsigned char>& buf = m.buffers[static_cast<size_t>(bv.buffer)].data;
  // Written as a subtraction because byteOffset + byteLength could wrap round for huge values; the
  // first test keeps the subtraction from going below zero.
  if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset) {
    return Fail(error, name + ": buffer view " + std::to_string(a.bufferView) +
                           " runs past the end of its buffer");
  }
  const size_t compSize =
      static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)));
  const size_t elem = compSize * static_cast<size_t>(comps);
  // A stride of 0 means tightly packed elements, for example 3 floats * 4 bytes = 12.
  const size_t stride = bv.byteStride ? bv.byteStride : elem;
  // A stride below the element size would make elements overlap, and 252 is the largest that glTF
  // allows.
  if (stride < elem || stride > 252) return Fail(error, name + " has a bad byte stride");
  // The cap is three times the vertex limit because index accessors come through here too.
  // BuildPrimitive holds positions to the tighter limit.
  if (a.count > kMaxModelVertices * 3) return Fail(error, name + " has too many elements");
  if (a.count > 0) {
    // Every element must lie inside the view: offset + (count - 1) * stride + elem <= length.
    const size_t last = (a.count - 1) * stride;  // no overflow: count and stride are capped
    // For 3 elements of 12 bytes with stride 16, `last` is 32 and 32 + 12 = 44 bytes are enough;
    // the padding after the final element need not exist. Each test subtracts only what the tests
    // before it have shown to fit.
    if (a.byteOffset > bv.byteLength || last > bv.byteLength - a.byteOffset ||
        elem > bv.byteLength - a.byteOffset - last) {
      return Fail(error, name + " reads past the end of buffer view " +
                             std::to_string(a.bufferView));
    }
  }
  // The accessor's offset counts from the start of its view, and the view's from the start of the
  // buffer, so both are added.
  out.data = buf.data() + bv.byteOffset + a.byteOffset;
  out.count = a.count;
  out.stride = stride;
  out.componentType = a.componentType;
  out.components = comps;
  out.normalized = a.normalized;
  return true;
}

// Component `c` of element `i` as a float (normalised integers map to 0..1).
float ReadFloat(const View& v, size_t i, int c) {
  // There are no bounds checks here: `i` must be below v.count and `c` below v.components, as
  // CheckAccessor left them.
  const unsigned char* p = v.data + i * v.stride;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      // memcpy, because nothing checks that the bytes are aligned for a float.
      std::memcpy(&f, p + static_cast<size_t>(c) * 4, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[c] / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p + static_cast<size_t>(c) * 2, 2);
      return s / 65535.0f;
    }
    default: return 0.0f;
  }
}

// The index is widened to 32 bits whatever its stored size. The default case is the 4-byte one,
// since BuildPrimitive accepts just three index types.
uint32_t ReadIndex(const View& v, size_t i) {
  const unsigned char* p = v.data + i * v.stride;
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      return s;
    }
    default: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      return u;
    }
  }
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// --- Meshes and materials -------------------------------------------------------------------

bool BuildPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim,
                    const std::string& meshName, MeshData& d, std::string* error) {
  // Returns the accessor index for an attribute, or -1 when the primitive lacks it, which the code
  // below takes as "not given".
  auto attr = [&](const char* key) {
    auto it = prim.attributes.find(key);
    return it == prim.attributes.end() ? -1 : it->second;
  };
  constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
  View pos;
  // Tested apart from CheckAccessor so that a missing attribute is not reported as index -1 out of
  // range.
  if (attr("POSITION") < 0) return Fail(error, "mesh '" + meshName + "' has no POSITION");
  if (!CheckAccessor(m, attr("POSITION"), "POSITION", {kFloat}, {3}, pos, error)) return false;
  if (pos.count > kMaxModelVertices) return Fail(error, "mesh '" + meshName + "' is too large");
  const size_t n = pos.count;
  d.vertices.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Negating x changes the handedness: (1, 2, 3) becomes (-1, 2, 3). Normals below and
    // NodeTransform do the same.
    d.vertices[i] = {-ReadFloat(pos, i, 0), ReadFloat(pos, i, 1), ReadFloat(pos, i, 2)};
    // One NaN or infinity would spoil the mesh's bounds and the model's, so it is refused, while a
    // bad normal or colour is merely replaced.
    if (!Finite(d.vertices[i])) return Fail(error, "mesh '" + meshName + "' has a non-finite position");
  }
  // Without this attribute d.normals stays empty, and Mesh::SetData then derives normals from the
  // triangles, which by that time have the engine's winding.
  if (int idx = attr("NORMAL"); idx >= 0) {
    View nv;
    if (!CheckAccessor(m, idx, "NORMAL", {kFloat}, {3}, nv, error)) return false;
    if (nv.count != n) return Fail(error, "mesh '" + meshName + "': NORMAL count differs from POSITION");
    d.normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Vector3 v{-ReadFloat(nv, i, 0), ReadFloat(nv, i, 1), ReadFloat(nv, i, 2)};
      d.normals[i] = Finite(v) ? v : Vector3::up();
    }
  }
  // Missing uvs stay empty as well and are filled with defaults when the mesh takes the data.
  if (int idx = attr("TEXCOORD_0"); idx >= 0) {
    View uv;
    if (!CheckAccessor(m, idx, "TEXCOORD_0", {kFloat}, {2}, uv, error)) return false;
    if (uv.count != n) return Fail(error, "mesh '" + meshName + "': TEXCOORD_0 count differs from POSITION");
    d.uvs.resize(n);
    // glTF's v runs down the image; the engine's runs up.
    for (size_t i = 0; i < n; ++i) d.uvs[i] = {ReadFloat(uv, i, 0), 1.0f - ReadFloat(uv, i, 1)};
  }
  if (int idx = attr("COLOR_0"); idx >= 0) {
    View cv;
    if (!CheckAccessor(m, idx, "COLOR_0",
                       {kFloat, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                       {3, 4}, cv, error)) {
      return false;
    }
    if (cv.count != n) return Fail(error, "mesh '" + meshName + "': COLOR_0 count differs from POSITION");
    d.colors.resize(n);
    // glTF vertex colours are linear; the engine shades display (sRGB) colours.
    auto srgb = [](float x) {
      x = std::clamp(x, 0.0f, 1.0f);
      // The sRGB curve, straight near black and a power above it: linear 0.5 becomes about 0.735.
      return x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    };
    for (size_t i = 0; i < n; ++i) {
      // Alpha is not a light intensity, so it skips the curve; with three components it is 1.
      Color c(srgb(ReadFloat(cv, i, 0)), srgb(ReadFloat(cv, i, 1)), srgb(ReadFloat(cv, i, 2)),
              cv.components == 4 ? ReadFloat(cv, i, 3) : 1.0f);
      if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
        c = Color::white();
      }
      d.colors[i] = c;
    }
  }
  if (prim.indices >= 0) {
    View iv;
    if (!CheckAccessor(m, prim.indices, "index",
                       {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                       {1}, iv, error)) {
      return false;
    }
    // Only triangle lists reach this function, so the count must divide by 3. Stopping here
    // reports the problem, whereas the mesh would quietly drop the leftover indices.
    if (iv.count % 3 != 0) return Fail(error, "mesh '" + meshName + "': index count is not a multiple of 3");
    d.indices.resize(iv.count);
    for (size_t i = 0; i < iv.count; ++i) {
      const uint32_t k = ReadIndex(iv, i);
      // Mesh::SetData would silently drop such a triangle; refusing names the bad index and keeps
      // holes out of the model.
      if (k >= n) {
        return Fail(error, "mesh '" + meshName + "': index " + std::to_string(k) +
                               " is out of range (" + std::to_string(n) + " vertices)");
      }
      d.indices[i] = k;
    }
  } else {
    // Without indices, consecutive vertices form the triangles: 0 1 2, then 3 4 5. Writing them
    // out gives both kinds of primitive the same form for the turn below.
    if (n % 3 != 0) return Fail(error, "mesh '" + meshName + "': vertex count is not a multiple of 3");
    d.indices.resize(n);
    for (size_t i = 0; i < n; ++i) d.indices[i] = static_cast<uint32_t>(i);
  }
  // The mirror keeps what a viewer sees, so glTF's counter-clockwise front faces stay
  // counter-clockwise on screen; the engine's front faces are clockwise, so each triangle turns.
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) std::swap(d.indices[t + 1], d.indices[t + 2]);
  return true;
}

// The fallback applies to a list that is empty or too short, and to one with a non-finite number
// anywhere. Otherwise the values are clamped to 0..1, and a missing fourth one means opaque.
Color ColorFrom(const std::vector<double>& v, Color fallback) {
  if (v.size() < 3) return fallback;
  for (double x : v) {
    if (!std::isfinite(x)) return fallback;
  }
  auto f = [](double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); };
  return Color(f(v[0]), f(v[1]), f(v[2]), v.size() >= 4 ? f(v[3]) : 1.0f);
}

std::shared_ptr<Material> MaterialFrom(const tinygltf::Material& gm, const std::string& fallbackName) {
  auto mat = Material::Create(gm.name.empty() ? fallbackName : gm.name,
                              ColorFrom(gm.pbrMetallicRoughness.baseColorFactor, Color::white()));
  const Color e = ColorFrom(gm.emissiveFactor, Color::black());
  // Black, which is also the fallback, leaves the material without the emission keyword.
  if (e.r > 0.0f || e.g > 0.0f || e.b > 0.0f) {
    mat->emissionColor = Color(e.r, e.g, e.b, 1.0f);
    mat->EnableKeyword("_EMISSION");
  }
  return mat;
}

// --- Nodes ----------------------------------------------------------------------------------

bool AllFinite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// glTF node transform -> engine local TRS (mirrored in x).
bool NodeTransform(const tinygltf::Node& gn, ModelNode& node, std::string* error) {
  const std::string what = "node '" + gn.name + "'";
  if (!AllFinite(gn.matrix) || !AllFinite(gn.translation) || !AllFinite(gn.rotation) ||
      !AllFinite(gn.scale)) {
    return Fail(error, what + " has a non-finite transform");
  }
  // A matrix stands for the whole transform, so translation, rotation and scale are not looked at
  // once one is given. Without either form, `node` keeps its defaults.
  if (!gn.matrix.empty()) {
    if (gn.matrix.size() != 16) return Fail(error, what + " has a matrix without 16 numbers");
    // Column-major; S M S negates the entries of row 0 and column 0 except (0, 0).
    auto at = [&](int row, int col) {
      // Element (0, 3), the x translation, is entry 3 * 4 + 0 = 12. It lies in row 0 but not in
      // column 0, so it changes sign; (0, 0) lies in both and keeps it.
      float v = static_cast<float>(gn.matrix[static_cast<size_t>(col * 4 + row)]);
      return ((row == 0) != (col == 0)) ? -v : v;
    };
    Vector3 cx{at(0, 0), at(1, 0), at(2, 0)}, cy{at(0, 1), at(1, 1), at(2, 1)},
        cz{at(0, 2), at(1, 2), at(2, 2)};
    node.position = {at(0, 3), at(1, 3), at(2, 3)};
    // The length of each column is the scale along that axis. Position, rotation and scale cannot
    // hold shear, so a sheared matrix is not reproduced exactly.
    node.scale = {cx.magnitude(), cy.magnitude(), cz.magnitude()};
    // Lengths lose the sign, and a negative determinant means that the matrix mirrors. The flip
    // can go on x because the rotation below is built from the y and z columns alone.
    if (Vector3::Dot(Vector3::Cross(cx, cy), cz) < 0.0f) node.scale.x = -node.scale.x;
    // A column of zero length has no direction to divide out, so the rotation then keeps its
    // default.
    if (node.scale.y > 0.0f && node.scale.z > 0.0f) {
      node.rotation = Quaternion::LookRotation(cz / node.scale.z, cy / node.scale.y);
    }
    return true;
  }
  if (!gn.translation.empty()) {
    if (gn.translation.size() != 3) return Fail(error, what + " has a bad translation");
    node.position = {-static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                     static_cast<float>(gn.translation[2])};
  }
  if (!gn.rotation.empty()) {
    if (gn.rotation.size() != 4) return Fail(error, what + " has a bad rotation");
    // Mirroring in x keeps a turn about x and reverses turns about y and z, hence the two minus
    // signs. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
    Quaternion q(static_cast<float>(gn.rotation[0]), -static_cast<float>(gn.rotation[1]),
                 -static_cast<float>(gn.rotation[2]), static_cast<float>(gn.rotation[3]));
    const float len2 = Quaternion::Dot(q, q);
    // A quaternion of nearly zero length has no direction to normalise, so it counts as no
    // rotation.
    node.rotation = len2 > 1e-12f ? q.normalized() : Quaternion::identity();
  }
  if (!gn.scale.empty()) {
    if (gn.scale.size() != 3) return Fail(error, what + " has a bad scale");
    // Scale keeps its signs: mirroring in x before and after a scale along the axes cancels out.
    node.scale = {static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]),
                  static_cast<float>(gn.scale[2])};
  }
  return true;
}

// Carries the eight corners through `m` and boxes the results, so under rotation the box may be
// larger than the mesh needs. It starts from the centre, which lies inside, so the origin is not
// drawn in.
Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
  Bounds out{m.MultiplyPoint3x4(b.center), Vector3::zero()};
  for (int i = 0; i < 8; ++i) {
    // The bits of `i` pick the signs: i = 5 is binary 101 and gives +x, -y, +z.
    Vector3 corner = b.center + Vector3{(i & 1) ? b.extents.x : -b.extents.x,
                                        (i & 2) ? b.extents.y : -b.extents.y,
                                        (i & 4) ? b.extents.z : -b.extents.z};
    out.Encapsulate(m.MultiplyPoint3x4(corner));
  }
  return out;
}

// Meshes and materials come first, because nodes refer to them through meshMap; the bounds come
// last, because they need the nodes' matrices. A failure on the way returns null and drops the
// half-built asset.
std::shared_ptr<ModelAsset> Convert(const tinygltf::Model& m, std::string name, std::string* error) {
  auto asset = std::make_shared<ModelAsset>();
  asset->name = std::move(name);
  if (m.nodes.size() > kMaxModelNodes) return Refuse(error, "too many nodes");

  // Materials by glTF index, made when first used.
  std::vector<std::shared_ptr<Material>> materials(m.materials.size());
  std::shared_ptr<Material> plain;
  // glTF mesh index -> our mesh indices.
  std::vector<std::vector<int>> meshMap(m.meshes.size());
  for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
    const tinygltf::Mesh& gm = m.meshes[mi];
    const std::string meshName = gm.name.empty() ? "mesh " + std::to_string(mi) : gm.name;
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
      const tinygltf::Primitive& prim = gm.primitives[pi];
      // A mode of -1 means that none was given, which glTF defines as triangles. Points, lines,
      // strips and fans are skipped, so a glTF mesh may end up with no entry in meshMap.
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      MeshData d;
      if (!BuildPrimitive(m, prim, meshName, d, error)) return nullptr;
      std::shared_ptr<Material> mat;
      if (prim.material >= 0 && static_cast<size_t>(prim.material) < m.materials.size()) {
        // A reference into the table, so primitives that name the same glTF material share one
        // Material.
        auto& slot = materials[static_cast<size_t>(prim.material)];
        if (!slot) {
          slot = MaterialFrom(m.materials[static_cast<size_t>(prim.material)],
                              "material " + std::to_string(prim.material));
        }
        mat = slot;
      } else if (prim.material >= 0) {
        return Refuse(error, "mesh '" + meshName + "' names material " +
                               std::to_string(prim.material) + ", which does not exist");
      } else {
        // Primitives without a material share this one, made when the first of them turns up.
        if (!plain) plain = Material::Create(asset->name + " material");
        mat = plain;
      }
      std::string primName = gm.primitives.size() > 1 ? meshName + " " + std::to_string(pi) : meshName;
      // The index is taken before the push. The pushes to `meshes` and `materials` must stay
      // paired, since InstantiateModel uses one index for both.
      meshMap[mi].push_back(static_cast<int>(asset->meshes.size()));
      asset->meshes.push_back(Mesh::FromData(std::move(d), std::move(primName)));
      asset->materials.push_back(std::move(mat));
    }
  }
  if (asset->meshes.empty()) return Refuse(error, "it has no triangles");

  // Nodes of the scene (the default one, else the first, else every node nobody parents), walked
  // parents first. A node reached twice (shared or cyclic) makes the file invalid.
  std::vector<int> roots;
  // -1 stands for a file without scenes, whose roots are the nodes that nobody parents.
  int scene = m.defaultScene >= 0 ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
  if (scene >= static_cast<int>(m.scenes.size())) return Refuse(error, "the default scene does not exist");
  // Filling this also checks the child indices of every node, including nodes outside the chosen
  // scene.
  std::vector<bool> isChild(m.nodes.size(), false);
  for (const tinygltf::Node& gn : m.nodes) {
    for (int c : gn.children) {
      if (c < 0 || static_cast<size_t>(c) >= m.nodes.size()) {
        return Refuse(error, "node '" + gn.name + "' has child " + std::to_string(c) +
                               ", which does not exist");
      }
      isChild[static_cast<size_t>(c)] = true;
    }
  }
  if (scene >= 0) {
    roots = m.scenes[static_cast<size_t>(scene)].nodes;
  } else {
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
  }
  std::vector<int> ours(m.nodes.size(), -1);  // glTF node -> index in asset->nodes
  std::vector<std::pair<int, int>> queue;      // (glTF node, our parent)
  for (int r : roots) queue.emplace_back(r, -1);
  std::vector<Matrix4x4> world;  // each of our nodes' matrix in model space
  // The queue grows while it is walked, so the loop goes by index; an iterator would be invalid
  // once emplace_back moves the storage. The entry is copied out for the same reason.
  for (size_t q = 0; q < queue.size(); ++q) {
    const auto [gi, parent] = queue[q];
    if (gi < 0 || static_cast<size_t>(gi) >= m.nodes.size()) {
      return Refuse(error, "the scene names node " + std::to_string(gi) + ", which does not exist");
    }
    // This also ends the walk on a cycle, since a node gets past this point once at most.
    if (ours[static_cast<size_t>(gi)] >= 0) {
      return Refuse(error, "node " + std::to_string(gi) + " is reached twice (shared or cyclic)");
    }
    const tinygltf::Node& gn = m.nodes[static_cast<size_t>(gi)];
    ModelNode node;
    node.name = gn.name.empty() ? "node " + std::to_string(gi) : gn.name;
    node.parent = parent;
    if (!NodeTransform(gn, node, error)) return nullptr;
    if (gn.mesh >= 0) {
      if (static_cast<size_t>(gn.mesh) >= m.meshes.size()) {
        return Refuse(error, "node '" + node.name + "' names mesh " + std::to_string(gn.mesh) +
                               ", which does not exist");
      }
      node.meshes = meshMap[static_cast<size_t>(gn.mesh)];
    }
    const int index = static_cast<int>(asset->nodes.size());
    ours[static_cast<size_t>(gi)] = index;
    const Matrix4x4 local = Matrix4x4::TRS(node.position, node.rotation, node.scale);
    // The parent's matrix is there already because parents are handled first. `world` and
    // asset->nodes grow in step, so one index serves both.
    world.push_back(parent >= 0 ? world[static_cast<size_t>(parent)] * local : local);
    asset->nodes.push_back(std::move(node));
    for (int c : gn.children) queue.emplace_back(c, index);
  }
  bool drawn = false;
  for (const ModelNode& n : asset->nodes) drawn = drawn || !n.meshes.empty();
  // Meshes may exist in the file without a node of the chosen scene using them; such a model would
  // show nothing.
  if (!drawn) return Refuse(error, "no node of its scene draws a mesh");
  // The model's bounds: every drawn mesh's box carried into model space.
  bool first = true;
  for (size_t i = 0; i < asset->nodes.size(); ++i) {
    for (int mesh : asset->nodes[i].meshes) {
      Bounds b = TransformBounds(asset->meshes[static_cast<size_t>(mesh)]->bounds(), world[i]);
      // The first box is taken as it is. Encapsulating it into default bounds could pull the
      // origin into a model that lies far from it.
      if (first) {
        asset->bounds = b;
        first = false;
      } else {
        asset->bounds.Encapsulate(b);
      }
    }
  }
  return asset;
}

// Trailing line ends go first, then whatever follows the first line: "bad JSON\nmore\n" becomes
// "bad JSON".
std::string FirstLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  if (size_t nl = s.find('\n'); nl != std::string::npos) s = s.substr(0, nl);
  return s;
}

// "models/oak.v2.glb" gives "oak.v2". A name whose only dot comes first, such as ".glb", is kept
// whole so that the result is not empty.
std::string StemOf(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot != std::string::npos && dot > 0 ? base.substr(0, dot) : base;
}

}  // namespace

// An empty `folder` admits embedded data alone, since SplitPath then matches no path.
std::shared_ptr<ModelAsset> ParseModel(std::string_view bytes, const std::string& folder,
                                       std::string name, std::string* error) {
  std::string err, warn;
  if (bytes.empty()) return Refuse(error, "the file is empty");
  if (bytes.size() > kMaxModelFileBytes) return Refuse(error, "the file is too large");
  BufferFolder bf{folder, {}};
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&IgnoreImage, nullptr);
  // The callbacks get the address of `bf`, so it has to live until loading is done; as a local
  // declared before the loader, it does.
  loader.SetFsCallbacks({&BufferFileExists, &SamePath, &ReadBufferFile, &WriteNothing, &bf});
  loader.SetStoreOriginalJSONForExtrasAndExtensions(false);
  tinygltf::Model m;
  bool ok = false;
  try {
    // Binary glTF starts with these four characters; other input is parsed as JSON text.
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "glTF") {
      ok = loader.LoadBinaryFromMemory(&m, &err, &warn,
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), folder);
    } else {
      ok = loader.LoadASCIIFromString(&m, &err, &warn, bytes.data(),
                                      static_cast<unsigned int>(bytes.size()), folder);
    }
  } catch (const std::exception& e) {
    // An exception from the parser is turned into an ordinary refusal, so callers need to handle
    // nothing but null.
    ok = false;
    err = e.what();
  }
  if (!ok) {
    // The callbacks' own reason comes first: tinygltf sees just a failed callback and cannot say
    // why the buffer was refused.
    if (!bf.refusal.empty()) return Refuse(error, bf.refusal);
    return Refuse(error, "not a valid glTF file (" + FirstLine(err.empty() ? "no reason given" : err) + ")");
  }
  // Converting allocates according to the file's counts, so it can throw too, for example when
  // memory runs out.
  try {
    return Convert(m, std::move(name), error);
  } catch (const std::exception& e) {
    return Refuse(error, std::string("cannot convert it (") + e.what() + ")");
  }
}

std::shared_ptr<ModelAsset> ReadModelFile(const std::string& file, std::string* error) {
  std::string bytes, why;
  if (ReadRegularFile(file, bytes, kMaxModelFileBytes, &why) != FileRead::Ok) {
    return Refuse(error, ReadError(file, why));
  }
  const size_t slash = file.rfind('/');
  // A bare file name lies in the current folder. That has to be written ".", because "" would
  // refuse its external buffers.
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
  return ParseModel(bytes, folder, StemOf(file), error);
}

// Each call returns a new asset under the requested name; the mesh and the material are shared by
// all of them.
std::shared_ptr<const ModelAsset> StandInModel(std::string name) {
  // One mesh and material for every stand-in: a unit box lifted to stand on y = 0.
  static const std::shared_ptr<Mesh> mesh = [] {
    // A copy of the cube's data, so the cached primitive stays centred. Adding 0.5 moves y from
    // -0.5..0.5 to 0..1.
    MeshData d = Mesh::Primitive(PrimitiveType::Cube)->data();
    for (Vector3& v : d.vertices) v.y += 0.5f;
    return Mesh::FromData(std::move(d), "StandIn");
  }();
  static const std::shared_ptr<Material> material = [] {
    auto m = Material::Create("StandIn", Color(1.0f, 0.0f, 1.0f));
    return m;
  }();
  auto asset = std::make_shared<ModelAsset>();
  asset->name = std::move(name);
  asset->meshes = {mesh};
  asset->materials = {material};
  asset->nodes.push_back(ModelNode{.name = asset->name, .meshes = {0}});
  asset->bounds = mesh->bounds();
  // Lets a caller tell this box from a model that was really loaded.
  asset->standIn = true;
  return asset;
}

std::shared_ptr<const ModelAsset> LoadModel(std::string_view path) {
  if (std::shared_ptr<ModelAsset> m = Resources::Load<ModelAsset>(path)) return m;
  const size_t slash = path.rfind('/');
  return StandInModel(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

// Builds a root object with one child object per node below it, in the asset's own hierarchy, and
// returns the root. Meshes and materials are shared with the asset rather than copied.
GameObject* InstantiateModel(const ModelAsset& model, Transform* parent, std::string name) {
  GameObject* root = GameObject::Create(name.empty() ? model.name : std::move(name), parent);
  std::vector<GameObject*> made(model.nodes.size(), nullptr);
  auto attach = [&](GameObject* go, int mesh) {
    assert(mesh >= 0 && static_cast<size_t>(mesh) < model.meshes.size());
    go->AddComponent<MeshFilter>()->mesh = model.meshes[static_cast<size_t>(mesh)];
    // Set as shared, so a later material() call on one instance copies the material and leaves the
    // asset and its other instances unchanged.
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(model.materials[static_cast<size_t>(mesh)]);
  };
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    // The parent's object is looked up in `made`, which is still null for nodes not reached yet.
    assert(n.parent < static_cast<int>(i) && "ModelAsset nodes list parents first");
    Transform* up = n.parent >= 0 ? made[static_cast<size_t>(n.parent)]->transform() : root->transform();
    GameObject* go = GameObject::Create(n.name, up);
    Transform* t = go->transform();
    t->SetLocalPosition(n.position);
    t->SetLocalRotation(n.rotation);
    t->SetLocalScale(n.scale);
    made[i] = go;
    // A MeshFilter holds one mesh, so a single mesh sits on the node's own object, while several
    // get a child each, named "wheel 0", "wheel 1" for a node "wheel". A node without meshes stays
    // an empty object that still carries its transform.
    if (n.meshes.size() == 1) {
      attach(go, n.meshes.front());
    } else {
      for (size_t k = 0; k < n.meshes.size(); ++k) {
        attach(GameObject::Create(n.name + " " + std::to_string(k), t), n.meshes[k]);
      }
    }
  }
  return root;
}

}  // namespace eng
