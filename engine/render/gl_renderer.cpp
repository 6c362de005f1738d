// GLRenderer: the forward renderer. Per frame: clear, opaque meshes (instanced by mesh, detail
// level and texture; groups and their instances near to far, so the depth test rejects hidden
// pixels before they are shaded), the sky where nothing opaque was drawn (depth still at the
// clear value), transparent meshes (back to front),
// particles (one instanced draw per system), 3D texts (one draw), then the UI draw list (one draw
// per run of items sharing a texture).
//
// Detail levels: a mesh of kLodMinTriangles or more gets coarser index lists at upload, its
// vertices snapped to a grid over its bounds (kLodGrids cells along the longest side) and merged
// per cell and colour, kept when it keeps the surface area within kLodMinArea. An instance whose
// grid cell would cover at most kLodCellPixels on screen
// draws the coarsest such list, so far props cost a fraction of their triangles for the same
// silhouette.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>

#include "engine/anim/anim.h"
#include "engine/render/gl_api.h"
#include "engine/render/pose.h"
#include "engine/render/render.h"
#include "engine/render/text_atlas.h"
#include "engine/resources/resources.h"

namespace eng {

using render_detail::GlyphAtlas;
using render_detail::HAlign;
using render_detail::LayoutRequest;
using render_detail::TextBlock;

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders (GLSL shared by desktop 3.3 core and GLES 3.0; the version line is added on build).

constexpr const char* kFogGlsl = R"(
uniform int uFogMode;      // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 uFogParams;   // density, start, end
uniform vec3 uFogColor;
vec3 ApplyFog(vec3 c, float d) {
  if (uFogMode == 0) return c;
  float f = 1.0;
  if (uFogMode == 1) {
    float span = uFogParams.z - uFogParams.y;
    f = abs(span) > 1e-6 ? (uFogParams.z - d) / span : (d < uFogParams.z ? 1.0 : 0.0);
  } else if (uFogMode == 2) {
    f = exp(-d * uFogParams.x);
  } else {
    float x = d * uFogParams.x;
    f = exp(-x * x);
  }
  return mix(uFogColor, c, clamp(f, 0.0, 1.0));
}
)";

// Locations 3 to 9 are the seven vec4 of one instance (28 floats) and must match the order Draw3D
// writes into MeshInstance::data; 0, 1, 2 and 10 are the vertex attributes set up in MeshFor. The
// model matrix arrives as four columns. Dividing an axis by its squared length turns a scale of 2
// into 0.5 for normals, which keeps them perpendicular under uneven scale; the fragment stage
// normalises the result.
constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvST;
layout(location = 10) in vec4 aColor;  // per vertex; white when the mesh has no colours
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec3 vWorld;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // The inverse transpose of a rotation-and-scale matrix: each axis divided by its squared length.
  mat3 nm = mat3(m);
  nm[0] /= max(dot(nm[0], nm[0]), 1e-12);
  nm[1] /= max(dot(nm[1], nm[1]), 1e-12);
  nm[2] /= max(dot(nm[2], nm[2]), 1e-12);
  vNormal = nm * aNormal;
  vUv = aUv * iUvST.xy + iUvST.zw;
  vColor = iColor * aColor;
  vEmission = iEmission.rgb;
  gl_Position = uViewProj * w;
}
)";

// Needs kFogGlsl in front of it, which declares ApplyFog and its uniforms. uLightDir is the way
// the light travels, hence the minus sign. With a wrap of 0.3 a surface edge-on to the light (dot
// 0) still gets 0.3 / 1.3 = 0.23 of it, and the term reaches zero at dot -0.3. V is flipped
// because sprite rows are uploaded from the top.
constexpr const char* kMeshFs = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec3 vWorld;
uniform sampler2D uTex;
uniform int uTextured;  // 0 when the texture is the plain white one: skip sampling it
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
out vec4 oColor;
// Hemisphere ambient: the ambient colour a little brighter and cooler from the sky, darker and
// warmer from the ground bounce. Wrapped diffuse keeps the shadow side from going black. A soft
// rim lifts silhouettes that do not face up (so the ground gets none).
const vec3 kSkyAmbient = vec3(1.1, 1.1, 1.15);
const vec3 kGroundAmbient = vec3(0.7, 0.62, 0.5);
const float kWrap = 0.3;
const float kRim = 0.35;
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColor;
  if (uTextured != 0) base *= texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
  vec3 ambient = uAmbient * mix(kGroundAmbient, kSkyAmbient, n.y * 0.5 + 0.5);
  float diffuse = max((dot(n, -uLightDir) + kWrap) / (1.0 + kWrap), 0.0);
  vec3 toEye = normalize(uCamPos - vWorld);
  float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * (1.0 - clamp(n.y, 0.0, 1.0));
  vec3 c = base.rgb * (ambient + uLightColor * diffuse) + vEmission;
  c += mix(base.rgb, vec3(1.0), 0.5) * uLightColor * (kRim * rim);
  oColor = vec4(ApplyFog(c, length(vWorld - uCamPos)), base.a);
}
)";

// The view ray is linear across the screen for a perspective camera, so it is computed per
// vertex of the full-screen triangle and only normalised per pixel.
constexpr const char* kSkyVs = R"(
uniform vec3 uRight;    // camera right * tan(half fov) * aspect
uniform vec3 uUp;       // camera up * tan(half fov)
uniform vec3 uForward;
out vec2 vNdc;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  vRay = uForward + uRight * p.x + uUp * p.y;
  gl_Position = vec4(p, 1.0, 1.0);  // depth 1: only where the clear value is left
}
)";

// With a perspective camera the gradient follows the ray's height: the horizon is an even mix, and
// a ray 30 degrees up (y 0.5) already has the full top colour. Otherwise it simply runs from the
// bottom to the top of the screen.
constexpr const char* kSkyFs = R"(
in vec2 vNdc;
in vec3 vRay;
uniform int uUseView;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 oColor;
void main() {
  float t = uUseView == 1 ? clamp(0.5 + normalize(vRay).y, 0.0, 1.0) : vNdc.y * 0.5 + 0.5;
  oColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

// Builds a quad facing the camera by moving along the camera's right and up axes. The corners are
// at plus and minus 0.5, so iPosSize.w is the full width of the particle in world units.
constexpr const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
out vec2 vCorner;
out vec4 vColor;
out float vDist;
void main() {
  vec3 w = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vCorner = aCorner;
  vColor = iColor;
  vDist = length(w - uCamPos);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Cuts a soft disc out of the quad: r is 1 at the middle of an edge and about 1.41 in a corner.
// Alpha is full up to r 0.55 and gone at 1, so the corners vanish without a texture.
constexpr const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDist;
out vec4 oColor;
void main() {
  float r = length(vCorner) * 2.0;
  float a = 1.0 - smoothstep(0.55, 1.0, r);
  oColor = vec4(ApplyFog(vColor.rgb, vDist), vColor.a * a);
}
)";

// Serves two passes: screen UI with z 0 and an orthographic matrix, and 3D texts whose vertices
// are already in world space with the camera's view-projection.
constexpr const char* kUiVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 1.0);
}
)";

// Plain shapes bind the white texture, which leaves the vertex colour as it is, so untextured
// items need no program of their own.
constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

// ---------------------------------------------------------------------------------------------
// CPU-side data.

constexpr int kInstanceFloats = 28;  // model matrix (16), colour, emission, uv scale/offset
// 112 bytes: matrix at float 0, colour at 16, emission at 20, uv scale and offset at 24.
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);
constexpr int kTextMeshPixels = 64;  // raster size of 3D texts
// Video frame textures kept: one looping ad clip (about 30 frames at 270x480, half a MB each)
// stays uploaded; more clips replace the least recently drawn frames.
constexpr size_t kVideoTexturesKept = 32;
// Mesh triangles a software rasteriser may have queued before the renderer waits for it (see
// DrawInstances). On llvmpipe a runner frame (about 450k triangles): 64k made the frame twice as
// slow for 35 MB less peak memory; 256k costs about a fifth of the frame for 18 MB less.
constexpr int64_t kTrianglesPerDrain = 262144;
// Counted in rendered frames: about ten seconds at 60 frames per second.
constexpr int64_t kSweepEvery = 600;
// Smaller meshes keep the full index list alone, since clustering them would save little.
constexpr int kLodMinTriangles = 512;
// kDetailLevels counts the full mesh as a level too, so one less is built by clustering. Raising
// it needs another entry in kLodGrids, as a missing one would be 0.
constexpr int kLodLevels = GLRenderer::kDetailLevels - 1;
// Ordered from finer to coarser. MeshFor compares each level with the last one it kept, and Draw3D
// searches from the end, so both rely on this order.
constexpr int kLodGrids[kLodLevels] = {16, 8};
// Times the grid size this gives the switch points: the 16 grid is used up to 48 pixels along the
// longest side, the 8 grid up to 24.
constexpr float kLodCellPixels = 3.0f;
// MeshFor mirrors it for growth, so a level passes with 0.85 to 1.15 of the original area.
constexpr float kLodMinArea = 0.85f;  // a coarser level keeps this share of the surface or more

// One visible renderer for this frame, built in Draw3D and consumed by DrawInstances. The mesh
// pointer is borrowed from the scene and is good for the frame alone, since the lists are refilled
// on the next one. Mesh, lod, texture and mirrored together decide which instances can share a
// draw.
struct MeshInstance {
  const Mesh* mesh = nullptr;
  GLuint texture = 0;
  bool mirrored = false;
  int lod = 0;
  float nearest = 0.0f;  // distance from the camera to the bounding sphere  // 0 the full mesh, k the (k-1)th coarser index list
  // Camera to sphere centre; orders the transparent list, where nearest would tie at 0 for spheres
  // around the camera.
  float distance = 0.0f;
  // Copied unchanged into the instance buffer, so its order is part of the contract with kMeshVs.
  float data[kInstanceFloats];
};

// Uploaded as raw memory: the attribute pointers set in Init use its size and the offsets of u and
// r, so a change here needs one there.
struct UiVertex {
  float x, y, z, u, v, r, g, b, a;
};

// A run of uiVerts drawn with one texture; first and count are in vertices.
struct UiBatch {
  GLuint texture = 0;
  GLint first = 0;
  GLsizei count = 0;
};

