// modelgen: the shapes of a recipe and the signed distance field they make.
//
// A model is a list of shapes. Shapes with blend > 0 melt into one smooth body (a polynomial
// smooth minimum of their distances, radius = blend, the colour mixed by the same weight);
// shapes with blend 0 are hard parts (eyes, teeth, spikes, plates), each meshed on its own finer
// grid and drawn in the body's place where they overlap. "paint" shapes change only the colour
// of the body's surface where they touch it. Lengths are metres, angles degrees.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace modelgen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Normalised(Vec3 a) {
  const float l = Length(a);
  return l > 0 ? a * (1.0f / l) : Vec3{0, 1, 0};
}

// Linear RGB, 0..1.
struct Rgb {
  float r = 1, g = 1, b = 1;
};
inline Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

enum class ShapeType { Ellipsoid, Capsule, Box, Torus };
enum class ShapeOp { Add, Paint };

struct Shape {
  ShapeType type = ShapeType::Ellipsoid;
  ShapeOp op = ShapeOp::Add;
  Vec3 centre;               // ellipsoid, box, torus
  Vec3 size{0.1f, 0.1f, 0.1f};  // ellipsoid radii, box half extents
  Vec3 a, b;                 // capsule end points
  float radius = 0.1f;       // capsule radius at a; torus ring radius
  float radiusB = 0.1f;      // capsule radius at b; torus tube radius
  float round = 0.0f;        // box corner radius
  std::array<float, 9> rot{1, 0, 0, 0, 1, 0, 0, 0, 1};  // local-to-model rotation, row-major
  Rgb colour;
  float blend = 0.0f;        // 0 = hard part
  bool glow = false;         // a hard part drawn with the glowing material
  float soft = 0.01f;        // paint edge width
  float detail = 1.0f;       // a hard part's grid, relative to the model's
};

// Signed distance of p (model space) to one shape: negative inside.
float ShapeDistance(const Shape& s, Vec3 p);

// The axis-aligned box that holds a shape.
void ShapeBounds(const Shape& s, Vec3& lo, Vec3& hi);

// The smooth body: every Add shape with blend > 0, and the paints over it.
struct Field {
  std::vector<Shape> shapes;  // blended, in recipe order
  std::vector<Shape> paints;
  float Distance(Vec3 p) const;
  Rgb Colour(Vec3 p) const;
};

// Rotation matrix from Euler angles in degrees (about x, then y, then z).
std::array<float, 9> EulerDegrees(Vec3 e);

}  // namespace modelgen
