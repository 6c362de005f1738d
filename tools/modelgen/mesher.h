// modelgen: a smooth triangle mesh from a signed distance field (surface nets).
//
// The field is sampled on a grid of cubic cells whose long side has `cells` cells over the box
// [lo, hi] (grown by one cell). Every cell the surface crosses gets one vertex (the mean of its
// edge crossings, then pulled onto the surface along the gradient); every grid edge the surface
// crosses gives one quad. Normals are the field's gradient; triangles wind counter-clockwise
// seen from outside. The output depends only on the field and the grid.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/modelgen/field.h"

namespace modelgen {

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Rgb> colours;
  std::vector<uint32_t> indices;
  void Append(const Mesh& other);
  int Triangles() const { return static_cast<int>(indices.size() / 3); }
};

using DistanceFn = std::function<float(Vec3)>;
using ColourFn = std::function<Rgb(Vec3)>;

Mesh SurfaceNets(const DistanceFn& distance, const ColourFn& colour, Vec3 lo, Vec3 hi,
                 int cells);

}  // namespace modelgen