// Floats per mesh vertex in the GPU buffer: position 3, normal 3, uv 2, colour 4.
constexpr int kMeshVertexFloats = 12;

// The GPU copy of a mesh. The weak reference lets the scene free the mesh, after which Sweep
// deletes the GL objects. The version is the one last uploaded, and a mismatch makes MeshFor
// upload again into the same objects.
struct GpuMesh {
  std::weak_ptr<const Mesh> ref;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
  // Coarser index lists after the full one in the same index buffer (count 0: none).
  struct Lod {
    uintptr_t offset = 0;  // bytes into the index buffer
    GLsizei count = 0;
  };
  // Slot k belongs to kLodGrids[k]. A rejected level leaves its slot empty instead of moving later
  // ones up, so the index keeps its meaning.
  Lod lods[kLodLevels];
  // Stays 0 for meshes too small to get levels or with bad indices; Draw3D takes that as a sign to
  // skip the level choice.
  float longestSide = 0.0f;  // of the mesh bounds
};

// The triangles of `d` with every vertex replaced by the first vertex of its grid cell and
// colour (a grid of `grid` cells along the longest side of `b`); triangles whose corners share a
// cell drop out.
void ClusterIndices(const MeshData& d, const Bounds& b, int grid, std::vector<uint32_t>& out) {
  out.clear();
  const Vector3 size = b.extents * 2.0f;
  // The floor keeps the division below finite when all vertices sit on one point.
  const float side = std::max({size.x, size.y, size.z, 1e-6f});
  // Cells per unit of length: with a longest side of 4 and a grid of 16 this is 4, so a vertex 1.3
  // from the low corner lands at 5.2, in cell 5.
  const float k = static_cast<float>(grid) / side;
  const Vector3 lo = b.center - b.extents;
  const bool colored = d.colors.size() == d.vertices.size();
  std::unordered_map<uint64_t, uint32_t> cells;
  std::vector<uint32_t> remap(d.vertices.size());
  for (size_t i = 0; i < d.vertices.size(); ++i) {
    const Vector3 p = (d.vertices[i] - lo) * k;
    // A vertex on the far face gives exactly `grid`, a cell of its own past the last full one; the
    // clamp also absorbs rounding just outside the bounds. Values up to 16 fit the 8 bits each
    // axis has in the key.
    auto cell = [&](float v) { return static_cast<uint64_t>(std::clamp(static_cast<int>(v), 0, grid)); };
    uint64_t key = cell(p.x) | cell(p.y) << 8 | cell(p.z) << 16;
    if (colored) {
      const Color c = d.colors[i];
      auto q = [](float v) { return static_cast<uint64_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
      // The cell takes the low 24 bits and the colour the 32 above. Vertices of different colours
      // therefore stay apart, and colour borders survive the merge.
      key |= (q(c.r) | q(c.g) << 8 | q(c.b) << 16 | q(c.a) << 24) << 24;
    }
    // emplace keeps the entry already there, so a cell is represented by its first vertex. No
    // vertex is created, which is why the coarse lists can share the full mesh's vertex buffer.
    remap[i] = cells.emplace(key, static_cast<uint32_t>(i)).first->second;
  }
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const uint32_t a = remap[d.indices[t]], bb = remap[d.indices[t + 1]], c = remap[d.indices[t + 2]];
    // Two corners in one cell leave a line or a point with nothing to fill.
    if (a == bb || bb == c || a == c) continue;
    out.insert(out.end(), {a, bb, c});
  }
}

// The summed area of the triangles of `indices` over the vertices of `d`.
float SurfaceArea(const MeshData& d, const std::vector<uint32_t>& indices) {
  float area = 0.0f;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vector3 a = d.vertices[indices[t]];
    // The cross product's length is twice the triangle's area; the sum is halved once at the end.
    area += Vector3::Cross(d.vertices[indices[t + 1]] - a, d.vertices[indices[t + 2]] - a).magnitude();
  }
  return 0.5f * area;
}

// The map key is a bare address, so the weak reference is what proves the texture still belongs to
// the sprite found there.
struct GpuTexture {
  std::weak_ptr<const Sprite> ref;
  GLuint tex = 0;
};

// A point p is on the inner side when Dot(n, p) + d is zero or more.
struct Plane {
  Vector3 n;
  float d = 0.0f;
};

// Frustum planes of a view-projection matrix, normals pointing inwards and normalised.
std::array<Plane, 6> FrustumPlanes(const Matrix4x4& m) {
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Rewritten as w +
  // x >= 0 and w - x >= 0, each plane is the fourth matrix row plus or minus one of the others.
  auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<Plane, 6> out;
  const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const auto& r = *rows[axis];
      Vector3 n(r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]);
      float d = r3[3] + sign * r[3];
      const float len = n.magnitude();
      // Normalising makes d and the test result distances in world units, which SphereVisible
      // needs to compare with a radius. A plane with no direction is left as it is.
      if (len > 1e-12f) {
        n = n / len;
        d /= len;
      }
      out[static_cast<size_t>(k++)] = {n, d};
    }
  }
  return out;
}

// Rejects a sphere when it lies wholly behind a single plane. One near a corner of the frustum can
// pass without being visible, which costs a draw but does not lose an object.
bool SphereVisible(const std::array<Plane, 6>& planes, Vector3 c, float radius) {
  for (const Plane& p : planes) {
    if (Vector3::Dot(p.n, c) + p.d < -radius) return false;
  }
  return true;
}

// Length of the longest axis column. For a matrix of rotation and scale, a local radius times this
// covers the mesh under uneven scale: scales of 1, 3 and 2 give 3.
float MaxAxisScale(const Matrix4x4& m) {
  float best = 0.0f;
  for (int c = 0; c < 3; ++c) {
    const float len = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
    best = std::max(best, len);
  }
  return best;
}

