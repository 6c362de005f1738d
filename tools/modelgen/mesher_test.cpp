// The distance field and the mesher: closed, outward-facing surfaces on the shapes the recipes
// use, smooth blends that melt and mix colours, and paints that change colour only.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "tools/modelgen/field.h"
#include "tools/modelgen/mesher.h"

namespace modelgen {
namespace {

Shape Ellipsoid(Vec3 centre, Vec3 radii, Rgb colour = {}, float blend = 0) {
  Shape s;
  s.type = ShapeType::Ellipsoid;
  s.centre = centre;
  s.size = radii;
  s.colour = colour;
  s.blend = blend;
  return s;
}

struct MeshCase {
  const char* name;
  Field field;
};

std::vector<MeshCase> Cases() {
  Shape capsule;
  capsule.type = ShapeType::Capsule;
  capsule.a = {0, 0.2f, 0};
  capsule.b = {0.3f, 1.0f, 0.2f};
  capsule.radius = 0.25f;
  capsule.radiusB = 0.08f;
  Shape box;
  box.type = ShapeType::Box;
  box.size = {0.5f, 0.3f, 0.2f};
  box.round = 0.05f;
  box.rot = EulerDegrees({20, 30, 10});
  Shape torus;
  torus.type = ShapeType::Torus;
  torus.radius = 0.5f;
  torus.radiusB = 0.15f;
  torus.rot = EulerDegrees({60, 0, 0});
  Field blend;
  blend.shapes = {Ellipsoid({-0.3f, 0, 0}, {0.3f, 0.3f, 0.3f}),
                  Ellipsoid({0.3f, 0, 0}, {0.25f, 0.35f, 0.3f}, {}, 0.2f)};
  return {{"ellipsoid", {{Ellipsoid({0, 0, 0}, {0.6f, 0.4f, 0.3f})}, {}}},
          {"tapered capsule", {{capsule}, {}}},
          {"rotated rounded box", {{box}, {}}},
          {"torus (a surface with a hole)", {{torus}, {}}},
          {"two blended ellipsoids", blend}};
}

TEST(Mesher, EveryShapeGivesAClosedOutwardSurfaceOnItsField) {
  for (const MeshCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Shape& s : c.field.shapes) {
      Vec3 a, b;
      ShapeBounds(s, a, b);
      lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    const int cells = 32;
    const Vec3 e = hi - lo;
    const float cell = std::max({e.x, e.y, e.z}) / cells;
    const Field& f = c.field;
    const Mesh mesh = SurfaceNets([&](Vec3 p) { return f.Distance(p); },
                                  [&](Vec3 p) { return f.Colour(p); }, lo, hi, cells);
    ASSERT_GT(mesh.Triangles(), 100);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.colours.size(), mesh.positions.size());
    // On the surface, with unit normals.
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      ASSERT_LT(std::abs(f.Distance(mesh.positions[i])), 0.15f * cell) << "vertex " << i;
      ASSERT_NEAR(Length(mesh.normals[i]), 1.0f, 1e-3f) << "vertex " << i;
    }
    // Closed and consistently wound: every directed edge is matched by as many reverse ones
    // (once each, or twice where the surface pinches across a saddle face of the grid).
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    int outward = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const uint32_t v[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
      for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
      const Vec3 a = mesh.positions[v[0]], b = mesh.positions[v[1]], cc = mesh.positions[v[2]];
      const Vec3 n = mesh.normals[v[0]] + mesh.normals[v[1]] + mesh.normals[v[2]];
      if (Dot(Cross(b - a, cc - a), n) > 0) ++outward;  // counter-clockwise seen from outside
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
      const auto reverse = edges.find({edge.second, edge.first});
      if (reverse == edges.end() || reverse->second != count) ++open;
    }
    EXPECT_EQ(open, 0);
    EXPECT_GE(outward * 100, mesh.Triangles() * 99);
  }
}

TEST(Field, ABlendMeltsTheGapAndMixesTheColours) {
  const Rgb red{1, 0, 0}, blue{0, 0, 1};
  Field hard, soft;
  hard.shapes = {Ellipsoid({-0.3f, 0, 0}, {0.25f, 0.25f, 0.25f}, red),
                 Ellipsoid({0.3f, 0, 0}, {0.25f, 0.25f, 0.25f}, blue, 1e-4f)};
  soft.shapes = {hard.shapes[0], hard.shapes[1]};
  soft.shapes[1].blend = 0.3f;
  // Between two spheres 0.1 m apart: outside for the hard union, filled by the blend.
  EXPECT_GT(hard.Distance({0, 0, 0}), 0.0f);
  EXPECT_LT(soft.Distance({0, 0, 0}), 0.0f);
  // Far from the seam each keeps its colour; at the seam the colours mix.
  EXPECT_NEAR(soft.Colour({-0.5f, 0, 0}).r, 1.0f, 1e-3f);
  EXPECT_NEAR(soft.Colour({0.5f, 0, 0}).b, 1.0f, 1e-3f);
  const Rgb mid = soft.Colour({0, 0, 0});
  EXPECT_GT(mid.r, 0.2f);
  EXPECT_GT(mid.b, 0.2f);
}

TEST(Field, APaintChangesTheColourOnlyWhereItLies) {
  Field plain, painted;
  plain.shapes = {Ellipsoid({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1})};
  painted = plain;
  Shape spot = Ellipsoid({0, 0, 0.5f}, {0.1f, 0.1f, 0.1f}, {0, 0, 0});
  spot.op = ShapeOp::Paint;
  painted.paints = {spot};
  for (Vec3 p : {Vec3{0, 0, 0.5f}, Vec3{0, 0.5f, 0}, Vec3{0.2f, 0.1f, 0.3f}}) {
    EXPECT_FLOAT_EQ(painted.Distance(p), plain.Distance(p));
  }
  EXPECT_NEAR(painted.Colour({0, 0, 0.5f}).r, 0.0f, 1e-3f);  // inside the spot
  EXPECT_NEAR(painted.Colour({0, 0.5f, 0}).r, 1.0f, 1e-3f);  // away from it
}

}  // namespace
}  // namespace modelgen
