// Procedural animation poses from an Animator's state and history.
#include "engine/render/pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/time.h"

namespace eng {

namespace {

// The needle must already be lower case, since only the haystack is folded. The cast to unsigned
// char is needed because std::tolower is undefined for negative char values.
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

// Death is left out on purpose of both groups: it neither ends nor loops, so ProceduralPose holds
// it.
bool IsOneOff(PoseKind k) { return k == PoseKind::Attack || k == PoseKind::Hit || k == PoseKind::Fire; }
bool IsLooping(PoseKind k) { return k == PoseKind::Walk || k == PoseKind::Idle; }

// Seconds. ProceduralPose also divides by this, which works only for the kinds IsOneOff accepts,
// as the others give 0.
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
  // Newest call first, so the latest request wins. Calls of other kinds are passed over and the
  // search goes on to older ones.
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
      // Clamped at 0 because the caller reads a negative age as "no death bool is on".
      return static_cast<float>(std::max(0.0, Time::timeAsDouble - it->time));
    }
  }
  return 1e6f;  // set before the history we still hold: long fallen
}

}  // namespace

// Matches substrings and the first hit wins, so the order of tests is the priority: "WalkAttack"
// gives Attack, not Walk.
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
  // A death bool overrides whatever state is current, and its own age replaces the state time so
  // the fall starts from upright.
  if (const float age = DeathBoolAge(a); age >= 0.0f) {
    kind = PoseKind::Death;
    t = age;
  }
  if (IsOneOff(kind) && t >= OneOffLength(kind)) {
    kind = LastLooping(a);
    // The state time belongs to the finished one-off. Walk and Idle are periodic, so the running
    // game clock serves as their phase.
    t = Time::time;
  }
  pose.kind = kind;
  const float tau = 2.0f * Mathf::PI;
  switch (kind) {
    case PoseKind::None: break;
    case PoseKind::Idle: {
      // One breath takes 2.5 s, with height between 0.97 and 1.03.
      const float s = 1.0f + 0.03f * std::sin(tau * t / 2.5f);
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {1.0f, s, 1.0f});
      break;
    }
    case PoseKind::Walk: {
      // The absolute value gives two hops per 1.5 Hz sway cycle, so one hop for each side the body
      // rolls to.
      const float bob = 0.12f * std::fabs(std::sin(tau * 1.5f * t));
      const float roll = 3.0f * std::sin(tau * 1.5f * t);
      pose.local = Matrix4x4::TRS({0.0f, bob, 0.0f}, Quaternion::Euler(0.0f, 0.0f, roll),
                                  Vector3::one());
      break;
    }
    case PoseKind::Attack: {
      // Half a sine: 0 at the start, 1 at 0.25 s (0.6 forward, 15 degrees), and back to 0 at 0.5
      // s, so the switch to the looping motion starts from rest.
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
      // Squaring makes both half waves grow the model: two pulses in 0.6 s, peaking at scale 1.12
      // at 0.15 s and 0.45 s.
      const float k = std::sin(Mathf::PI * t / 0.3f);
      const float s = 1.0f + 0.12f * k * k;
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), {s, s, s});
      break;
    }
    case PoseKind::Death: {
      // Ease-out: at 0.25 s k is 0.5 and eased 0.75, so 67.5 degrees. The clamp keeps the body at
      // 90 for any later time, including the 1e6 from DeathBoolAge.
      const float k = Mathf::Clamp01(t / 0.5f);
      const float eased = 1.0f - (1.0f - k) * (1.0f - k);
      pose.local = Matrix4x4::TRS(Vector3::zero(), Quaternion::Euler(0.0f, 0.0f, 90.0f * eased),
                                  Vector3::one());
      break;
    }
  }
  return pose;
}

}  // namespace eng