// Determinant of the rotation and scale part. It is negative when the matrix mirrors, for example
// with one axis scaled by -1, and that reverses the winding of the triangles.
float Det3(const Matrix4x4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

void PutColor(float* dst, Color c) {
  dst[0] = c.r;
  dst[1] = c.g;
  dst[2] = c.b;
  dst[3] = c.a;
}

// A point of the unit square of a rect (u right, v up) on screen, from the item's corners.
struct QuadMap {
  // origin is corner 0, dv runs to corner 1 and du to corner 3. Corner 2 is not read: the quad is
  // taken as a parallelogram, so rotation works but perspective would not. The lengths of du and
  // dv serve as the item's width and height.
  Vector2 origin, du, dv;
  explicit QuadMap(const std::array<Vector2, 4>& c)
      : origin(c[0]), du(c[3] - c[0]), dv(c[1] - c[0]) {}
  Vector2 At(float u, float v) const { return origin + du * u + dv * v; }
};

// The point where a ray from `c` at angle `a` leaves the unit square.
Vector2 SquareExit(Vector2 c, float a) {
  // Takes the nearest of the sides the ray heads for. An axis with almost no movement is ignored:
  // from (0, 0) at 90 degrees the cosine is a tiny rounding error, so only the top side counts and
  // the result is (0, 1).
  const float dx = std::cos(a), dy = std::sin(a);
  float t = 1e9f;
  if (dx > 1e-7f) t = std::min(t, (1.0f - c.x) / dx);
  if (dx < -1e-7f) t = std::min(t, -c.x / dx);
  if (dy > 1e-7f) t = std::min(t, (1.0f - c.y) / dy);
  if (dy < -1e-7f) t = std::min(t, -c.y / dy);
  if (t > 1e8f) t = 0.0f;
  return {Mathf::Clamp01(c.x + dx * t), Mathf::Clamp01(c.y + dy * t)};
}

// The fill polygon of a filled image as triangles in the unit square (u right, v up).
void FillTriangles(const Image& image, std::vector<Vector2>& tris) {
  // Fills `tris` with three points per triangle; a fill amount of zero or less leaves it empty,
  // and the image then draws nothing.
  tris.clear();
  const float f = image.fillAmount();
  if (f <= 0.0f) return;
  auto rect = [&](float u0, float v0, float u1, float v1) {
    const Vector2 corners[6] = {{u0, v0}, {u0, v1}, {u1, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
    // One at a time: GCC 12 at -O3 reports a false overflow for an initializer-list insert here.
    for (const Vector2& p : corners) tris.push_back(p);
  };
  // Means a side or a corner depending on the method, so the same number is read differently
  // below. Radial origins are clamped to 0..3 before they index a table.
  const int origin = image.fillOrigin;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Filling from the right with f 0.25 covers u from 0.75 to 1, from the left 0 to 0.25.
      if (origin == Image::OriginRight) rect(1.0f - f, 0.0f, 1.0f, 1.0f);
      else rect(0.0f, 0.0f, f, 1.0f);
      return;
    case Image::FillMethod::Vertical:
      if (origin == Image::OriginTop) rect(0.0f, 1.0f - f, 1.0f, 1.0f);
      else rect(0.0f, 0.0f, 1.0f, f);
      return;
    default: break;
  }
  // Radial fills: a fan from the centre, clipped to the square. Angles are counter-clockwise
  // from +u. A counter-clockwise fill sweeps the other way: from the same origin for the full
  // circle, from the other end of the same range for the half and quarter fills.
  const float pi = Mathf::PI;
  Vector2 c(0.5f, 0.5f);
  float start = 0.0f, range = 2.0f * pi;
  if (image.fillMethod == Image::FillMethod::Radial360) {
    static constexpr float kStarts[] = {-0.5f, 0.0f, 0.5f, 1.0f};  // bottom, right, top, left
    start = kStarts[std::clamp(origin, 0, 3)] * pi;
  } else if (image.fillMethod == Image::FillMethod::Radial180) {
    // The centre is the middle of the origin's side. From the bottom, a clockwise fill starts at
    // 180 degrees and passes over the top to 0; a counter-clockwise one starts at 0 and runs back
    // to 180.
    static constexpr Vector2 kCenters[] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    static constexpr float kStarts[] = {1.0f, 0.5f, 0.0f, -0.5f};  // clockwise starts
    const int o = std::clamp(origin, 0, 3);
    c = kCenters[o];
    start = kStarts[o] * pi;
    range = pi;
    if (!image.fillClockwise) start -= pi;
  } else {  // Radial90
    // The centre is a corner. From the bottom left a clockwise fill goes from 90 degrees to 0, a
    // counter-clockwise one from 0 to 90.
    static constexpr Vector2 kCenters[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float kStarts[] = {0.5f, 0.0f, -0.5f, 1.0f};  // clockwise starts
    const int o = std::clamp(origin, 0, 3);
    c = kCenters[o];
    start = kStarts[o] * pi;
    range = 0.5f * pi;
    if (!image.fillClockwise) start -= 0.5f * pi;
  }
  const float sign = image.fillClockwise ? -1.0f : 1.0f;
  // Always positive; the direction lives in `sign`, so the steps below can be sorted as plain
  // distances from the start.
  const float sweep = f * range;
  std::vector<float> steps = {0.0f, sweep};
  // Square corners inside the sweep become fan points too, because a straight edge between two
  // exit points would cut them off. Clockwise from the top with f 0.5 the sweep is 180 degrees:
  // (1, 1) lies at 45 and (1, 0) at 135, the others beyond it, so the steps 0, 45, 135, 180 give
  // three triangles that cover the right half.
  for (Vector2 k : {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}) {
    // In a quarter fill one corner is the centre itself and has no angle.
    if ((k - c).sqrMagnitude() < 1e-8f) continue;
    // Angle from the start to the corner, measured in the direction of the fill and wrapped to
    // 0..360 degrees, so it can be compared with the sweep.
    float s = sign * (std::atan2(k.y - c.y, k.x - c.x) - start);
    s = std::fmod(s, 2.0f * pi);
    if (s < 0.0f) s += 2.0f * pi;
    // Corners at either end are left out, as they would add triangles without area.
    if (s > 1e-5f && s < sweep - 1e-5f) steps.push_back(s);
  }
  std::sort(steps.begin(), steps.end());
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    const Vector2 a = SquareExit(c, start + sign * steps[i]);
    const Vector2 b = SquareExit(c, start + sign * steps[i + 1]);
    tris.insert(tris.end(), {c, a, b});
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct GLRenderer::Impl {
  explicit Impl(Window& w) : window(w) {}

  // Borrowed: the window has to outlive the renderer, whose teardown still makes GL calls.
  Window& window;
  gl::Api gl;
  // Set once from Init's result. While it is false, rendering and reading back do nothing.
  bool ok = false;
  bool gles = false;
  // Replaced by the driver's limit in Init; larger sprites and video frames are not uploaded.
  GLint maxTexture = 2048;
  RenderStats stats;
  // Time::frameCount of the last drawn frame; -1 so that frame 0 is not taken as done.
  int64_t lastFrame = -1;
  // Counts calls of Frame. It also serves as the clock for evicting video textures and for the
  // periodic sweep.
  int64_t framesRendered = 0;
  bool softwareRaster = false;  // the context renders on the CPU (Mesa llvmpipe / softpipe)
  int64_t trianglesQueued = 0;  // mesh triangles submitted since the last drain

  GLuint meshProg = 0, skyProg = 0, particleProg = 0, uiProg = 0;
  // Uniform locations looked up once after linking. Init fills these structs by position, so the
  // order of the fields matters.
  struct {
    GLint viewProj, tex, textured, lightDir, lightColor, ambient, camPos, fogMode, fogParams, fogColor;
  } mu{};
  struct {
    GLint right, up, forward, useView, top, bottom;
  } su{};
  struct {
    GLint viewProj, right, up, camPos, fogMode, fogParams, fogColor;
  } pu{};
  struct {
    GLint proj, tex;
  } uu{};

  // A bound sampler overrides the wrap mode stored in the texture, so one sprite texture can tile
  // on a mesh and be clamped in the UI.
  GLuint samplerRepeat = 0, samplerClamp = 0;
  // Stands in for a missing or unusable sprite. DrawInstances also compares against it to switch
  // sampling off.
  GLuint whiteTex = 0;
  GLuint instanceVbo = 0;
  // Allocated size of the instance buffer, not the part in use. It only grows; particleBytes and
  // uiBytes work the same way.
  size_t instanceBytes = 0;
  // Has no attributes: core profile GL refuses to draw without a vertex array bound, even when the
  // shader needs only gl_VertexID.
  GLuint emptyVao = 0;
  GLuint particleVao = 0, particleCornerVbo = 0, particleInstVbo = 0;
  size_t particleBytes = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiBytes = 0;

  // Keyed by mesh id. References into the map survive rehashing, so what MeshFor returns stays
  // good while other meshes are added, until a sweep erases that entry.
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<const Sprite*, GpuTexture> textures;
  // Names a frame by its source and frame number, so a looping clip finds its earlier uploads
  // again.
  struct VideoKey {
    uintptr_t source = 0;
    int64_t frame = 0;
    bool operator<(const VideoKey& o) const {
      return source != o.source ? source < o.source : frame < o.frame;
    }
  };
  std::map<VideoKey, std::pair<GLuint, int64_t>> videoTextures;  // texture, last frame used
  // Created at the end of Init, so it is null whenever Init failed.
  std::unique_ptr<GlyphAtlas> atlas;
  // Names already reported, so a bad sprite is not logged on every frame.
  std::vector<std::string> warnedSprites;

  // Scratch, kept to avoid allocating every frame.
  std::vector<MeshInstance> opaque, transparent, sorted;
  // A half-open range [first, end) of the sorted instance list.
  struct Group {
    float nearest = 0.0f;
    size_t first = 0, end = 0;
  };
  std::vector<Group> groups;
  std::vector<float> instanceData;
  std::vector<UiVertex> uiVerts;
  std::vector<UiBatch> uiBatches;
  std::vector<DrawItem> drawItems;
  std::vector<Vector2> fillTris;
  std::vector<float> particleData;
  TextBlock block;
  TextBlock outlineBlock;
  // Poses of this frame by animator, so one animator above several renderers is evaluated once.
  // Cleared at the start of Draw3D, as both pose and address may be stale by then.
  std::unordered_map<const Animator*, AnimPose> poses;

  bool Init();
  void Shutdown();
  void Frame();
  void DrawSky(const Camera* cam, bool depthTest);
  void Draw3D(const Camera& cam, bool sky);
  void DrawInstances(std::vector<MeshInstance>& list, bool sortByKey);
  void DrawParticles(const Camera& cam);
  void DrawTextMeshes(const Camera& cam);
  void DrawUi();
  bool BuildUi();
  void AddUiItem(const DrawItem& item);
  void FlushUi(const Matrix4x4& proj, bool depthTest);
  void PushQuadTris(GLuint texture, const std::vector<Vector2>& unitTris, const QuadMap& map,
                    float u0, float v0, float u1, float v1, Rect uv, Color color);
  void PushTri(GLuint texture, const UiVertex& a, const UiVertex& b, const UiVertex& c);
  void PushSliced(GLuint texture, const Image& image, const Sprite& sprite, const QuadMap& map,
                  float pixelScale, Color color);
  void SetFogUniforms(GLint mode, GLint params, GLint color);
  const GpuMesh* MeshFor(const Mesh& mesh, const std::shared_ptr<Mesh>& owner);
  GLuint TextureFor(const std::shared_ptr<const Sprite>& sprite);
  GLuint VideoTextureFor(const Graphic& graphic);
  GLuint Upload(const Sprite& sprite, bool repeat);
  void Sweep();
  // Draw calls go through here so that the count in the stats stays right.
  void Draw(std::function<void()> call) {
    call();
    ++stats.drawCalls;
  }
};

// Builds what outlives a frame: pointers, programs, samplers, fixed buffers and the glyph atlas,
// in that order, since the later steps call through the pointers. On false the objects already
// made stay in the fields, and Shutdown releases them.
bool GLRenderer::Impl::Init() {
  std::string missing;
  if (!gl.Load(&missing)) {
    Log::Error("render: the GL context lacks " + missing + "; nothing is drawn");
    return false;
  }
  gles = window.isGles();
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // GL may return null for this string; the renderer then counts as hardware and is not throttled.
  if (const auto* name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))) {
    const std::string renderer = name;
    softwareRaster = renderer.find("llvmpipe") != std::string::npos ||
                     renderer.find("softpipe") != std::string::npos ||
                     renderer.find("Software") != std::string::npos;
  }
  const std::string fog = kFogGlsl;
  // The fog functions go before the body, after the version header BuildProgram adds. The joined
  // string lives until the end of the statement, long enough for the call.
  meshProg = gl::BuildProgram(gl, gles, "mesh", kMeshVs, (fog + kMeshFs).c_str());
  skyProg = gl::BuildProgram(gl, gles, "sky", kSkyVs, kSkyFs);
  particleProg = gl::BuildProgram(gl, gles, "particle", kParticleVs, (fog + kParticleFs).c_str());
  uiProg = gl::BuildProgram(gl, gles, "ui", kUiVs, kUiFs);
  // A single failed program disables the renderer; BuildProgram has already logged which one.
  if (!meshProg || !skyProg || !particleProg || !uiProg) return false;

  auto loc = [&](GLuint p, const char* n) { return gl.GetUniformLocation(p, n); };
  // Both sides are plain GLint, so a wrong order would compile and set the wrong uniforms. A
  // uniform the driver dropped gives -1, which GL ignores when it is set.
  mu = {loc(meshProg, "uViewProj"), loc(meshProg, "uTex"),      loc(meshProg, "uTextured"),
        loc(meshProg, "uLightDir"),
        loc(meshProg, "uLightColor"), loc(meshProg, "uAmbient"), loc(meshProg, "uCamPos"),
        loc(meshProg, "uFogMode"),  loc(meshProg, "uFogParams"), loc(meshProg, "uFogColor")};
  su = {loc(skyProg, "uRight"), loc(skyProg, "uUp"),  loc(skyProg, "uForward"),
        loc(skyProg, "uUseView"), loc(skyProg, "uTop"), loc(skyProg, "uBottom")};
  pu = {loc(particleProg, "uViewProj"), loc(particleProg, "uRight"),    loc(particleProg, "uUp"),
        loc(particleProg, "uCamPos"),   loc(particleProg, "uFogMode"), loc(particleProg, "uFogParams"),
        loc(particleProg, "uFogColor")};
  uu = {loc(uiProg, "uProj"), loc(uiProg, "uTex")};

  gl.GenSamplers(1, &samplerRepeat);
  gl.GenSamplers(1, &samplerClamp);
  for (GLuint s : {samplerRepeat, samplerClamp}) {
    const GLint wrap = s == samplerRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    gl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  }

  // Goes through Upload like any sprite, so it also counts as one texture upload.
  Sprite white;
  white.width = white.height = 1;
  white.pixels = {255, 255, 255, 255};
  whiteTex = Upload(white, false);

  gl.GenBuffers(1, &instanceVbo);
  gl.GenVertexArrays(1, &emptyVao);

  // Particles: a unit quad as two triangles, plus per-particle position/size and colour.
  gl.GenVertexArrays(1, &particleVao);
  gl.BindVertexArray(particleVao);
  // Two triangles spelled out, six corners around the origin, so the particle draw needs no index
  // buffer.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  gl.GenBuffers(1, &particleCornerVbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gl.GenBuffers(1, &particleInstVbo);
  // Bound before the pointers below are set: glVertexAttribPointer records the buffer bound at
  // that moment. Attribute 0 therefore keeps reading the corners and 1 and 2 read the particles.
  gl.BindBuffer(GL_ARRAY_BUFFER, particleInstVbo);
  for (GLuint a = 1; a <= 2; ++a) {
    gl.EnableVertexAttribArray(a);
    // A divisor of 1 moves on once per particle; the stride of 32 bytes holds position and size at
    // 0 and the colour at 16.
    gl.VertexAttribDivisor(a, 1);
    gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                           reinterpret_cast<const void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
  }

  gl.GenVertexArrays(1, &uiVao);
  gl.BindVertexArray(uiVao);
  gl.GenBuffers(1, &uiVbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                         reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                         reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  // Leaves no vertex array bound, so later attribute or index buffer setup cannot alter this one
  // by accident.
  gl.BindVertexArray(0);

  atlas = std::make_unique<GlyphAtlas>(gl);
  if (const GLenum err = gl.GetError(); err != GL_NO_ERROR) {
    Log::Warn("render: GL error " + std::to_string(err) + " while setting up; drawing anyway");
  }
  return true;
}

// Frees the GL objects, so the context must still be current. It also runs after a failed or
// skipped Init.
void GLRenderer::Impl::Shutdown() {
  // Still null when the window was not open and nothing was loaded; there is nothing to delete
  // then.
  if (!gl.DeleteBuffers) return;
  // The atlas was built on `gl`, so it goes while those pointers and the context are usable.
  atlas.reset();
  for (auto& [id, m] : meshes) {
    gl.DeleteVertexArrays(1, &m.vao);
    gl.DeleteBuffers(1, &m.vbo);
    gl.DeleteBuffers(1, &m.ibo);
  }
  meshes.clear();
  for (auto& [key, t] : textures) gl.DeleteTextures(1, &t.tex);
  textures.clear();
  for (auto& [key, t] : videoTextures) gl.DeleteTextures(1, &t.first);
  videoTextures.clear();
  GLuint buffers[] = {instanceVbo, particleCornerVbo, particleInstVbo, uiVbo};
  // GL ignores zero names, so objects that a failed Init did not reach do no harm here.
  gl.DeleteBuffers(4, buffers);
  GLuint vaos[] = {emptyVao, particleVao, uiVao};
  gl.DeleteVertexArrays(3, vaos);
  if (whiteTex) gl.DeleteTextures(1, &whiteTex);
  if (samplerRepeat) gl.DeleteSamplers(1, &samplerRepeat);
  if (samplerClamp) gl.DeleteSamplers(1, &samplerClamp);
  for (GLuint p : {meshProg, skyProg, particleProg, uiProg}) {
    if (p) gl.DeleteProgram(p);
  }
}

// Uploads without checking: the callers make sure the size is within the limit and the pixels
// suffice. The new texture belongs to the caller, and it stays bound on the active unit.
GLuint GLRenderer::Impl::Upload(const Sprite& s, bool repeat) {
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  // Filtering is set before the image: with a non-mipmapped minification filter (and
  // MAX_LEVEL 0) the driver stores level 0 only instead of guessing a whole mip chain.
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                s.pixels.data());
  // Back to GL's default, so other uploads on this context find the alignment they expect.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Not reset by Frame, so this is a running total, unlike the draw counts.
  ++stats.textureUploads;
  return tex;
}

// Finds or makes the texture of a sprite. A null or unusable sprite gives the white texture, so
// callers always have something to bind and the item shows in its plain colour. Sprites are taken
// as unchanging: a known one is not uploaded again.
GLuint GLRenderer::Impl::TextureFor(const std::shared_ptr<const Sprite>& sprite) {
  if (!sprite) return whiteTex;
  auto it = textures.find(sprite.get());
  if (it != textures.end()) {
    if (it->second.ref.lock() == sprite) return it->second.tex;
    gl.DeleteTextures(1, &it->second.tex);  // a new sprite at a freed address
    textures.erase(it);
  }
  // Negative sizes count as 0 and the product is made in size_t, so a large width and height
  // cannot overflow an int.
  const size_t need = static_cast<size_t>(std::max(0, sprite->width)) *
                      static_cast<size_t>(std::max(0, sprite->height)) * 4;
  if (sprite->width <= 0 || sprite->height <= 0 || sprite->pixels.size() < need ||
      sprite->width > maxTexture || sprite->height > maxTexture) {
    if (std::find(warnedSprites.begin(), warnedSprites.end(), sprite->name) == warnedSprites.end()) {
      warnedSprites.push_back(sprite->name);
      Log::Warn("render: sprite '" + sprite->name + "' (" + std::to_string(sprite->width) + "x" +
                std::to_string(sprite->height) + ") has no usable pixels or is too large; drawn plain");
    }
    return whiteTex;
  }
  GpuTexture entry;
  entry.ref = sprite;
  // Repeat is the texture's own mode; the passes here bind a sampler that decides instead.
  entry.tex = Upload(*sprite, true);
  textures.emplace(sprite.get(), entry);
  return entry.tex;
}

// Returns the texture of the current video frame of the graphic's object, or 0 when it has no
// player or no usable frame. AddUiItem reads 0 as a cue to fall back to the sprite.
GLuint GLRenderer::Impl::VideoTextureFor(const Graphic& graphic) {
  const GameObject* go = graphic.gameObject();
  VideoPlayer* player = go->GetComponent<VideoPlayer>();
  // A player on the same object wins; otherwise a VideoSurface may point to one elsewhere.
  if (!player) {
    if (const auto* surface = go->GetComponent<VideoSurface>()) player = surface->player.get();
  }
  if (!player) return 0;
  std::shared_ptr<const Sprite> frame = player->currentFrame();
  if (!frame || frame->width <= 0 || frame->height <= 0 || frame->width > maxTexture ||
      frame->height > maxTexture ||
      frame->pixels.size() < static_cast<size_t>(frame->width) * frame->height * 4) {
    return 0;
  }
  VideoKey key;
  // Graphics that play the same clip share uploads even with separate players; without a clip the
  // hash of the url takes the place of the address.
  key.source = player->clip ? reinterpret_cast<uintptr_t>(player->clip.get())
                            : static_cast<uintptr_t>(std::hash<std::string>{}(player->url));
  key.frame = player->frame();
  auto it = videoTextures.find(key);
  if (it != videoTextures.end()) {
    // Marks the frame as used now, so the eviction below picks others first.
    it->second.second = framesRendered;
    return it->second.first;
  }
  // Room is made before the insert, so the map never holds more than kVideoTexturesKept. The
  // linear search is short at 32 entries.
  if (videoTextures.size() >= kVideoTexturesKept) {
    auto oldest = videoTextures.begin();
    for (auto i = videoTextures.begin(); i != videoTextures.end(); ++i) {
      if (i->second.second < oldest->second.second) oldest = i;
    }
    gl.DeleteTextures(1, &oldest->second.first);
    videoTextures.erase(oldest);
  }
  GLuint tex = Upload(*frame, false);
  videoTextures.emplace(key, std::make_pair(tex, framesRendered));
  return tex;
}

// Returns the up-to-date GPU copy of a mesh, uploading when it is new or its version has changed.
// Normals and uvs are read for each vertex, so both arrays must be at least as long as the
// vertices. It leaves no vertex array bound.
const GpuMesh* GLRenderer::Impl::MeshFor(const Mesh& mesh, const std::shared_ptr<Mesh>& owner) {
  // Creates an empty entry for an unknown mesh; a vao of 0 marks it as not yet built.
  GpuMesh& g = meshes[mesh.id()];
  if (g.vao && g.version == mesh.version()) return &g;
  if (!g.vao) {
    gl.GenVertexArrays(1, &g.vao);
    gl.GenBuffers(1, &g.vbo);
    gl.GenBuffers(1, &g.ibo);
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Per vertex: position, normal, uv, colour.
    constexpr GLsizei kStride = kMeshVertexFloats * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    // Locations 3 to 9 belong to the instance data, so the vertex colour sits at 10.
    gl.EnableVertexAttribArray(10);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(6 * sizeof(float)));
    gl.VertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, kStride,
                           reinterpret_cast<const void*>(8 * sizeof(float)));
    // The instance attributes are enabled here, but their pointers are set in DrawInstances, where
    // the start of each group is known.
    for (GLuint a = 3; a <= 9; ++a) {
      gl.EnableVertexAttribArray(a);
      gl.VertexAttribDivisor(a, 1);
    }
    // The index buffer binding is part of the vertex array's state, so drawing needs to bind the
    // vertex array alone.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  } else {
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  }
  const MeshData& d = mesh.data();
  std::vector<float> interleaved(d.vertices.size() * kMeshVertexFloats);
  // Colours count when there is one per vertex; otherwise white is written, which leaves the
  // material colour unchanged.
  const bool colored = d.colors.size() == d.vertices.size();
  for (size_t i = 0; i < d.vertices.size(); ++i) {
    float* v = &interleaved[i * kMeshVertexFloats];
    v[0] = d.vertices[i].x;
    v[1] = d.vertices[i].y;
    v[2] = d.vertices[i].z;
    v[3] = d.normals[i].x;
    v[4] = d.normals[i].y;
    v[5] = d.normals[i].z;
    v[6] = d.uvs[i].x;
    v[7] = d.uvs[i].y;
    const Color c = colored ? d.colors[i] : Color::white();
    v[8] = c.r;
    v[9] = c.g;
    v[10] = c.b;
    v[11] = c.a;
  }
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                interleaved.data(), GL_STATIC_DRAW);
  std::vector<uint32_t> indices = d.indices;
  // A changed mesh may qualify for fewer levels, and an old offset would point into the new index
  // list.
  for (GpuMesh::Lod& lod : g.lods) lod = {};
  g.longestSide = 0.0f;
  bool indicesValid = true;
  // An index past the vertices would make ClusterIndices and SurfaceArea read out of bounds, so
  // such a mesh gets no levels.
  for (uint32_t i : d.indices) indicesValid = indicesValid && i < d.vertices.size();
  if (indicesValid && static_cast<int>(d.indices.size() / 3) >= kLodMinTriangles) {
    const Vector3 size = mesh.bounds().extents * 2.0f;
    g.longestSide = std::max({size.x, size.y, size.z});
    std::vector<uint32_t> coarse;
    // Size of the last list kept. A new level has to come down to 70% of it: after 3000 indices it
    // needs 2100 or fewer.
    size_t previous = d.indices.size();
    const float area = SurfaceArea(d, d.indices);
    for (int level = 0; level < kLodLevels; ++level) {
      ClusterIndices(d, mesh.bounds(), kLodGrids[level], coarse);
      // A level that saves little is not worth its own draw group.
      if (coarse.empty() || coarse.size() * 10 > previous * 7) continue;
      // Thin parts (fence pickets, stems) that the grid collapses take their area with them:
      // such a level would change the silhouette, so it is not used.
      const float kept = SurfaceArea(d, coarse);
      if (kept < area * kLodMinArea || kept > area * (2.0f - kLodMinArea)) continue;
      // The offset is taken before the append, so it points at the start of this level. After 6000
      // indices of 4 bytes the first level begins at byte 24000.
      g.lods[level] = {indices.size() * sizeof(uint32_t), static_cast<GLsizei>(coarse.size())};
      indices.insert(indices.end(), coarse.begin(), coarse.end());
      previous = coarse.size();
    }
  }
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                indices.data(), GL_STATIC_DRAW);
  // Unbound before other code touches an index buffer, which would otherwise be recorded in this
  // mesh.
  gl.BindVertexArray(0);
  // The size of the full list, not of `indices`, which now holds the coarser levels as well.
  g.indexCount = static_cast<GLsizei>(d.indices.size());
  // Recorded after the upload; from here on the early return at the top applies until the mesh
  // changes.
  g.version = mesh.version();
  g.ref = owner;
  ++stats.meshUploads;
  return &g;
}

