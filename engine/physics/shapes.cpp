// Bounds, collider shape descriptions and the scale rules; plain math, no Bullet.
#include <algorithm>

#include "engine/physics/physics.h"

namespace eng {

// Turns collider fields into shape descriptions, applies lossy scale to them and derives
// world-axis-aligned bounds. Each shapeDesc fills only the fields its kind uses, leaving the rest
// at defaults. Collider::bounds chains the steps: shapeDesc, then Scale, then ShapeBounds with the
// transform's pose. Nothing is cached, so bounds follow field and transform edits at once, without
// waiting for a step.
detail::ShapeDesc BoxCollider::shapeDesc() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeKind::Box;
  d.size = size;
  d.center = center;
  return d;
}

detail::ShapeDesc SphereCollider::shapeDesc() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeKind::Sphere;
  d.radius = radius;
  d.center = center;
  return d;
}

detail::ShapeDesc CapsuleCollider::shapeDesc() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeKind::Capsule;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  d.center = center;
  return d;
}

namespace detail {

namespace {
constexpr float kMinExtent = 1e-4f;  // Bullet needs shapes with some volume
}

ScaledShape Scale(const ShapeDesc& desc, Vector3 s) {
  Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  ScaledShape out;
  out.kind = desc.kind;
  // Keeps the sign of the scale, unlike the sizes: a mirrored parent moves the offset to the other
  // side.
  out.center = Vector3::Scale(desc.center, s);
  switch (desc.kind) {
    case ShapeKind::Box: {
      Vector3 h = Vector3::Scale(desc.size, a) * 0.5f;
      out.halfExtents = {std::max(std::fabs(h.x), kMinExtent), std::max(std::fabs(h.y), kMinExtent),
                         std::max(std::fabs(h.z), kMinExtent)};
      break;
    }
    case ShapeKind::Sphere:
      out.radius = std::max(std::fabs(desc.radius) * std::max({a.x, a.y, a.z}), kMinExtent);
      break;
    case ShapeKind::Capsule: {
      // An out-of-range direction would index past the vector; 5 is treated as Z.
      int axis = std::clamp(desc.direction, 0, 2);
      float along = a[axis];
      float cross = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      out.axis = axis;
      out.radius = std::max(std::fabs(desc.radius) * cross, kMinExtent);
      // Radius 0.5, height 2 along Y, scale (1, 3, 2): radius 1, half segment 3 - 1 = 2. A height
      // below the diameter gives 0, a sphere.
      out.halfSegment = std::max(0.0f, std::fabs(desc.height) * along * 0.5f - out.radius);
      break;
    }
  }
  return out;
}

Bounds ShapeBounds(const ScaledShape& s, Vector3 position, Quaternion rotation) {
  Vector3 c = position + rotation * s.center;
  auto absv = [](Vector3 v) { return Vector3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; };
  Vector3 half;
  switch (s.kind) {
    case ShapeKind::Box:
      // Sums the reach of the three rotated half edges: a unit cube turned 45 degrees about Z
      // reaches about 0.707 in X and Y.
      half = absv(rotation * Vector3{s.halfExtents.x, 0, 0}) +
             absv(rotation * Vector3{0, s.halfExtents.y, 0}) +
             absv(rotation * Vector3{0, 0, s.halfExtents.z});
      break;
    case ShapeKind::Sphere:
      half = {s.radius, s.radius, s.radius};
      break;
    case ShapeKind::Capsule: {
      Vector3 axis;
      axis[s.axis] = s.halfSegment;
      half = absv(rotation * axis) + Vector3{s.radius, s.radius, s.radius};
      break;
    }
  }
  return {c, half};
}

}  // namespace detail

Bounds Collider::bounds() const {
  if (!isActiveAndEnabled()) return {};
  const Transform* t = transform();
  return detail::ShapeBounds(detail::Scale(shapeDesc(), t->lossyScale()), t->position(),
                             t->rotation());
}

}  // namespace eng
