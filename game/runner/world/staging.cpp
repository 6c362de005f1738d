/*
 * Measures models and places cameras around them. RendererBounds walks an object tree and merges
 * mesh corners into one world box. KeepCameraOutside and FrameFigure take such boxes and slide a
 * camera position backwards along its view direction, leaving the direction itself unchanged.
 * Nothing is kept between calls.
 */
#include "game/runner/world/staging.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render.h"

namespace Gorgostomp {

namespace {

// Adds the box of every enabled MeshRenderer on the active object `t` and below it, in the
// order GetComponentsInChildren lists them (so the float sums match it), without a list.
void AddRendererBounds(const eng::Transform* t, eng::Bounds& out, bool& any) {
  eng::GameObject* go = t->gameObject();
  // An inactive object ends the walk here, so its whole subtree is left out.
  if (!go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    auto* r = dynamic_cast<eng::MeshRenderer*>(c.get());
    if (!r || !r->enabled()) continue;
    auto* filter = r->GetComponent<eng::MeshFilter>();
    if (!filter || !filter->mesh) continue;
    const eng::Bounds local = filter->mesh->bounds();
    const eng::Matrix4x4 m = r->transform()->localToWorldMatrix();
    // Each bit of corner picks the sign on one axis: corner 5 (binary 101) is +x, -y, +z. All
    // eight are transformed because a rotated box can have its world extremes at any of them.
    for (int corner = 0; corner < 8; ++corner) {
      const eng::Vector3 e{corner & 1 ? local.extents.x : -local.extents.x,
                           corner & 2 ? local.extents.y : -local.extents.y,
                           corner & 4 ? local.extents.z : -local.extents.z};
      const eng::Vector3 p = m.MultiplyPoint3x4(local.center + e);
      // The first point replaces whatever out held. Encapsulating into a default box instead could
      // pull in a point that belongs to no mesh.
      if (!any) {
        out = {p, eng::Vector3::zero()};
        any = true;
      } else {
        out.Encapsulate(p);
      }
    }
  }
  for (const eng::Transform* child : t->children()) AddRendererBounds(child, out, any);
}

}  // namespace

bool RendererBounds(eng::GameObject* go, eng::Bounds& out) {
  if (!go) return false;
  bool any = false;
  AddRendererBounds(go->transform(), out, any);
  return any;
}

eng::Vector3 KeepCameraOutside(eng::Vector3 position, eng::Vector3 forward,
                               const std::vector<eng::Bounds>& boxes, float margin) {
  const eng::Vector3 back = forward.normalized() * -1.0f;
  auto inside = [&](eng::Vector3 p) {
    for (const eng::Bounds& b : boxes) {
      const eng::Bounds grown{b.center, b.extents + eng::Vector3::one() * margin};
      if (grown.Contains(p)) return true;
    }
    return false;
  };
  eng::Vector3 p = position;
  // The position is tested before every step, so a clear one is returned untouched. After
  // kMaxBackOff the search gives up, and the result may still be inside a box.
  for (float moved = 0.0f; inside(p) && moved < kMaxBackOff; moved += 0.25f) p = p + back * 0.25f;
  return p;
}

eng::Vector3 FrameFigure(eng::Vector3 position, eng::Vector3 forward, const eng::Bounds& box,
                         float verticalFovDeg, float aspect) {
  const eng::Vector3 f = forward.normalized();
  const float halfV = verticalFovDeg * 0.5f * eng::Mathf::Deg2Rad;
  // Turns the vertical half angle into the horizontal one: 30 degrees at aspect 0.5 gives about
  // 16, which is then the tighter limit.
  const float halfH = std::atan(std::tan(halfV) * std::max(0.1f, aspect));
  const float half = std::min(halfV, halfH);
  const float radius = box.extents.magnitude() * 1.1f;
  // Sine, not tangent, because the view's edge touches the sphere at a tangent: radius 2 at a half
  // angle of 30 degrees needs distance 4. The floor of 0.05 rad keeps the divisor away from zero.
  const float need = radius / std::sin(std::max(0.05f, half));
  const float have = eng::Vector3::Dot(box.center - position, f);
  return have >= need ? position : position - f * (need - have);
}

}  // namespace Gorgostomp