// Deletes the GPU copies whose mesh or sprite is gone. Live entries stay, however long they were
// off screen. Video textures are not touched, as their number is capped where they are made.
void GLRenderer::Impl::Sweep() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.ref.expired()) {
      gl.DeleteVertexArrays(1, &it->second.vao);
      gl.DeleteBuffers(1, &it->second.vbo);
      gl.DeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.ref.expired()) {
      gl.DeleteTextures(1, &it->second.tex);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

// The shader tests for 1, 2 and 3, so the values of fogMode must match that numbering; 0 is kept
// for fog switched off.
void GLRenderer::Impl::SetFogUniforms(GLint mode, GLint params, GLint color) {
  gl.Uniform1i(mode, RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : 0);
  gl.Uniform4f(params, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
               RenderSettings::fogEndDistance, 0.0f);
  const Color c = RenderSettings::fogColor;
  gl.Uniform3f(color, c.r, c.g, c.b);
}

// Draws one frame in painting order: clear, scene, particles, 3D texts, UI. The passes share the
// GL state, and each sets what it needs and puts depth writes back on.
void GLRenderer::Impl::Frame() {
  stats.drawCalls = 0;
  stats.uiDrawCalls = 0;
  stats.instances = 0;
  stats.triangles = 0;
  ++framesRendered;
  const int w = window.drawableWidth(), h = window.drawableHeight();
  // A window without area, such as a minimised one, draws nothing; the stats then read zero.
  if (w <= 0 || h <= 0) return;
  gl.Viewport(0, 0, w, h);
  // glClear obeys the depth mask: with writes off the old depth would stay and hide the new frame.
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  const Camera* cam = Camera::rendering();
  Color clear = Color::black();
  // With a skybox the clear colour is covered by the sky pass, so black will do.
  if (cam && cam->clearFlags != CameraClearFlags::Skybox) clear = cam->backgroundColor;
  gl.ClearColor(clear.r, clear.g, clear.b, 1.0f);
  gl.ClearDepthf(1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera the gradient still fills the screen behind the UI.
  if (!cam) DrawSky(nullptr, false);
  if (cam) {
    Draw3D(*cam, cam->clearFlags == CameraClearFlags::Skybox);
    DrawParticles(*cam);
    DrawTextMeshes(*cam);
  }
  DrawUi();
  gl.BindVertexArray(0);
  // Freed meshes and sprites leave their GPU copies behind until a sweep.
  if (framesRendered % kSweepEvery == 0 || meshes.size() > 1024 || textures.size() > 1024) Sweep();
}

// With `depthTest`, only pixels still at the cleared depth get the sky.
void GLRenderer::Impl::DrawSky(const Camera* cam, bool depthTest) {
  Color top, bottom;
  SkyColors(top, bottom);
  if (depthTest) gl.Enable(GL_DEPTH_TEST);
  else gl.Disable(GL_DEPTH_TEST);
  // The sky must not write depth. It leaves depth test and writes switched on at the end, but
  // blending and culling off and its own program bound, so a caller in mid-pass has to restore
  // those.
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.UseProgram(skyProg);
  // An orthographic camera has one view direction for the whole screen, so it gets the plain
  // vertical gradient.
  const bool useView = cam && !cam->orthographic;
  gl.Uniform1i(su.useView, useView ? 1 : 0);
  if (useView) {
    const Transform* t = cam->transform();
    // The clamp keeps the tangent finite and above zero. A field of view of 60 degrees gives
    // tan(30) = 0.577, which at an aspect of 16:9 makes the right vector 1.03 long.
    const float tanY = std::tan(Mathf::Clamp(cam->fieldOfView, 1e-2f, 179.0f) * Mathf::Deg2Rad * 0.5f);
    const Vector3 r = t->right() * (tanY * cam->aspect()), u = t->up() * tanY, f = t->forward();
    gl.Uniform3f(su.right, r.x, r.y, r.z);
    gl.Uniform3f(su.up, u.x, u.y, u.z);
    gl.Uniform3f(su.forward, f.x, f.y, f.z);
  }
  gl.Uniform3f(su.top, top.r, top.g, top.b);
  gl.Uniform3f(su.bottom, bottom.r, bottom.g, bottom.b);
  gl.BindVertexArray(emptyVao);
  // The shader makes the corners (-1, -1), (3, -1) and (-1, 3) from vertex ids 0 to 2: one
  // triangle that covers the screen without an inner edge.
  Draw([&] { gl.DrawArrays(GL_TRIANGLES, 0, 3); });
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
}

// Collects the visible renderers into an opaque and a transparent list, then draws opaque, sky and
// transparent in that order. The sky needs the depth of the opaque meshes, and the transparent
// ones must blend over the finished sky.
void GLRenderer::Impl::Draw3D(const Camera& cam, bool sky) {
  const Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
  const std::array<Plane, 6> planes = FrustumPlanes(vp);
  const Vector3 camPos = cam.transform()->position();
  // Screen pixels per world unit at distance 1 (perspective) or anywhere (orthographic).
  const float halfHeight = 0.5f * static_cast<float>(std::max(1, window.drawableHeight()));
  const float tanHalf = std::tan(Mathf::Clamp(cam.fieldOfView, 1e-2f, 179.0f) * Mathf::Deg2Rad * 0.5f);
  // At a height of 1080 and a 60 degree view this is 540 / 0.577, about 935 pixels for one unit at
  // distance 1. The level choice below divides it by the distance.
  const float pixelsPerUnit = cam.orthographic ? halfHeight / std::max(1e-4f, cam.orthographicSize)
                                               : halfHeight / tanHalf;

  poses.clear();
  opaque.clear();
  transparent.clear();
  for (MeshRenderer* r : MeshRenderer::Enabled()) {
    const MeshFilter* mf = r->GetComponent<MeshFilter>();
    if (!mf || !mf->mesh || mf->mesh->triangleCount() == 0) continue;
    const Mesh& mesh = *mf->mesh;
    Matrix4x4 model = r->transform()->localToWorldMatrix();
    float flash = 0.0f;
    Color flashColor;
    if (const Animator* anim = r->GetComponentInParent<Animator>()) {
      // The pose is computed for the first renderer under an animator and reused for the rest.
      auto it = poses.find(anim);
      if (it == poses.end()) it = poses.emplace(anim, ProceduralPose(*anim)).first;
      const AnimPose& pose = it->second;
      if (pose.kind != PoseKind::None) {
        const Matrix4x4 a = anim->transform()->localToWorldMatrix();
        // Read from the right: into the world, into the animator's space, the pose there, and back
        // out. All parts under one animator thus move together around its origin rather than their
        // own.
        model = a * pose.local * a.inverse() * model;
        flash = pose.flash;
        flashColor = pose.flashColor;
      }
    }
    const Bounds& b = mesh.bounds();
    const Vector3 center = model.MultiplyPoint3x4(b.center);
    const float radius = b.extents.magnitude() * MaxAxisScale(model);
    // Tested on the posed model and before MeshFor and TextureFor, so a mesh is first uploaded
    // when it comes into view.
    if (!SphereVisible(planes, center, radius)) continue;

    const std::shared_ptr<Material>& shared = r->sharedMaterial();
    const Material& mat = shared ? *shared : *DefaultMaterial();
    Color color = mat.color;
    if (flash > 0.0f) {
      const float a = color.a;
      color = Color::Lerp(color, flashColor, flash);
      // A flash changes the colour but not the alpha, which keeps an object from switching between
      // the opaque and transparent lists.
      color.a = a;
    }
    MeshInstance inst;
    inst.mesh = &mesh;
    const GpuMesh* gpu = MeshFor(mesh, mf->mesh);
    if (!gpu) continue;
    inst.distance = (center - camPos).magnitude();
    // Zero when the camera is inside the bounding sphere.
    inst.nearest = std::max(inst.distance - radius, 0.0f);
    if (gpu->longestSide > 0.0f) {
      // The floor avoids a division by zero when the camera is at or inside the sphere. The
      // nearest point is used, not the centre, so the size on screen is estimated on the high
      // side.
      const float near = std::max(inst.nearest, std::max(cam.nearClipPlane, 1e-3f));
      const float sidePixels = gpu->longestSide * MaxAxisScale(model) * pixelsPerUnit /
                               (cam.orthographic ? 1.0f : near);
      // Coarsest first, so the cheapest level that fits wins. With a side of 2 units and 935
      // pixels per unit, distance 100 gives 18.7 pixels and lod 2, distance 50 gives 37.4 and lod
      // 1, and closer than about 39 the full mesh is drawn.
      for (int level = kLodLevels - 1; level >= 0; --level) {
        if (gpu->lods[level].count > 0 && sidePixels <= kLodCellPixels * static_cast<float>(kLodGrids[level])) {
          inst.lod = level + 1;
          break;
        }
      }
    }
    inst.texture = TextureFor(mat.mainTexture);
    inst.mirrored = Det3(model) < 0.0f;
    // Copied in storage order, which the shader reads as columns; the view-projection is passed
    // the same way, without transposing.
    std::memcpy(inst.data, model.m, sizeof(model.m));
    PutColor(inst.data + 16, color);
    // Emission is added in the shader, so zeros switch it off.
    PutColor(inst.data + 20, mat.emissionEnabled() ? mat.emissionColor : Color(0, 0, 0, 0));
    inst.data[24] = mat.mainTextureScale.x;
    inst.data[25] = mat.mainTextureScale.y;
    inst.data[26] = mat.mainTextureOffset.x;
    inst.data[27] = mat.mainTextureOffset.y;
    (color.a < 0.999f ? transparent : opaque).push_back(inst);
  }
  // With nothing to test against, the sky can skip the depth test and the mesh setup is not
  // needed.
  if (opaque.empty() && transparent.empty()) {
    if (sky) DrawSky(&cam, false);
    return;
  }

  // Used when the scene has no enabled directional light; otherwise the first one found replaces
  // both values. Other lights do not affect meshes.
  Vector3 lightDir = Quaternion::Euler(50.0f, -30.0f, 0.0f) * Vector3::forward();
  Color lightColor(1.0f, 0.9568627f, 0.8392157f, 1.0f);
  for (const Light* l : Light::Enabled()) {
    if (l->type != LightType::Directional) continue;
    lightDir = l->transform()->forward();
    lightColor = l->color * l->intensity;
    break;
  }
  gl.UseProgram(meshProg);
  gl.UniformMatrix4fv(mu.viewProj, 1, GL_FALSE, vp.m);
  gl.Uniform1i(mu.tex, 0);
  gl.Uniform3f(mu.lightDir, lightDir.x, lightDir.y, lightDir.z);
  gl.Uniform3f(mu.lightColor, lightColor.r, lightColor.g, lightColor.b);
  const Color amb = RenderSettings::ambientLight;
  gl.Uniform3f(mu.ambient, amb.r, amb.g, amb.b);
  gl.Uniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);
  SetFogUniforms(mu.fogMode, mu.fogParams, mu.fogColor);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindSampler(0, samplerRepeat);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);

  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  DrawInstances(opaque, true);
  if (sky) {
    DrawSky(&cam, true);
    // DrawSky changed both the program and culling, and the transparent pass needs them back.
    gl.UseProgram(meshProg);
    gl.Enable(GL_CULL_FACE);
  }

  if (!transparent.empty()) {
    // Blending depends on order, so the farthest come first; equal distances keep their scene
    // order and do not flicker.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const MeshInstance& a, const MeshInstance& b) { return a.distance > b.distance; });
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are tested against the opaque ones but write no depth, so they cannot cut
    // each other out.
    gl.DepthMask(GL_FALSE);
    // Not sorted by key, which would undo the order above; neighbours that happen to match are
    // still drawn together.
    DrawInstances(transparent, false);
    gl.DepthMask(GL_TRUE);
  }
  gl.Disable(GL_CULL_FACE);
  // A sampler left on unit 0 would override the settings of textures bound there later.
  gl.BindSampler(0, 0);
}

