// modelgen: signed distances of the recipe shapes and their smooth union.
#include "tools/modelgen/field.h"

#include <algorithm>

namespace modelgen {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Works only while rot is a pure rotation: any scale in it would survive the transpose and distort
// the distances measured in local space.
Vec3 ToLocal(const Shape& s, Vec3 p) {
  const Vec3 d = p - s.centre;
  const auto& m = s.rot;  // the inverse of a rotation is its transpose
  return {m[0] * d.x + m[3] * d.y + m[6] * d.z, m[1] * d.x + m[4] * d.y + m[7] * d.z,
          m[2] * d.x + m[5] * d.y + m[8] * d.z};
}

// Divides by the gradient length k1 to turn the scaled radius k0 into an approximate distance,
// exact along the axes: radii (2, 1, 1) and p (4, 0, 0) give k0 = 2, k1 = 1 and a distance of 2.
// Radii must not be zero.
float Ellipsoid(Vec3 p, Vec3 r) {
  const float k0 = Length({p.x / r.x, p.y / r.y, p.z / r.z});
  const float k1 = Length({p.x / (r.x * r.x), p.y / (r.y * r.y), p.z / (r.z * r.z)});
  // At the centre k0 and k1 are both 0, so the quotient is undefined; the nearest surface lies one
  // smallest radius away.
  if (k1 <= 1e-9f) return -std::min({r.x, r.y, r.z});
  return k0 * (k0 - 1.0f) / k1;
}

// A capsule whose radius runs from r1 at a to r2 at b (a rounded cone).
float RoundCone(Vec3 p, Vec3 a, Vec3 b, float r1, float r2) {
  const Vec3 ba = b - a;
  const float l2 = Dot(ba, ba);
  // Coinciding ends leave no axis and would divide by zero below, so the larger sphere stands for
  // the whole shape.
  if (l2 < 1e-12f) return Length(p - a) - std::max(r1, r2);
  const float rr = r1 - r2;
  const float a2 = l2 - rr * rr;
  const float il2 = 1.0f / l2;
  const Vec3 pa = p - a;
  const float y = Dot(pa, ba);
  const float z = y - l2;
  // xv is the offset across the axis times l2. x2, y2 and z2 all carry the factor l2 squared,
  // which the il2 after each root removes.
  const Vec3 xv = pa * l2 - ba * y;
  const float x2 = Dot(xv, xv);
  const float y2 = y * y * l2;
  const float z2 = z * z * l2;
  const float k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
  const float sz = z > 0 ? 1.0f : z < 0 ? -1.0f : 0.0f;
  const float sy = y > 0 ? 1.0f : y < 0 ? -1.0f : 0.0f;
  // The tests pick the sphere at b, then the sphere at a, else the slanted side. With a at the
  // origin, b = (0, 2, 0), both radii 0.5 and p = (1, 1, 0), the side is chosen and gives 1 - 0.5
  // = 0.5.
  if (sz * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
  if (sy * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// Measures to a box shrunk by r, then grows it by r, so h stays the outer half extent. For h = (1,
// 1, 1), r = 0.2 and p = (2, 0, 0), q.x is 1.2 and the result 1.0. r must not exceed the smallest
// half extent.
float RoundBox(Vec3 p, Vec3 h, float r) {
  const Vec3 q{std::abs(p.x) - (h.x - r), std::abs(p.y) - (h.y - r), std::abs(p.z) - (h.z - r)};
  const Vec3 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
  return Length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0f) - r;
}

// The ring lies in the local xz plane, with y as its axis.
float Torus(Vec3 p, float ring, float tube) {
  const float q = std::sqrt(p.x * p.x + p.z * p.z) - ring;
  return std::sqrt(q * q + p.y * p.y) - tube;
}

}  // namespace

std::array<float, 9> EulerDegrees(Vec3 e) {
  const float cx = std::cos(e.x * kPi / 180), sx = std::sin(e.x * kPi / 180);
  const float cy = std::cos(e.y * kPi / 180), sy = std::sin(e.y * kPi / 180);
  const float cz = std::cos(e.z * kPi / 180), sz = std::sin(e.z * kPi / 180);
  // R = Rz * Ry * Rx
  return {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx,
          sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx,
          -sy,     cy * sx,                cy * cx};
}

float ShapeDistance(const Shape& s, Vec3 p) {
  switch (s.type) {
    case ShapeType::Ellipsoid: return Ellipsoid(ToLocal(s, p), s.size);
    // Capsule ends are already in model space, so centre and rot play no part.
    case ShapeType::Capsule: return RoundCone(p, s.a, s.b, s.radius, s.radiusB);
    case ShapeType::Box: return RoundBox(ToLocal(s, p), s.size, s.round);
    case ShapeType::Torus: return Torus(ToLocal(s, p), s.radius, s.radiusB);
  }
  return 1e9f;
}

// Uses a sphere's reach around the centre, so the box holds under any rotation without reading
// rot: a box of half extents (1, 2, 2) reaches 3. Blending can bulge a body beyond these bounds,
// as blend is not counted.
void ShapeBounds(const Shape& s, Vec3& lo, Vec3& hi) {
  float reach = 0;
  Vec3 c = s.centre;
  switch (s.type) {
    case ShapeType::Ellipsoid: reach = std::max({s.size.x, s.size.y, s.size.z}); break;
    case ShapeType::Box: reach = Length(s.size); break;
    case ShapeType::Torus: reach = s.radius + s.radiusB; break;
    case ShapeType::Capsule: {
      const float r = std::max(s.radius, s.radiusB);
      lo = {std::min(s.a.x, s.b.x) - r, std::min(s.a.y, s.b.y) - r, std::min(s.a.z, s.b.z) - r};
      hi = {std::max(s.a.x, s.b.x) + r, std::max(s.a.y, s.b.y) + r, std::max(s.a.z, s.b.z) + r};
      return;
    }
  }
  lo = c - Vec3{reach, reach, reach};
  hi = c + Vec3{reach, reach, reach};
}

// Folds the shapes in order, so reordering them can change the body. h is the weight of the body
// so far: equal distances of 0.1 with blend 0.2 give h = 0.5 and 0.1 - 0.2 * 0.25 = 0.05. The
// first shape's blend is unused; later ones must be above 0, since k divides. An empty field
// returns 1e9, far outside.
float Field::Distance(Vec3 p) const {
  float d = 1e9f;
  bool first = true;
  for (const Shape& s : shapes) {
    const float e = ShapeDistance(s, p);
    if (first) {
      d = e;
      first = false;
      continue;
    }
    const float k = s.blend;
    const float h = std::clamp(0.5f + 0.5f * (e - d) / k, 0.0f, 1.0f);
    d = e + (d - e) * h - k * h * (1.0f - h);
  }
  return d;
}

Rgb Field::Colour(Vec3 p) const {
  float d = 1e9f;
  Rgb c;
  bool first = true;
  for (const Shape& s : shapes) {
    const float e = ShapeDistance(s, p);
    if (first) {
      d = e;
      c = s.colour;
      first = false;
      continue;
    }
    // The same weight as the distance, over a slightly narrower band so colours stay crisp.
    const float k = s.blend * 0.6f;
    const float h = std::clamp(0.5f + 0.5f * (e - d) / k, 0.0f, 1.0f);
    c = Mix(s.colour, c, h);
    const float kd = s.blend;
    const float hd = std::clamp(0.5f + 0.5f * (e - d) / kd, 0.0f, 1.0f);
    // The running distance must keep the full blend and match Distance, or colour borders would
    // drift from the seams of the body.
    d = e + (d - e) * hd - kd * hd * (1.0f - hd);
  }
  for (const Shape& s : paints) {
    const float e = ShapeDistance(s, p);
    // Half strength on the paint shape's surface, full from soft inside, none from soft outside;
    // soft 0.01 at e = 0.005 gives 0.25. Later paints cover earlier ones.
    const float t = std::clamp(0.5f - e / (2.0f * s.soft), 0.0f, 1.0f);
    c = Mix(c, s.colour, t);
  }
  return c;
}

}  // namespace modelgen
