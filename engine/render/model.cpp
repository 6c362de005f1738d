// The render model: materials, meshes and their primitives, mesh renderers.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/render/render.h"
#include "engine/resources/resources.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Material.

namespace {

// Both spellings lead to the single `color` field, so a colour set as _Color reads back as
// _BaseColor, and neither name enters `colors_`.
bool IsColorName(std::string_view p) { return p == "_Color" || p == "_BaseColor"; }
bool IsMainTex(std::string_view p) { return p == "_MainTex" || p == "_BaseMap"; }

}  // namespace

std::shared_ptr<Material> Material::Create(std::string materialName, Color c) {
  return std::make_shared<Material>(std::move(materialName), c);
}

// The copy takes over the source's colours, floats and keywords, and later changes to them do not
// reach back. The suffix stacks: copying "Wood (Instance)" gives "Wood (Instance) (Instance)".
std::shared_ptr<Material> Material::Instantiate(const Material& source) {
  auto copy = std::make_shared<Material>(source);
  copy->name = source.name + " (Instance)";
  return copy;
}

// The check keeps the list free of duplicates, so enabling twice and disabling once leaves the
// keyword off.
void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::SetColor(std::string_view property, Color c) {
  if (IsColorName(property)) {
    color = c;
  } else if (property == "_EmissionColor") {
    emissionColor = c;
  } else {
    // Other names go into the map, where a later value replaces the earlier one.
    colors_.insert_or_assign(std::string(property), c);
  }
}

// An unset property reads as black, just like one set to black; HasProperty tells the two apart.
Color Material::GetColor(std::string_view property) const {
  if (IsColorName(property)) return color;
  if (property == "_EmissionColor") return emissionColor;
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::black() : it->second;
}

// The built-in names count as present even when nobody has set them, because fields back them.
// Other names exist once SetColor or SetFloat has stored them.
bool Material::HasProperty(std::string_view property) const {
  return IsColorName(property) || property == "_EmissionColor" || IsMainTex(property) ||
         colors_.find(property) != colors_.end() || floats_.find(property) != floats_.end();
}

void Material::SetFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

// An offset is stored for the main texture alone. For another name the call does nothing, and
// GetTextureOffset answers zero for it; the scale pair below works the same way, with one as its
// neutral answer.
void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
  if (IsMainTex(property)) mainTextureOffset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
  return IsMainTex(property) ? mainTextureOffset : Vector2::zero();
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
  if (IsMainTex(property)) mainTextureScale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
  return IsMainTex(property) ? mainTextureScale : Vector2::one();
}

// One instance, made on the first call and shared by its users, so changing it shows everywhere it
// is in use. MeshRenderer::material() hands out a copy of it for that reason.
std::shared_ptr<Material> DefaultMaterial() {
  static const std::shared_ptr<Material> m = Material::Create("Default-Material");
  return m;
}

// ---------------------------------------------------------------------------------------------
// Mesh.

namespace {

// Ids start at 1 and are not reused when a mesh dies, so 0 does not name a mesh.
uint64_t NextMeshId() {
  static uint64_t next = 1;
  return next++;
}

// Builds a mesh whose triangles are clockwise seen from the front. AddTri orients each triangle
// by the outward normal it is given, so the generators need not track winding.
struct Builder {
  MeshData d;