// Draws a list with one instanced call per run of matching instances. With sortByKey the list is
// first reordered in place to make those runs long; without it the caller's order stands. Expects
// meshProg and its uniforms to be set, and each mesh to have passed through MeshFor this frame.
void GLRenderer::Impl::DrawInstances(std::vector<MeshInstance>& list, bool sortByKey) {
  auto sameGroup = [](const MeshInstance& a, const MeshInstance& b) {
    return a.mesh == b.mesh && a.lod == b.lod && a.texture == b.texture && a.mirrored == b.mirrored;
  };
  if (sortByKey) {
    // Near to far within a group, so the depth test rejects hidden pixels before shading.
    std::stable_sort(list.begin(), list.end(), [](const MeshInstance& a, const MeshInstance& b) {
      // Ids rather than pointers, so the order does not depend on where meshes happen to be
      // allocated.
      if (a.mesh->id() != b.mesh->id()) return a.mesh->id() < b.mesh->id();
      if (a.lod != b.lod) return a.lod < b.lod;
      if (a.texture != b.texture) return a.texture < b.texture;
      if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
      return a.nearest < b.nearest;
    });
    // Then whole groups by their nearest instance.
    groups.clear();
    for (size_t first = 0; first < list.size();) {
      size_t end = first + 1;
      while (end < list.size() && sameGroup(list[first], list[end])) ++end;
      // The sort put the nearest instance first, so its distance stands for the group. If A has
      // instances at 5 and 9 and B one at 2, the order becomes B, A5, A9.
      groups.push_back({list[first].nearest, first, end});
      first = end;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
    sorted.clear();
    for (const Group& g : groups) sorted.insert(sorted.end(), list.begin() + g.first, list.begin() + g.end);
    // Swapping keeps the memory of both vectors for the next frame.
    list.swap(sorted);
  }
  instanceData.resize(list.size() * kInstanceFloats);
  for (size_t i = 0; i < list.size(); ++i) {
    std::memcpy(&instanceData[i * kInstanceFloats], list[i].data, sizeof(list[i].data));
  }
  const size_t bytes = instanceData.size() * sizeof(float);
  gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Grows to at least double, so a slowly rising count does not reallocate each time: from 100
  // instances (11200 bytes), one more makes it 22400.
  if (bytes > instanceBytes) instanceBytes = std::max(bytes, instanceBytes * 2);
  // Passing null gives the buffer fresh storage, so the driver need not wait for earlier draws
  // that still read the old data.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes), nullptr, GL_STREAM_DRAW);
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData.data());

  int texturedSet = 0;
  gl.Uniform1i(mu.textured, 0);
  size_t first = 0;
  while (first < list.size()) {
    size_t end = first + 1;
    while (end < list.size() && sameGroup(list[first], list[end])) ++end;
    const MeshInstance& head = list[first];
    // Present because Draw3D called MeshFor for each instance in the list, and no sweep runs in
    // between.
    const GpuMesh& g = meshes[head.mesh->id()];
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // GLES 3.0 has no draw call with a first instance, so the attribute pointers are moved
    // instead: a group starting at instance 3 reads from byte 336.
    const uintptr_t base = first * static_cast<size_t>(kInstanceStride);
    for (GLuint a = 0; a < 7; ++a) {
      gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                             reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
    }
    gl.BindTexture(GL_TEXTURE_2D, head.texture);
    const int textured = head.texture != whiteTex ? 1 : 0;
    // The uniform is set on a change alone; the value is known to be 0 at the start of the loop.
    if (textured != texturedSet) gl.Uniform1i(mu.textured, textured);
    texturedSet = textured;
    // Front faces are clockwise here. A mirrored matrix turns them round, and without the switch
    // culling would remove the visible side.
    gl.FrontFace(head.mirrored ? GL_CCW : GL_CW);
    const GLsizei n = static_cast<GLsizei>(end - first);
    GLsizei count = g.indexCount;
    const void* offset = nullptr;
    // lod counts the full mesh as 0, hence the minus one; the offset is in bytes, as GL expects.
    if (head.lod > 0) {
      count = g.lods[head.lod - 1].count;
      offset = reinterpret_cast<const void*>(g.lods[head.lod - 1].offset);
    }
    Draw([&] { gl.DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, offset, n); });
    stats.instances += n;
    stats.triangles += n * (count / 3);
    // A software rasteriser bins every queued triangle (post-transform vertices included)
    // before it draws any, so its memory grows with the triangles in flight: a few hundred MB
    // for a level's frame. Waiting for it after each large slice caps that; a GPU needs none.
    if (softwareRaster) {
      // Carries over between calls and frames, so many small groups add up to a wait as well.
      trianglesQueued += static_cast<int64_t>(count / 3) * n;
      if (trianglesQueued >= kTrianglesPerDrain) {
        gl.Finish();
        trianglesQueued = 0;
      }
    }
    first = end;
  }
  // The usual winding again, in case the last group was mirrored.
  gl.FrontFace(GL_CW);
}

