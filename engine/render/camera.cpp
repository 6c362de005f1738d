// Cameras and their screen/world conversions, scene settings, procedural poses and the renderer
// registry. Pure math: nothing here needs GL.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/render/render.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Camera.

Camera* Camera::main() {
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
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  const float nearZ = std::max(1e-4f, nearClipPlane);
  const float farZ = std::max(nearZ + 1e-3f, farClipPlane);
  if (orthographic) {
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
  return {0.5f + 0.5f * v.x / (z * tanHalf * aspect()), 0.5f + 0.5f * v.y / (z * tanHalf), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(Screen::width), vp.y * static_cast<float>(Screen::height), vp.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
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
    dir = (ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f}) - nearP).normalized();
  }
  return {nearP, dir};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const float w = static_cast<float>(std::max(1, Screen::width));
  const float h = static_cast<float>(std::max(1, Screen::height));
  return ViewportPointToRay({screen.x / w, screen.y / h, 0.0f});
}

// ---------------------------------------------------------------------------------------------
// Scene settings.

float RenderSettings::FogFactor(float d) {
  if (!fog) return 1.0f;
  d = std::max(0.0f, d);
  float f = 1.0f;
  switch (fogMode) {
    case FogMode::Linear: {
      const float span = fogEndDistance - fogStartDistance;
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
  if (sky->HasProperty("_GroundColor")) {
    bottom = sky->GetColor("_GroundColor");
  } else if (sky->HasProperty("_SkyTint")) {
    bottom = sky->GetColor("_SkyTint");
  } else {
    bottom = sky->color;
  }
}

// ---------------------------------------------------------------------------------------------
// Procedural poses.

namespace {

bool Contains(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < needle.size() && match; ++k) {
      match = std::tolower(static_cast<unsigned char>(haystack[i + k])) == needle[k];
    }
    if (match) return true;
  }
  return false;
}

bool IsOneOff(PoseKind k) { return k == PoseKind::Attack || k == PoseKind::Hit || k == PoseKind::Fire; }
bool IsLooping(PoseKind k) { return k == PoseKind::Walk || k == PoseKind::Idle; }

float OneOffLength(PoseKind k) {
  switch (k) {
    case PoseKind::Attack: return 0.5f;
    case PoseKind::Hit: return 0.3f;
    case PoseKind::Fire: return 0.6f;
    default: return 0.0f;
  }
}

// The looping motion the history last asked for (a Walk bool switched off means Idle).
PoseKind LastLooping(const Animator& a) {
  const std::vector<AnimatorCall>& h = a.history();
  for (auto it = h.rbegin(); it != h.rend(); ++it) {
    const PoseKind k = PoseKindOf(it->name);
    if (!IsLooping(k)) continue;
    if (it->kind == AnimatorCallKind::Bool) return it->value > 0.5f ? k : PoseKind::Idle;
    if (it->kind == AnimatorCallKind::Trigger || it->kind == AnimatorCallKind::Play ||
        it->kind == AnimatorCallKind::CrossFade) {
      return k;
    }
  }
  return PoseKind::None;
}

// Seconds since a death bool went on, or a negative number when none is on.
float DeathBoolAge(const Animator& a) {
  static constexpr const char* kNames[] = {"isDied", "isDead", "Died", "Dead", "Die", "Death"};
  bool on = false;
  for (const char* n : kNames) on = on || a.GetBool(n);
  if (!on) return -1.0f;
  const std::vector<AnimatorCall>& h = a.history();
  for (auto it = h.rbegin(); it != h.rend(); ++it) {
    if (it->kind == AnimatorCallKind::Bool && it->value > 0.5f &&
        PoseKindOf(it->name) == PoseKind::Death) {
      return static_cast<float>(std::max(0.0, Time::timeAsDouble - it->time));
    }
  }
  return 1e6f;  // set before the history we still hold: long fallen
}

}  // namespace

PoseKind PoseKindOf(std::string_view name) {
  if (Contains(name, "die") || Contains(name, "dead") || Contains(name, "death")) {
    return PoseKind::Death;
  }
  if (Contains(name, "attack")) return PoseKind::Attack;
  if (Contains(name, "hit")) return PoseKind::Hit;
  if (Contains(name, "fire")) return PoseKind::Fire;
  if (Contains(name, "walk") || Contains(name, "run")) return PoseKind::Walk;
  if (Contains(name, "idle")) return PoseKind::Idle;
  return PoseKind::None;
}

AnimPose ProceduralPose(const Animator& a) {
  AnimPose pose;
  if (!a.isActiveAndEnabled()) return pose;
  PoseKind kind = PoseKindOf(a.currentState());
  float t = a.stateTime();
  if (const float age = DeathBoolAge(a); age >= 0.0f) {
    kind = PoseKind::Death;
    t = age;
  }
  if (IsOneOff(kind) && t >= OneOffLength(kind)) {
    kind = LastLooping(a);
    t = Time::time;
  }
  pose.kind = kind;
  const float tau = 2.0f * Mathf::PI;
  switch (kind) {
    case PoseKind::None: break;
    case PoseKind::Idle: {
      const float s = 1.0f + 0.03f * std::sin(tau * t / 2.5f);
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {1.0f, s, 1.0f});
      break;
    }
    case PoseKind::Walk: {
      const float bob = 0.12f * std::fabs(std::sin(tau * 1.5f * t));
      const float roll = 3.0f * std::sin(tau * 1.5f * t);
      pose.local = Matrix4x4::TRS({0.0f, bob, 0.0f}, Quaternion::Euler(0.0f, 0.0f, roll),
                                  Vector3::one());
      break;
    }
    case PoseKind::Attack: {
      const float k = std::sin(Mathf::PI * Mathf::Clamp01(t / OneOffLength(kind)));
      pose.local = Matrix4x4::TRS({0.0f, 0.0f, 0.6f * k}, Quaternion::Euler(15.0f * k, 0.0f, 0.0f),
                                  Vector3::one());
      break;
    }
    case PoseKind::Hit: {
      pose.flash = 1.0f - Mathf::Clamp01(t / OneOffLength(kind));
      pose.flashColor = Color::red();
      break;
    }
    case PoseKind::Fire: {
      const float k = std::sin(Mathf::PI * t / 0.3f);
      const float s = 1.0f + 0.12f * k * k;
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {s, s, s});
      break;
    }
    case PoseKind::Death: {
      const float k = Mathf::Clamp01(t / 0.5f);
      const float eased = 1.0f - (1.0f - k) * (1.0f - k);
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::Euler(0.0f, 0.0f, 90.0f * eased),
                                  Vector3::one());
      break;
    }
  }
  return pose;
}

// ---------------------------------------------------------------------------------------------
// Renderer registry.

namespace {
// Live renderers, oldest first; the newest is current. Any destruction order is safe.
std::vector<Renderer*>& LiveRenderers() {
  static std::vector<Renderer*> live;
  return live;
}
}  // namespace

Renderer::Renderer() { LiveRenderers().push_back(this); }

Renderer::~Renderer() { std::erase(LiveRenderers(), this); }

Renderer* Renderer::Current() {
  const std::vector<Renderer*>& live = LiveRenderers();
  return live.empty() ? nullptr : live.back();
}

}  // namespace eng
