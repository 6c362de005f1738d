// Cameras and their screen/world conversions, scene settings and the renderer registry. Pure
// math: nothing here needs GL.
#include <algorithm>
#include <cmath>

#include "engine/render/render.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Camera.

Camera* Camera::main() {
  // Strict comparison means that among tagged cameras of equal depth the first in allCameras()
  // wins; the result is null when none carries the tag.
  Camera* best = nullptr;
  for (Camera* c : allCameras()) {
    if (!c->CompareTag("MainCamera")) continue;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

Camera* Camera::rendering() {
  Camera* best = nullptr;
  for (Camera* c : allCameras()) {
    // The highest depth wins, and on a tie a tagged camera displaces an untagged one. With
    // untagged 0, tagged 0 and untagged 1, the pick moves along the list and ends on the last.
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && c->CompareTag("MainCamera") && !best->CompareTag("MainCamera"))) {
      best = c;
    }
  }
  return best;
}

float Camera::aspect() const {
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height)
                            : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // Scale is forced to one, so a scaled camera object does not stretch the view.
  // ViewportToWorldPoint leaves scale out too, which keeps the two directions inverse.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  // The clamps keep the depth range from being empty: near 0 and far 0 become 0.0001 and 0.0011.
  const float nearZ = std::max(1e-4f, nearClipPlane);
  const float farZ = std::max(nearZ + 1e-3f, farClipPlane);
  if (orthographic) {
    // orthographicSize is half the view height, so size 5 at aspect 2 shows an area 20 wide and 10
    // high.
    const float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearZ, farZ);
  }
  return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-2f, 179.0f), aspect(), nearZ, farZ);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return {0.5f + 0.5f * v.x / w, 0.5f + 0.5f * v.y / h, v.z};
  }
  const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // Behind the camera the projection mirrors, as in the original engine.
  const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
  // At a 60 degree field of view tanHalf is about 0.577, so a point 10 ahead and 5.77 up lands at
  // y = 1, the top edge. The returned z is the unadjusted depth, which ViewportToWorldPoint needs
  // to get back to the same point.
  return {0.5f + 0.5f * v.x / (z * tanHalf * aspect()), 0.5f + 0.5f * v.y / (z * tanHalf), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(Screen::width), vp.y * static_cast<float>(Screen::height), vp.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // Viewport 0..1 becomes -1..1 around the centre. z is depth along the camera's forward axis, not
  // distance along the slanted ray.
  const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, z = viewport.z;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    local = {nx * tanHalf * aspect() * z, ny * tanHalf * z, z};
  }
  const Transform* t = transform();
  return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  // At least 1, so a zero-sized screen does not divide by zero.
  const float w = static_cast<float>(std::max(1, Screen::width));
  const float h = static_cast<float>(std::max(1, Screen::height));
  return ViewportToWorldPoint({screen.x / w, screen.y / h, screen.z});
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const Vector3 nearP = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  Vector3 dir;
  if (orthographic) {
    dir = transform()->forward();
  } else {
    // Two points with the same viewport x and y at depths one unit apart lie on one line through
    // the camera, so their difference gives the direction.
    dir = (ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f}) - nearP).normalized();
  }
  return {nearP, dir};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const float w = static_cast<float>(std::max(1, Screen::width));
  const float h = static_cast<float>(std::max(1, Screen::height));
  // The z is a placeholder: ViewportPointToRay substitutes its own depths.
  return ViewportPointToRay({screen.x / w, screen.y / h, 0.0f});
}

// ---------------------------------------------------------------------------------------------
// Scene settings.

float RenderSettings::FogFactor(float d) {
  // 1 means no fog and 0 means fully fogged.
  if (!fog) return 1.0f;
  d = std::max(0.0f, d);
  float f = 1.0f;
  switch (fogMode) {
    case FogMode::Linear: {
      const float span = fogEndDistance - fogStartDistance;
      // From 0 to 300, a distance of 75 gives 225 / 300 = 0.75. A near-zero span would blow up the
      // division, so it becomes a hard step at the end distance.
      f = std::fabs(span) > 1e-6f ? (fogEndDistance - d) / span : (d < fogEndDistance ? 1.0f : 0.0f);
      break;
    }
    case FogMode::Exponential: f = std::exp(-d * fogDensity); break;
    case FogMode::ExponentialSquared: {
      const float x = d * fogDensity;
      f = std::exp(-x * x);
      break;
    }
  }
  // Linear fog exceeds 1 before the start distance and drops below 0 past the end.
  return Mathf::Clamp01(f);
}

void RenderSettings::Reset() {
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  fogMode = FogMode::ExponentialSquared;
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
  ambientLight = {0.212f, 0.227f, 0.259f, 1.0f};
  // With no skybox, SkyColors falls back to its built-in gradient.
  skybox.reset();
}

void SkyColors(Color& top, Color& bottom) {
  const Material* sky = RenderSettings::skybox.get();
  if (!sky) {
    top = {0.32f, 0.52f, 0.82f, 1.0f};
    bottom = {0.78f, 0.84f, 0.90f, 1.0f};
    return;
  }
  top = sky->color;
  // _GroundColor takes priority over _SkyTint; a material with neither gives a flat sky of one
  // colour.
  if (sky->HasProperty("_GroundColor")) {
    bottom = sky->GetColor("_GroundColor");
  } else if (sky->HasProperty("_SkyTint")) {
    bottom = sky->GetColor("_SkyTint");
  } else {
    bottom = sky->color;
  }
}

// ---------------------------------------------------------------------------------------------
// Renderer registry.

namespace {
// Live renderers, oldest first; the newest is current. Any destruction order is safe.
std::vector<Renderer*>& LiveRenderers() {
  // Built on first use, so a Renderer constructed during static initialisation already finds the
  // list ready.
  static std::vector<Renderer*> live;
  return live;
}
}  // namespace

Renderer::Renderer() { LiveRenderers().push_back(this); }

// Removes by value from any position: with A, B, C alive, destroying B leaves C current, and
// destroying C then makes A current.
Renderer::~Renderer() { std::erase(LiveRenderers(), this); }

Renderer* Renderer::Current() {
  const std::vector<Renderer*>& live = LiveRenderers();
  return live.empty() ? nullptr : live.back();
}

}  // namespace eng