// One instanced draw per system with live particles, in the order the systems are found. Neither
// systems nor particles are sorted by depth; with depth writes off they blend over each other and
// are still hidden by solid meshes.
void GLRenderer::Impl::DrawParticles(const Camera& cam) {
  const std::vector<ParticleSystem*> systems = FindObjectsOfType<ParticleSystem>();
  if (systems.empty()) return;
  const Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
  const Transform* ct = cam.transform();
  const Vector3 right = ct->right(), up = ct->up(), camPos = ct->position();
  bool setUp = false;
  for (const ParticleSystem* ps : systems) {
    const std::vector<Particle>& parts = ps->particles();
    if (parts.empty()) continue;
    // State is set for the first system that has particles, so a scene of idle systems changes
    // nothing.
    if (!setUp) {
      gl.UseProgram(particleProg);
      gl.UniformMatrix4fv(pu.viewProj, 1, GL_FALSE, vp.m);
      gl.Uniform3f(pu.right, right.x, right.y, right.z);
      gl.Uniform3f(pu.up, up.x, up.y, up.z);
      gl.Uniform3f(pu.camPos, camPos.x, camPos.y, camPos.z);
      SetFogUniforms(pu.fogMode, pu.fogParams, pu.fogColor);
      gl.Enable(GL_BLEND);
      gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      gl.DepthMask(GL_FALSE);
      gl.BindVertexArray(particleVao);
      setUp = true;
    }
    particleData.resize(parts.size() * 8);
    for (size_t i = 0; i < parts.size(); ++i) {
      const Particle& p = parts[i];
      float* d = &particleData[i * 8];
      d[0] = p.position.x;
      d[1] = p.position.y;
      d[2] = p.position.z;
      d[3] = p.size;
      // A lifetime of zero or less counts as fully aged, which avoids the division and makes the
      // particle invisible.
      const float life = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
      PutColor(d + 4, p.color);
      // d[7] is the alpha PutColor has just written, so this has to follow it. The fade covers the
      // last 30% of life: at 0.85 the argument is 0.15 / 0.3 = 0.5 and half the alpha is left.
      d[7] *= 1.0f - Mathf::SmoothStep(0.0f, 1.0f, (life - 0.7f) / 0.3f);
    }
    const size_t bytes = particleData.size() * sizeof(float);
    gl.BindBuffer(GL_ARRAY_BUFFER, particleInstVbo);
    if (bytes > particleBytes) particleBytes = std::max(bytes, particleBytes * 2);
    // The systems share one buffer. Fresh storage for each keeps the draw of the previous system,
    // which may not have run yet, from seeing the new data.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleBytes), nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleData.data());
    const GLsizei n = static_cast<GLsizei>(parts.size());
    Draw([&] { gl.DrawArraysInstanced(GL_TRIANGLES, 0, 6, n); });
  }
  // The mask was changed only if something was drawn. Blending stays on, and later passes set it
  // themselves.
  if (setUp) gl.DepthMask(GL_TRUE);
}