  // The three arrays grow together, so the returned index is good for position, normal and uv
  // alike. The normal may have any length above zero.
  uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
    d.vertices.push_back(p);
    d.normals.push_back(n.normalized());
    d.uvs.push_back(uv);
    return static_cast<uint32_t>(d.vertices.size() - 1);
  }
  // The sign of the dot product decides the order. For the cube's -z face, b-a = (1, 0, 0) and c-a
  // = (1, -1, 0) have the cross product (0, 0, -1); its dot with the outward normal is 1, so the
  // order stays. `outward` need not be unit length, only on the correct side.
  void Tri(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    const Vector3 pa = d.vertices[a], pb = d.vertices[b], pc = d.vertices[c];
    // With clockwise-from-the-front winding in a left-handed frame, Cross(b-a, c-a) is the front.
    if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), outward) < 0.0f) std::swap(b, c);
    d.indices.insert(d.indices.end(), {a, b, c});
  }
  // A flat rectangle: centre, half extents along `right` and `up`, facing `normal`.
  void Face(Vector3 center, Vector3 right, Vector3 up, Vector3 normal) {
    // Each face gets four vertices of its own, even where faces meet, so its normal stays flat and
    // its texture spans the full 0..1 square.
    uint32_t tl = Vertex(center - right + up, normal, {0, 1});
    uint32_t tr = Vertex(center + right + up, normal, {1, 1});
    uint32_t br = Vertex(center + right - up, normal, {1, 0});
    uint32_t bl = Vertex(center - right - up, normal, {0, 0});
    Tri(tl, tr, br, normal);
    Tri(tl, br, bl, normal);
  }
  // A grid of (rings+1) x (segments+1) vertices from pos(i, j); normals from normal(i, j).
  template <class Pos, class Nrm>
  void Grid(int rings, int segments, Pos pos, Nrm normal) {
    // Earlier calls may have added vertices already, so the grid's indices count from here.
    const uint32_t base = static_cast<uint32_t>(d.vertices.size());
    for (int i = 0; i <= rings; ++i) {
      // The last column repeats the first one's position with u = 1. Without it the final strip
      // would run its texture backwards from nearly 1 to 0.
      for (int j = 0; j <= segments; ++j) {
        Vertex(pos(i, j), normal(i, j),
               {static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings});
      }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i) {
      for (int j = 0; j < segments; ++j) {
        uint32_t a = base + static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
        // `a` and `b` are neighbours in row i, `c` and `e` lie below them in row i + 1; both
        // triangles share the diagonal a-e.
        uint32_t b = a + 1, c = a + row, e = a + row + 1;
        // The mean of two opposite corners' normals is enough for Tri, which looks at the side and
        // not the exact direction.
        Vector3 out = (normal(i, j) + normal(i + 1, j + 1)).normalized();
        // Skip triangles that collapse at the poles.
        if ((d.vertices[a] - d.vertices[b]).sqrMagnitude() > 1e-12f) Tri(a, b, e, out);
        if ((d.vertices[c] - d.vertices[e]).sqrMagnitude() > 1e-12f) Tri(a, e, c, out);
      }
    }
  }
  // The rim has its own vertices with the disc's normal, so a cylinder's edge stays sharp where
  // the cap meets the side. As in Grid, the last rim vertex repeats the first position, and each
  // triangle can use j and j + 1 without wrapping.
  void Disc(float y, float radius, int segments, Vector3 normal) {
    const uint32_t center = Vertex({0, y, 0}, normal, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(d.vertices.size());
    for (int j = 0; j <= segments; ++j) {
      float a = 2.0f * Mathf::PI * static_cast<float>(j) / segments;
      Vertex({radius * std::cos(a), y, radius * std::sin(a)}, normal,
             {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int j = 0; j < segments; ++j) {
      Tri(center, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>(j) + 1, normal);
    }
  }
};

constexpr int kSegments = 16;  // llvmpipe shades vertices on the game thread: keep them few
constexpr int kRings = 12;

// For each face, `right` is the right-hand side as seen from outside, so no texture appears
// mirrored. The result has 24 vertices and 12 triangles.
MeshData MakeCube() {
  Builder b;
  const float h = 0.5f;
  b.Face({0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  b.Face({0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
  b.Face({h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
  b.Face({-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
  b.Face({0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
  b.Face({0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
  return b.d;
}

// Latitude from +90 (i = 0) to -90 (i = rings) degrees, longitude all round.
Vector3 SphereDir(int i, int j, int rings) {
  // With 12 rings, i = 3 gives 180 * (0.5 - 0.25) = 45 degrees and i = 6 the equator.
  float lat = Mathf::PI * (0.5f - static_cast<float>(i) / rings);
  float lon = 2.0f * Mathf::PI * static_cast<float>(j) / kSegments;
  return {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
}

// Radius 0.5, with 13 x 17 = 221 vertices. The two pole rows lose one triangle per segment, which
// leaves 2 x 12 x 16 - 32 = 352 triangles.
MeshData MakeSphere() {
  Builder b;
  b.Grid(
      kRings, kSegments, [](int i, int j) { return SphereDir(i, j, kRings) * 0.5f; },
      [](int i, int j) { return SphereDir(i, j, kRings); });
  return b.d;
}

// Two hemispheres 1 apart joined by a cylinder: the ring just above the equator is the top
// hemisphere's, the one below the bottom's.
MeshData MakeCapsule() {
  Builder b;
  const int rings = kRings + 1;  // the equator appears twice
  auto dir = [](int i, int j) {
    // Rows 0..6 map to themselves and rows 7..13 to 6..12, so rows 6 and 7 are both the equator.
    // The strip between them becomes the straight wall once the halves are shifted by +0.5 and
    // -0.5, giving a total height of 2.
    int k = i <= kRings / 2 ? i : i - 1;
    return SphereDir(k, j, kRings);
  };
  b.Grid(
      rings, kSegments,
      [&](int i, int j) {
        Vector3 p = dir(i, j) * 0.5f;
        p.y += i <= kRings / 2 ? 0.5f : -0.5f;
        return p;
      },
      dir);
  return b.d;
}

// Radius 0.5 and height 2, like the capsule. The side's normals are horizontal and the caps'
// vertical, so the two parts share no vertices: 34 for the side and 18 for each cap.
MeshData MakeCylinder() {
  Builder b;
  auto side = [](int j) {
    float a = 2.0f * Mathf::PI * static_cast<float>(j) / kSegments;
    return Vector3(std::cos(a), 0.0f, std::sin(a));
  };
  b.Grid(
      1, kSegments,
      [&](int i, int j) {
        Vector3 p = side(j) * 0.5f;
        p.y = i == 0 ? 1.0f : -1.0f;
        return p;
      },
      [&](int, int j) { return side(j); });
  b.Disc(1.0f, 0.5f, kSegments, {0, 1, 0});
  b.Disc(-1.0f, 0.5f, kSegments, {0, -1, 0});
  return b.d;
}

MeshData MakePlane() {
  Builder b;
  // Half extents of 5 make a 10 x 10 square, visible from above.
  b.Face({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0});
  return b.d;
}

MeshData MakeQuad() {
  Builder b;
  b.Face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  return b.d;
}

// After this the index count is a multiple of 3, each index is below the vertex count, and uvs and
// normals match the vertices in number. The indices must be cleaned first, because the normal pass
// uses them unchecked to address vertices.
void FixUp(MeshData& d) {
  const size_t n = d.vertices.size();
  // Drop a trailing partial triangle and triangles that point past the vertices.
  d.indices.resize(d.indices.size() / 3 * 3);
  for (size_t t = 0; t < d.indices.size();) {
    if (d.indices[t] >= n || d.indices[t + 1] >= n || d.indices[t + 2] >= n) {
      // `t` stays put after an erase, since the next triangle has moved into this place.
      d.indices.erase(d.indices.begin() + static_cast<std::ptrdiff_t>(t),
                      d.indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    } else {
      t += 3;
    }
  }
  if (d.uvs.size() != n) d.uvs.resize(n);
  // Normals of the wrong count are thrown away and rebuilt from the triangles rather than padded,
  // as there is no telling which vertex they belonged to.
  if (d.normals.size() != n) {
    d.normals.assign(n, Vector3::zero());
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
      const Vector3 a = d.vertices[d.indices[t]], b = d.vertices[d.indices[t + 1]],
                    c = d.vertices[d.indices[t + 2]];
      // The cross product is left unnormalised: its length is twice the triangle's area, so large
      // triangles weigh more in a shared vertex's normal.
      const Vector3 face = Vector3::Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) d.normals[d.indices[t + static_cast<size_t>(k)]] += face;
    }
    // A vertex used by no triangle, or just by collapsed ones, still has a zero sum and gets `up`
    // instead of a division by zero.
    for (Vector3& v : d.normals) v = v.sqrMagnitude() > 0.0f ? v.normalized() : Vector3::up();
  }
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

// Replaces the whole data set and recomputes the bounds. `version_` rises on each call, even for
// empty data, while `id_` stays the same, so the pair identifies one state of one mesh.
void Mesh::SetData(MeshData data) {
  FixUp(data);
  data_ = std::move(data);
  ++version_;
  // front() below needs at least one vertex.
  if (data_.vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = data_.vertices.front(), hi = lo;
  for (const Vector3& v : data_.vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

std::shared_ptr<Mesh> Mesh::FromData(MeshData data, std::string meshName) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(meshName);
  mesh->SetData(std::move(data));
  return mesh;
}

// Each primitive is built on first request and then shared, so SetData on the returned mesh would
// change it for all its users. A type outside the table is logged and answered with the cube.
std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  static std::array<std::shared_ptr<Mesh>, 6> cache;
  const int i = static_cast<int>(type);
  if (i < 0 || i >= static_cast<int>(cache.size())) {
    Log::Error("Mesh::Primitive: unknown primitive type " + std::to_string(i) + "; using a cube");
    return Primitive(PrimitiveType::Cube);
  }
  std::shared_ptr<Mesh>& slot = cache[static_cast<size_t>(i)];
  if (!slot) {
    switch (type) {
      case PrimitiveType::Sphere: slot = FromData(MakeSphere(), "Sphere"); break;
      case PrimitiveType::Capsule: slot = FromData(MakeCapsule(), "Capsule"); break;
      case PrimitiveType::Cylinder: slot = FromData(MakeCylinder(), "Cylinder"); break;
      case PrimitiveType::Cube: slot = FromData(MakeCube(), "Cube"); break;
      case PrimitiveType::Plane: slot = FromData(MakePlane(), "Plane"); break;
      case PrimitiveType::Quad: slot = FromData(MakeQuad(), "Quad"); break;
    }
  }
  return slot;
}

// ---------------------------------------------------------------------------------------------
// MeshRenderer.

namespace {

// One list for each component type, holding plain pointers that own nothing. A component must
// therefore leave the list before its memory goes.
template <class T>
std::vector<T*>& Registry() {
  static std::vector<T*> list;
  return list;
}

// `listed` makes a repeated call harmless and saves searching the list. New entries go to the end,
// so the list keeps the order of enabling.
template <class T>
void List(T* self, bool& listed) {
  if (listed) return;
  std::vector<T*>& list = Registry<T>();
  if (list.capacity() == 0) list.reserve(256);  // room for a scene's, so enabling rarely grows it
  list.push_back(self);
  listed = true;
}

// The search is linear and the rest keep their order. Enabled() and allCameras() return this very
// list, so enabling or disabling a component while looping over it shifts elements or moves the
// storage.
template <class T>
void Unlist(T* self, bool& listed) {
  if (!listed) return;
  std::erase(Registry<T>(), self);
  listed = false;
}

}  // namespace

// The first call swaps the shared material for a private copy, so edits through the result stay
// with this renderer; later calls return the same copy. A renderer without a material gets a copy
// of the default one.
std::shared_ptr<Material> MeshRenderer::material() {
  if (!instanced_) {
    material_ = Material::Instantiate(material_ ? *material_ : *DefaultMaterial());
    instanced_ = true;
  }
  return material_;
}

// The material given counts as this renderer's own, so material() returns it uncopied. A null
// clears the flag, and the next material() call starts from the default.
void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  instanced_ = material_ != nullptr;
}

// Clearing the flag makes the next material() call copy `m` instead of exposing it to edits.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  instanced_ = false;
}

void MeshRenderer::OnEnable() { List(this, listed_); }
void MeshRenderer::OnDisable() { Unlist(this, listed_); }
// Covers a renderer destroyed while still enabled, which would otherwise leave a dangling pointer
// in the list. After OnDisable it does nothing.
MeshRenderer::~MeshRenderer() { Unlist(this, listed_); }
const std::vector<MeshRenderer*>& MeshRenderer::Enabled() { return Registry<MeshRenderer>(); }

GameObject* CreatePrimitive(PrimitiveType type, std::string name, Transform* parent) {
  std::shared_ptr<Mesh> mesh = Mesh::Primitive(type);
  // This has to come before `mesh` is moved into the filter below.
  if (name.empty()) name = mesh->name;
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(DefaultMaterial());
  return go;
}

// ---------------------------------------------------------------------------------------------
// Registries of the other components (cameras, lights, texts) share the helpers above.

void Camera::OnEnable() { List(this, listed_); }
void Camera::OnDisable() { Unlist(this, listed_); }
Camera::~Camera() { Unlist(this, listed_); }
// The helpers are instantiated per type, so this list holds cameras alone, apart from renderers,
// lights and texts.
const std::vector<Camera*>& Camera::allCameras() { return Registry<Camera>(); }

void Light::OnEnable() { List(this, listed_); }
void Light::OnDisable() { Unlist(this, listed_); }
Light::~Light() { Unlist(this, listed_); }
const std::vector<Light*>& Light::Enabled() { return Registry<Light>(); }

void TextMesh::OnEnable() { List(this, listed_); }
void TextMesh::OnDisable() { Unlist(this, listed_); }
TextMesh::~TextMesh() { Unlist(this, listed_); }
const std::vector<TextMesh*>& TextMesh::Enabled() { return Registry<TextMesh>(); }

}  // namespace eng
