/*
 * Sweeps a flat or box-shaped cross-section along the path's local vertices to make the road mesh.
 * The first pass writes one ring per path vertex, with a separate pair of vertices for each face.
 * Each face's rings form one contiguous block, and the second pass relies on that layout to stitch
 * neighbouring rings into quads.
 */
#include <string>

#include "engine/core/log.h"
#include "engine/path/path.h"

namespace eng {

MeshData BuildRoadMesh(const VertexPath& path, float roadWidth, float thickness,
                       bool flattenSurface, float textureTiling) {
  MeshData mesh;
  const int n = path.NumPoints();
  // Past this check the division by the local length below is well defined.
  if (n < 2 || !(path.localLength() > 0.0f)) {
    Log::Warn("BuildRoadMesh: the path has no length; the road mesh is empty");
    return mesh;
  }
  if (!(roadWidth > 0.0f)) {
    Log::Warn("BuildRoadMesh: road width " + std::to_string(roadWidth) +
              " is not positive; the road mesh is empty");
    return mesh;
  }
  // Negative and NaN thickness both become 0, which leaves the top face only.
  if (!(thickness >= 0.0f)) thickness = 0.0f;

  const auto& pts = path.localPoints();
  const auto& tangents = path.localTangents();
  const auto& normals = path.localNormals();
  const auto& cum = path.localCumulativeDistances();
  const float invLength = 1.0f / path.localLength();
  // Closed paths repeat the first cross-section at the end, with v at the full tiling.
  const int rings = path.isClosed() ? n + 1 : n;
  const int faces = thickness > 0.0f ? 4 : 1;
  const float half = roadWidth * 0.5f;

  // A closed path of 10 vertices with thickness has 11 rings, so 11 * 2 * 4 = 88 vertices.
  const size_t vertexCount = static_cast<size_t>(rings) * 2 * faces;
  mesh.vertices.resize(vertexCount);
  mesh.normals.resize(vertexCount);
  mesh.uvs.resize(vertexCount);

  for (int r = 0; r < rings; ++r) {
    const int i = r % n;
    const Vector3 p = pts[i], t = tangents[i];
    Vector3 up = normals[i];
    Vector3 right = Vector3::Cross(up, t).normalized();
    if (flattenSurface) {
      Vector3 level = Vector3::Cross(Vector3::up(), t).normalized();
      // On a vertical tangent the cross product vanishes, so the path's own frame is kept there.
      if (level.sqrMagnitude() > 0.0f) {
        right = level;
        up = Vector3::Cross(t, right).normalized();
      }
    }
    // The closing ring reuses vertex 0, whose distance is 0; without this case v would run back to
    // 0 across the last strip.
    const float v = (r == n ? path.localLength() : cum[i]) * invLength * textureTiling;
    const Vector3 topLeft = p - right * half, topRight = p + right * half;
    const Vector3 down = up * -thickness;

    // Each face has rails A and B; Cross(forward, B - A) points out of the face, which with
    // the triangle order below makes the triangles clockwise seen from outside.
    struct Rail {
      Vector3 a, b, normal;
    };
    // The top must stay first, since a road without thickness uses only entry 0.
    const Rail rails[4] = {
        {topLeft, topRight, up},                 // top
        {topRight + down, topLeft + down, -up},  // underside
        {topLeft + down, topLeft, -right},       // left side
        {topRight, topRight + down, right},      // right side
    };
    for (int f = 0; f < faces; ++f) {
      // With 5 rings, face 2 at ring 3 starts at (2 * 5 + 3) * 2 = 26.
      size_t base = (static_cast<size_t>(f) * rings + r) * 2;
      mesh.vertices[base] = rails[f].a;
      mesh.vertices[base + 1] = rails[f].b;
      mesh.normals[base] = mesh.normals[base + 1] = rails[f].normal;
      mesh.uvs[base] = {0.0f, v};
      mesh.uvs[base + 1] = {1.0f, v};
    }
  }

  mesh.indices.reserve(static_cast<size_t>(rings - 1) * 6 * faces);
  for (int f = 0; f < faces; ++f) {
    // Stopping one ring early keeps a face's last ring from joining the next face's first.
    for (int r = 0; r + 1 < rings; ++r) {
      uint32_t a0 = static_cast<uint32_t>((f * rings + r) * 2);
      uint32_t b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
      // The first quad gives 0, 2, 1 and 1, 2, 3.
      mesh.indices.insert(mesh.indices.end(), {a0, a1, b0, b0, a1, b1});
    }
  }
  return mesh;
}

}  // namespace eng