// Joins the last batch when the texture matches and starts a new one otherwise. It does not look
// further back, because the order is the painting order: textures A, A, B, A make three batches.
void GLRenderer::Impl::PushTri(GLuint texture, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  if (uiBatches.empty() || uiBatches.back().texture != texture) {
    uiBatches.push_back({texture, static_cast<GLint>(uiVerts.size()), 0});
  }
  uiVerts.insert(uiVerts.end(), {a, b, c});
  uiBatches.back().count += 3;
}

// Triangles given in the unit square (u right, v up) of the content rect [u0,u1]x[v0,v1] of a
// quad; texture coordinates run over `uv` (v up, as the original's uvRect) across the content.
void GLRenderer::Impl::PushQuadTris(GLuint texture, const std::vector<Vector2>& unitTris,
                                    const QuadMap& map, float u0, float v0, float u1, float v1,
                                    Rect uv, Color color) {
  auto vert = [&](Vector2 p) {
    // Two steps: from the unit square into the content rect, then through the map to the screen.
    const Vector2 s = map.At(u0 + (u1 - u0) * p.x, v0 + (v1 - v0) * p.y);
    const float tu = uv.x + uv.width * p.x;
    const float tv = 1.0f - (uv.y + uv.height * p.y);  // sprite rows run from the top
    return UiVertex{s.x, s.y, 0.0f, tu, tv, color.r, color.g, color.b, color.a};
  };
  for (size_t i = 0; i + 2 < unitTris.size(); i += 3) {
    PushTri(texture, vert(unitTris[i]), vert(unitTris[i + 1]), vert(unitTris[i + 2]));
  }
}

// Nine pieces: the border keeps its size (sprite pixels as canvas units), shrunk evenly when
// the rect is smaller than the two borders; the middle row and column stretch.
void GLRenderer::Impl::PushSliced(GLuint texture, const Image& image, const Sprite& sprite,
                                  const QuadMap& map, float pixelScale, Color color) {
  // Lengths of the edges, so a rotated rect is measured along its own sides.
  const float w = map.du.magnitude(), h = map.dv.magnitude();
  const float sw = static_cast<float>(std::max(1, sprite.width));
  const float sh = static_cast<float>(std::max(1, sprite.height));
  const Image::Border& b = image.border;
  float l = std::max(0.0f, b.left) * pixelScale, r = std::max(0.0f, b.right) * pixelScale;
  float bo = std::max(0.0f, b.bottom) * pixelScale, t = std::max(0.0f, b.top) * pixelScale;
  if (w <= 0.0f || h <= 0.0f) return;
  // Both borders shrink by the same factor: 40 and 40 in a width of 60 become 30 and 30, and the
  // middle column disappears.
  if (l + r > w) {
    const float k = w / (l + r);
    l *= k;
    r *= k;
  }
  if (bo + t > h) {
    const float k = h / (bo + t);
    bo *= k;
    t *= k;
  }
  // Unit positions across the rect and across the sprite, for the four column and row lines.
  const float xs[4] = {0.0f, l / w, 1.0f - r / w, 1.0f};
  const float ys[4] = {0.0f, bo / h, 1.0f - t / h, 1.0f};
  // Taken from the border in sprite pixels, neither scaled nor shrunk: a squeezed corner still
  // shows its whole part of the sprite.
  const float us[4] = {0.0f, std::max(0.0f, b.left) / sw, 1.0f - std::max(0.0f, b.right) / sw, 1.0f};
  const float vs[4] = {0.0f, std::max(0.0f, b.bottom) / sh, 1.0f - std::max(0.0f, b.top) / sh, 1.0f};
  const std::vector<Vector2> quad = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Leaves the middle open for images used as frames.
      if (row == 1 && col == 1 && !image.fillCenter) continue;
      // Pieces without width or height, such as the column of a missing border, add no triangles.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      const Rect uv(us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]);
      PushQuadTris(texture, quad, map, xs[col], ys[row], xs[col + 1], ys[row + 1], uv, color);
    }
  }
}

// Turns one item of the UI list into triangles. Text goes through the glyph atlas. Everything else
// is a quad or a fill polygon with a video frame, a sprite or the white texture, in that order of
// preference.
void GLRenderer::Impl::AddUiItem(const DrawItem& item) {
  const QuadMap map(item.corners);
  const Color color = item.color;
  if (item.kind == GraphicKind::Text) {
    const auto* text = static_cast<const Text*>(item.graphic);
    if (text->text.empty() || !atlas->usable()) return;
    const float w = map.du.magnitude(), h = map.dv.magnitude();
    // The sizes are divisors when the glyphs are placed below.
    if (w <= 0.0f || h <= 0.0f) return;
    const bool bold = text->fontStyle == FontStyle::Bold || text->fontStyle == FontStyle::BoldAndItalic;
    // The alignment values form a grid of three by three: the remainder is the column from the
    // left, the quotient the row from the top.
    const int col = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
    LayoutRequest req;
    req.bold = bold;
    req.lineSpacing = text->lineSpacing;
    // Zero stands for no wrapping, as it does for no height limit in maxHeight.
    req.wrapWidth = text->horizontalOverflow == HorizontalWrapMode::Wrap ? w : 0.0f;
    req.align = col == 0 ? HAlign::Left : (col == 1 ? HAlign::Center : HAlign::Right);
    req.boxWidth = w;
    int px = std::max(1, static_cast<int>(std::lround(text->fontSize * item.pixelScale)));
    // Best fit starts at the largest size and shrinks until the block fits or the minimum is
    // reached. The lower bound wins if the two limits are the wrong way round.
    if (text->resizeTextForBestFit) {
      const int lo = std::max(1, static_cast<int>(std::lround(text->resizeTextMinSize * item.pixelScale)));
      px = std::max(lo, static_cast<int>(std::lround(text->resizeTextMaxSize * item.pixelScale)));
      for (int tries = 0; tries < 12 && px > lo; ++tries) {
        req.pixelSize = px;
        // No height limit while measuring, so the ratio sees the whole text and not a cut one.
        req.maxHeight = 0.0f;
        if (!atlas->Layout(text->text, req, block)) return;
        const float ratio = std::min(w / std::max(1.0f, block.width), h / std::max(1.0f, block.height));
        if (ratio >= 1.0f) break;
        // Each try goes down by at least one pixel and to no less than half: 40 with a ratio of
        // 0.8 becomes 32, with 0.99 it becomes 39. The rounding down can overshoot slightly in
        // favour of fewer layouts.
        px = std::max(lo, std::min(px - 1, static_cast<int>(std::floor(px * std::max(ratio, 0.5f)))));
      }
    }
    req.pixelSize = px;
    req.maxHeight = text->verticalOverflow == VerticalWrapMode::Truncate ? h : 0.0f;
    // Laid out again even after best fit, because the size may have changed since the last try and
    // the height limit applies now.
    if (!atlas->Layout(text->text, req, block)) return;
    // Distance from the top of the rect to the block. Centred text is rounded to a whole pixel;
    // text taller than the rect gives a negative value and sticks out.
    const float top = row == 0 ? 0.0f : (row == 1 ? std::floor((h - block.height) * 0.5f) : h - block.height);
    const GLuint tex = atlas->texture();
    auto push = [&](const TextBlock& glyphs, Color c) {
      auto vert = [&](float x, float y, float tu, float tv) {
        // The layout counts y downwards from the top, the map v upwards, hence the 1 minus.
        const Vector2 s = map.At(x / w, 1.0f - (top + y) / h);
        return UiVertex{s.x, s.y, 0.0f, tu, tv, c.r, c.g, c.b, c.a};
      };
      for (const auto& g : glyphs.glyphs) {
        const UiVertex a = vert(g.x0, g.y0, g.u0, g.v0), b = vert(g.x1, g.y0, g.u1, g.v0);
        const UiVertex cc = vert(g.x1, g.y1, g.u1, g.v1), d = vert(g.x0, g.y1, g.u0, g.v1);
        PushTri(tex, a, b, cc);
        PushTri(tex, a, cc, d);
      }
    };
    // The outline first, the same layout grown by the rim, so the fill sits on top of it.
    const int rim = text->outline ? static_cast<int>(std::lround(text->outlineWidth * item.pixelScale)) : 0;
    if (rim > 0) {
      // A second layout into its own block, since `block` still holds the fill that is pushed
      // afterwards.
      req.outline = rim;
      if (!atlas->Layout(text->text, req, outlineBlock)) return;
      Color oc = text->outlineColor;
      // The outline fades together with the text.
      oc.a *= color.a;
      push(outlineBlock, oc);
    }
    push(block, color);
    return;
  }

  GLuint tex = VideoTextureFor(*item.graphic);
  std::shared_ptr<const Sprite> sprite;
  Rect uv(0.0f, 0.0f, 1.0f, 1.0f);
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  const Image* image = item.kind == GraphicKind::Image ? static_cast<const Image*>(item.graphic) : nullptr;
  if (item.kind == GraphicKind::RawImage) uv = static_cast<const RawImage*>(item.graphic)->uvRect;
  // A video frame replaces the sprite. `sprite` then stays null, so the aspect and slicing steps
  // below are skipped and the frame fills the rect.
  if (!tex) {
    if (image && image->sprite) sprite = image->sprite;
    tex = TextureFor(sprite);
  }
  // Shrinks the content along one axis and centres it. A square sprite in a rect of 200 by 100
  // gets k = 0.5 and covers u from 0.25 to 0.75.
  if (image && image->preserveAspect && sprite && sprite->height > 0) {
    const float w = map.du.magnitude(), h = map.dv.magnitude();
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    if (w > 0.0f && h > 0.0f) {
      if (w / h > aspect) {
        const float k = (h * aspect) / w;
        u0 = 0.5f - k * 0.5f;
        u1 = 0.5f + k * 0.5f;
      } else {
        const float k = (w / aspect) / h;
        v0 = 0.5f - k * 0.5f;
        v1 = 0.5f + k * 0.5f;
      }
    }
  }
  if (image && image->type == Image::Type::Sliced && sprite && image->border.any()) {
    PushSliced(tex, *image, *sprite, map, item.pixelScale, color);
    return;
  }
  // The fill is cut out of the unit square, and texture coordinates follow the same points, so a
  // partial fill reveals the image instead of squeezing it.
  if (image && image->type == Image::Type::Filled) {
    FillTriangles(*image, fillTris);
  } else {
    fillTris.assign({{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}});
  }
  PushQuadTris(tex, fillTris, map, u0, v0, u1, v1, uv, color);
}

