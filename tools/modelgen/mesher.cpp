// modelgen: surface nets over a sampled distance field.
#include "tools/modelgen/mesher.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

// The base is taken before the insert, so the other mesh's indices shift past the vertices already
// here: with 100 present, index 3 becomes 103. The other mesh must not be this one, because
// indices grows while the loop reads it.
void Mesh::Append(const Mesh& other) {
  const auto base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  colours.insert(colours.end(), other.colours.begin(), other.colours.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

namespace {

// Central differences, left undivided by 2h: normals need only the direction, while the vertex
// pull does the division itself.
Vec3 Gradient(const DistanceFn& f, Vec3 p, float h) {
  return {f({p.x + h, p.y, p.z}) - f({p.x - h, p.y, p.z}),
          f({p.x, p.y + h, p.z}) - f({p.x, p.y - h, p.z}),
          f({p.x, p.y, p.z + h}) - f({p.x, p.y, p.z - h})};
}

}  // namespace

// Samples the distance at grid corners, puts one vertex in each cell the surface crosses, then
// joins neighbouring vertices with quads. cells counts along the longest side and must be
// positive, as must that side. Memory and sampling grow with about the cube of cells.
Mesh SurfaceNets(const DistanceFn& distance, const ColourFn& colour, Vec3 lo, Vec3 hi,
                 int cells) {
  const Vec3 extent = hi - lo;
  const float cell = std::max({extent.x, extent.y, extent.z}) / static_cast<float>(cells);
  // One spare cell around the box, so the surface never touches the grid's border.
  lo = lo - Vec3{cell, cell, cell};
  // The 2 covers the spare cell at both ends. An extent of (2, 1, 1) with 16 cells gives cell
  // 0.125, nx = 18 and ny = nz = 10.
  const int nx = static_cast<int>(std::ceil(extent.x / cell)) + 2;
  const int ny = static_cast<int>(std::ceil(extent.y / cell)) + 2;
  const int nz = static_cast<int>(std::ceil(extent.z / cell)) + 2;
  // Samples at the grid's corners: (nx+1) x (ny+1) x (nz+1).
  auto corner = [&](int i, int j, int k) {
    return Vec3{lo.x + cell * static_cast<float>(i), lo.y + cell * static_cast<float>(j),
                lo.z + cell * static_cast<float>(k)};
  };
  const int sx = nx + 1, sy = ny + 1, sz = nz + 1;
  std::vector<float> d(static_cast<size_t>(sx) * sy * sz);
  auto at = [&](int i, int j, int k) -> float& {
    return d[(static_cast<size_t>(k) * sy + j) * sx + i];
  };
  for (int k = 0; k < sz; ++k)
    for (int j = 0; j < sy; ++j)
      for (int i = 0; i < sx; ++i) {
        float v = distance(corner(i, j, k));
        if (v == 0.0f) v = 1e-7f;  // no sample sits exactly on the surface
        at(i, j, k) = v;
      }

  Mesh mesh;
  // -1 marks a cell without a vertex.
  std::vector<int32_t> vertexOf(static_cast<size_t>(nx) * ny * nz, -1);
  auto cellIndex = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };
  // Corner numbers hold the x step in bit 0, y in bit 1 and z in bit 2, matching the decoding of c
  // below. The edges run along x, then y, then z.
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const float h = cell * 0.25f;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        float v[8];
        Vec3 p[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          const int ci = i + (c & 1), cj = j + ((c >> 1) & 1), ck = k + ((c >> 2) & 1);
          v[c] = at(ci, cj, ck);
          p[c] = corner(ci, cj, ck);
          if (v[c] < 0) ++inside;
        }
        // All corners on one side means no crossing; past this point at least one edge changes
        // sign, so n is not zero.
        if (inside == 0 || inside == 8) continue;
        Vec3 sum;
        int n = 0;
        for (const auto& e : kEdges) {
          const float a = v[e[0]], b = v[e[1]];
          if ((a < 0) == (b < 0)) continue;
          // The signs differ, so a - b cannot be zero. For a = -0.1 and b = 0.3, t is 0.25, a
          // quarter of the way along the edge.
          const float t = a / (a - b);
          sum = sum + p[e[0]] + (p[e[1]] - p[e[0]]) * t;
          ++n;
        }
        Vec3 q = sum * (1.0f / static_cast<float>(n));
        // Pull the vertex onto the surface, staying inside its cell.
        for (int step = 0; step < 2; ++step) {
          const Vec3 g = Gradient(distance, q, h) * (1.0f / (2.0f * h));
          const float gg = Dot(g, g);
          if (gg < 1e-12f) break;
          // A Newton step; dividing by the squared slope corrects fields whose slope is not 1.
          // With slope 2 and distance 0.1 the vertex moves 0.05.
          q = q - g * (distance(q) / gg);
          // Corners 0 and 7 are the cell's lowest and highest. Without the clamp a vertex could
          // leave its cell and fold the quads around it.
          q = {std::clamp(q.x, p[0].x, p[7].x), std::clamp(q.y, p[0].y, p[7].y),
               std::clamp(q.z, p[0].z, p[7].z)};
        }
        vertexOf[cellIndex(i, j, k)] = static_cast<int32_t>(mesh.positions.size());
        mesh.positions.push_back(q);
        // Taken after the pull, so normal and colour belong to the final position. Distance grows
        // outwards, and so the normal points out of the body.
        mesh.normals.push_back(Normalised(Gradient(distance, q, h)));
        mesh.colours.push_back(colour(q));
      }

  // One quad per crossed grid edge, joining the four cells around it.
  auto quad = [&](size_t c0, size_t c1, size_t c2, size_t c3, bool flip) {
    const int32_t q[4] = {vertexOf[c0], vertexOf[c1], vertexOf[c2], vertexOf[c3]};
    if (q[0] < 0 || q[1] < 0 || q[2] < 0 || q[3] < 0) return;
    auto tri = [&](int32_t a, int32_t b, int32_t c) {
      // Swapping two corners reverses the winding, turning the triangle to face the other way.
      if (flip) std::swap(b, c);
      mesh.indices.push_back(static_cast<uint32_t>(a));
      mesh.indices.push_back(static_cast<uint32_t>(b));
      mesh.indices.push_back(static_cast<uint32_t>(c));
    };
    // Split along the shorter diagonal.
    const float d02 = Length(mesh.positions[q[0]] - mesh.positions[q[2]]);
    const float d13 = Length(mesh.positions[q[1]] - mesh.positions[q[3]]);
    if (d02 <= d13) {
      tri(q[0], q[1], q[2]);
      tri(q[0], q[2], q[3]);
    } else {
      tri(q[0], q[1], q[3]);
      tri(q[1], q[2], q[3]);
    }
  };
  // Starts at 1 because each quad reads cells at index minus one. Edges on the low border get no
  // quad, which the spare cell makes harmless while the surface stays within the given box.
  for (int k = 1; k < nz; ++k)
    for (int j = 1; j < ny; ++j)
      for (int i = 1; i < nx; ++i) {
        // The cell orders below wind counter-clockwise seen from the positive end of the edge.
        // That faces outwards when the start corner is inside; when it is outside, the quad is
        // flipped.
        const bool in0 = at(i, j, k) < 0;
        // Edge along +x from corner (i, j, k): the cells (i, j-1..j, k-1..k).
        if (in0 != (at(i + 1, j, k) < 0))
          quad(cellIndex(i, j - 1, k - 1), cellIndex(i, j, k - 1), cellIndex(i, j, k),
               cellIndex(i, j - 1, k), !in0);
        if (in0 != (at(i, j + 1, k) < 0))
          quad(cellIndex(i - 1, j, k - 1), cellIndex(i - 1, j, k), cellIndex(i, j, k),
               cellIndex(i, j, k - 1), !in0);
        if (in0 != (at(i, j, k + 1) < 0))
          quad(cellIndex(i - 1, j - 1, k), cellIndex(i, j - 1, k), cellIndex(i, j, k),
               cellIndex(i - 1, j, k), !in0);
      }
  return mesh;
}

}  // namespace modelgen