// Rebuilds the vertex and batch lists from the UI's draw list. False means the atlas changed its
// generation on the way, so glyph coordinates pushed earlier no longer match the texture.
bool GLRenderer::Impl::BuildUi() {
  uiVerts.clear();
  uiBatches.clear();
  UISystem* ui = UISystem::Current();
  if (!ui) return true;
  ui->DrawList(drawItems);
  const uint64_t gen = atlas->generation();
  for (const DrawItem& item : drawItems) AddUiItem(item);
  return atlas->generation() == gen;
}

// Uploads and draws the collected triangles. Screen UI comes without the depth test and covers the
// scene; 3D texts come with it and are hidden by nearer meshes.
void GLRenderer::Impl::FlushUi(const Matrix4x4& proj, bool depthTest) {
  if (uiVerts.empty()) return;
  gl.UseProgram(uiProg);
  gl.UniformMatrix4fv(uu.proj, 1, GL_FALSE, proj.m);
  gl.Uniform1i(uu.tex, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  // Clamping stops linear filtering from pulling in the opposite edge of a sprite at the border.
  gl.BindSampler(0, samplerClamp);
  gl.Disable(GL_CULL_FACE);
  if (depthTest) gl.Enable(GL_DEPTH_TEST);
  else gl.Disable(GL_DEPTH_TEST);
  gl.DepthMask(GL_FALSE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindVertexArray(uiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const size_t bytes = uiVerts.size() * sizeof(UiVertex);
  if (bytes > uiBytes) uiBytes = std::max(bytes, uiBytes * 2);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiBytes), nullptr, GL_STREAM_DRAW);
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVerts.data());
  for (const UiBatch& b : uiBatches) {
    gl.BindTexture(GL_TEXTURE_2D, b.texture);
    Draw([&] { gl.DrawArrays(GL_TRIANGLES, b.first, b.count); });
    // 3D texts use this function too, but count as ordinary draw calls and not as UI.
    if (!depthTest) ++stats.uiDrawCalls;
  }
  gl.BindSampler(0, 0);
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
}

void GLRenderer::Impl::DrawUi() {
  // A glyph atlas that filled up mid-list invalidates what came before: build once more.
  if (!BuildUi()) BuildUi();
  // Maps the item corners, in screen pixels from the bottom left, onto the viewport. The floor of
  // 1 avoids an empty range.
  const Matrix4x4 proj = Matrix4x4::Ortho(0.0f, static_cast<float>(std::max(1, Screen::width)), 0.0f,
                                          static_cast<float>(std::max(1, Screen::height)), -1.0f, 1.0f);
  FlushUi(proj, false);
}

void GLRenderer::Impl::DrawTextMeshes(const Camera& cam) {
  const std::vector<TextMesh*>& texts = TextMesh::Enabled();
  if (texts.empty() || !atlas->usable()) return;
  // Shares these lists with the screen UI, so the texts have to be flushed before BuildUi clears
  // them.
  uiVerts.clear();
  uiBatches.clear();
  render_detail::FontMetrics m;
  // lineSkip is divided by below, so a font without a line height draws nothing.
  if (!atlas->Metrics(kTextMeshPixels, false, m) || m.lineSkip <= 0) return;
  const GLuint tex = atlas->texture();
  for (const TextMesh* tm : texts) {
    if (tm->text.empty()) continue;
    LayoutRequest req;
    req.pixelSize = kTextMeshPixels;
    req.lineSpacing = tm->lineSpacing;
    req.align = tm->alignment == TextMesh::Alignment::Left
                    ? HAlign::Left
                    : (tm->alignment == TextMesh::Alignment::Center ? HAlign::Center : HAlign::Right);
    if (!atlas->Layout(tm->text, req, block)) continue;
    // World height of a line: a characterSize of 1 with a fontSize of 20 gives 2 units. A fontSize
    // of 0 or less counts as 13.
    const float lineWorld = tm->characterSize * static_cast<float>(tm->fontSize > 0 ? tm->fontSize : 13) / 10.0f;
    // World units per raster pixel. The glyphs keep one raster size and are scaled here, so texts
    // of any size share the same atlas entries.
    const float k = lineWorld / static_cast<float>(m.lineSkip);
    const int col = static_cast<int>(tm->anchor) % 3, row = static_cast<int>(tm->anchor) / 3;
    // The anchor is the point of the block that lands on the transform's origin; like the UI
    // alignment it is a grid of three by three.
    const float ax = col == 0 ? 0.0f : (col == 1 ? block.width * 0.5f : block.width);
    const float ay = row == 0 ? 0.0f : (row == 1 ? block.height * 0.5f : block.height);
    const Matrix4x4 model = tm->transform()->localToWorldMatrix();
    const Color c = tm->color;
    auto vert = [&](float x, float y, float tu, float tv) {
      // y is flipped, as the layout runs down and the world up.
      const Vector3 p = model.MultiplyPoint3x4({(x - ax) * k, (ay - y) * k, 0.0f});
      return UiVertex{p.x, p.y, p.z, tu, tv, c.r, c.g, c.b, c.a};
    };
    for (const auto& g : block.glyphs) {
      const UiVertex a = vert(g.x0, g.y0, g.u0, g.v0), b = vert(g.x1, g.y0, g.u1, g.v0);
      const UiVertex cc = vert(g.x1, g.y1, g.u1, g.v1), d = vert(g.x0, g.y1, g.u0, g.v1);
      PushTri(tex, a, b, cc);
      PushTri(tex, a, cc, d);
    }
  }
  FlushUi(cam.projectionMatrix() * cam.worldToCameraMatrix(), true);
}

// ---------------------------------------------------------------------------------------------

GLRenderer::GLRenderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
  // Without a window there is no context to load from. `ok` stays false, and the other methods
  // turn into no-ops.
  if (!window.isOpen()) {
    Log::Error("render: GLRenderer needs an open window; nothing is drawn");
    return;
  }
  impl_->ok = impl_->Init();
}

// The GL objects are released before the members go, so the window's context must still exist.
GLRenderer::~GLRenderer() { impl_->Shutdown(); }

bool GLRenderer::ok() const { return impl_->ok; }

void GLRenderer::Render() {
  // Draws once per engine frame, so a repeated call in the same frame costs nothing.
  if (!impl_->ok || impl_->lastFrame == Time::frameCount) return;
  RenderNow();
}

// Draws even if this frame was drawn already. It records the frame count, so a Render afterwards
// in the same frame does nothing.
void GLRenderer::RenderNow() {
  if (!impl_->ok) return;
  impl_->lastFrame = Time::frameCount;
  impl_->Frame();
  // The atlas keeps these counts itself; they are copied after the frame so that stats() shows
  // them.
  impl_->stats.glyphUploads = impl_->atlas ? impl_->atlas->uploads() : 0;
  impl_->stats.atlasResets = impl_->atlas ? impl_->atlas->resets() : 0;
}

void GLRenderer::Finish() {
  // Blocks until the GPU has carried out what was queued.
  if (impl_->ok) impl_->gl.Finish();
}

int GLRenderer::drawCallsLastFrame() const { return impl_->stats.drawCalls; }

const RenderStats& GLRenderer::stats() const { return impl_->stats; }

// Copies the framebuffer into `rgba`, top row first, four bytes per pixel. False before the first
// frame or when the window has no area; `rgba` is not touched then.
bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  if (!impl_->ok || impl_->framesRendered == 0) return false;
  w = impl_->window.drawableWidth();
  h = impl_->window.drawableHeight();
  if (w <= 0 || h <= 0) return false;
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(h));
  impl_->gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  impl_->gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  impl_->gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  rgba.resize(raw.size());
  for (int y = 0; y < h; ++y) {  // GL rows start at the bottom
    // With a height of 3, output row 0 is taken from raw row 2 and row 2 from raw row 0.
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
  }
  return true;
}

}  // namespace eng
