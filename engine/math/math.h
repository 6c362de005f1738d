// engine/math: vectors, quaternions, colours, matrices and scalar helpers.
//
// Contract
// - Conventions follow the engine the game was designed on: left-handed, Y up, Z forward.
// - Euler angles are in degrees and apply Z first, then X, then Y
//   (Quaternion::Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
// - eulerAngles() returns each angle in [0, 360).
// - Functions that take a "t" clamp it to [0, 1] unless their name says Unclamped.
// - Mathf::Sign(0) is 1. Normalising a (near) zero vector gives zero.
// - Everything here is a plain value type: no allocation, no global state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// A namespace in struct form: nothing here holds state. The trigonometric wrappers work in
// radians, whereas the helpers with Angle in their name work in degrees, so convert between the
// two with Deg2Rad and Rad2Deg.
struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // Far below float rounding error at everyday magnitudes (1 + Epsilon is still 1), so it is no
  // use as a general tolerance. Approximately uses it only as a floor.
  static constexpr float Epsilon = 1.17549435e-38f;
  static constexpr float Infinity = INFINITY;

  static float Abs(float v) { return std::fabs(v); }
  // The most negative int has no positive counterpart, so it must not be passed in.
  static int Abs(int v) { return v < 0 ? -v : v; }
  static float Min(float a, float b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static int Min(int a, int b) { return a < b ? a : b; }
  static int Max(int a, int b) { return a > b ? a : b; }
  static float Sqrt(float v) { return std::sqrt(v); }
  // Radians: Sin(30 * Deg2Rad) is about 0.5.
  static float Sin(float v) { return std::sin(v); }
  static float Cos(float v) { return std::cos(v); }
  static float Tan(float v) { return std::tan(v); }
  static float Asin(float v) { return std::asin(v); }
  // NaN outside [-1, 1]. A dot product of two unit vectors can land just past 1 through rounding,
  // so clamp it before calling this.
  static float Acos(float v) { return std::acos(v); }
  static float Atan(float v) { return std::atan(v); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static float Pow(float b, float e) { return std::pow(b, e); }
  static float Exp(float v) { return std::exp(v); }
  static float Log(float v) { return std::log(v); }
  static float Floor(float v) { return std::floor(v); }
  static float Ceil(float v) { return std::ceil(v); }
  // Rounds half to even, as the original engine does.
  static float Round(float v) { return std::nearbyint(v); }
  // Floors before the cast because a cast alone truncates toward zero: -1.5 must give -2, not -1.
  // The value has to fit in an int, as an out-of-range cast is undefined.
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
  // Ties go to the even neighbour, as in Round: 2.5 gives 2 and 3.5 gives 4.
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  // Expects lo <= hi. NaN fails both comparisons and comes back unchanged, so clamping does not
  // filter it out.
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Inverse of Lerp, and a may be the larger end: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
  // The equality test avoids dividing by zero when the range is empty.
  static float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
  }
  // Wraps with floor rather than a remainder so that negative input also lands in range:
  // Repeat(-30, 360) has floor -1 and gives 330. The clamp absorbs rounding at the two ends, and
  // length must not be zero.
  static float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  // Folds a sawtooth of twice the length into a triangle wave: with length 3, t = 4 stays 4 after
  // Repeat and gives 3 - |4 - 3| = 2.
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }
  // Shortest signed difference between two angles in degrees, in [-180, 180].
  static float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference of -340 wraps to 20. From 10 to 350 it wraps to 340, which
    // the next line turns into -20. Exactly opposite angles give +180.
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
  }
  // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  static float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself stops overshoot and lands on the exact value, so callers can test
    // for arrival with ==. A negative maxDelta skips this exit and moves away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta instead of target to take the short way round. From 350 to 10 with a
    // step of 5 this moves toward 370 and gives 355; the result may therefore leave [0, 360).
    return MoveTowards(current, current + delta, maxDelta);
  }
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t^2 - 2t^3 has zero slope at both ends, so motion eases in and out: t = 0.25
    // becomes 0.15625, while 0.5 stays 0.5.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }
  static bool Approximately(float a, float b) {
    // The tolerance scales with the larger operand: near 1000 it is about 0.001. The Epsilon floor
    // is what lets 0 match 0, since the comparison is strict and the relative part would be zero.
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float maxSpeed, float deltaTime);
};

// A plain pair of floats that starts at zero. The arithmetic operators return new values, and the
// compound ones are built on them.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // The cutoff avoids dividing by a vanishing length: (3e-6, 4e-6) has length 5e-6 and yields
    // zero. Callers that need a real direction must check for a zero result.
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  // Equality is approximate (squared distance below 1e-10), as in the original engine.
  bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  // Approximate equality is not transitive: points at 0, 0.8e-5 and 1.6e-5 on one axis match their
  // neighbours, but the outer two differ. Do not use it for hashing or ordering.
  bool operator!=(Vector2 o) const { return !(*this == o); }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

// The 3D counterpart of Vector2, with the same cutoff in normalized() and the same tolerance in
// ==.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // Explicit, like the conversion back to Vector2 below, so a change of dimension has to be
  // written out. Going up sets z to 0; going down drops z.
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  // The index must be 0, 1 or 2. There is no range check, and whatever is not 0 or 1 selects z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  // A vector no longer than the cutoff becomes zero here; its old value is lost.
  void Normalize() { *this = normalized(); }
  constexpr explicit operator Vector2() const { return {x, y}; }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: Cross(right, up) is forward, and swapping the arguments negates the result.
  // Parallel inputs give zero, so check before normalising it into an axis.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude();
  }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Works per component, so the result can be a point that is neither input: (1, 5, 0) and (3, 2,
  // 4) give (1, 2, 0). With Max it yields the corners of an enclosing box.
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 direction, Vector3 normal);
  // Unsigned angle in degrees, in [0, 180].
  static float Angle(Vector3 from, Vector3 to);
  // Angle in degrees, positive when the turn from `from` to `to` is clockwise about `axis`
  // (seen looking along the axis), in [-180, 180].
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // Equality is approximate (squared distance below 1e-10), as in the original engine.
  bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  bool operator!=(Vector3 o) const { return !(*this == o); }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// A rotation stored with the vector part first and w last. The default is identity, not all zeros.
// The constructor takes its values as given and does not normalise them.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Degrees; Z is applied first, then X, then Y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation whose forward (Z) looks along `forward` with its up as close to `upwards` as it gets.
  // A zero forward gives identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // This is the conjugate, which equals the inverse only at unit length. For a quaternion of
  // length 2, multiplying it by this result gives w = 4 instead of identity.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // For unit quaternions this is the cosine of half the angle between the rotations. Its sign
  // depends on representation, since q and -q describe the same rotation.
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations, in [0, 180].
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  Quaternion normalized() const;
  // Degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  // Not commutative: in a * b the rotation b is applied first, then a. The product of two unit
  // quaternions is again unit length apart from rounding, which builds up over long chains.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // True when both describe (almost) the same rotation, as in the original engine.
  bool operator==(Quaternion o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
  // Assumes unit length. The threshold treats rotations up to about 0.16 degrees apart as equal.
  // The dot product keeps its sign, so q and -q compare as different.
  bool operator!=(Quaternion o) const { return !(*this == o); }
};

// Float channels with 1 as full intensity; the default is opaque black. The arithmetic does not
// clamp, so sums and products may leave [0, 1].
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Not pure (1, 1, 0): the channels equal bytes 255, 235 and 4.
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // From 0..255 channels.
  static constexpr Color FromBytes(int r8, int g8, int b8, int a8 = 255) {
    // Dividing by 255 rather than 256 maps 255 to exactly 1. Inputs are not clamped.
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }
  // Parses "#RRGGBB" or "#RRGGBBAA" (the '#' is optional). Returns false on bad text.
  static bool TryParseHtml(const std::string& text, Color& out);
  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }

  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scales alpha too: white() * 0.5f is half-transparent grey. To dim a colour and keep it opaque,
  // restore a afterwards.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  bool operator==(Color o) const {
    return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f &&
           std::fabs(b - o.b) < 1e-5f && std::fabs(a - o.a) < 1e-5f;
  }
  bool operator!=(Color o) const { return !(*this == o); }
};

// Stored as the minimum corner plus a size. Width and height are expected to be non-negative; with
// a negative one, Contains is false for every point.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // The minimum edges are inside and the maximum edges outside, so a point on the border shared by
  // two adjacent rectangles belongs to just one of them.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool Overlaps(const Rect& o) const {
    // Strict comparisons, so rectangles that only touch do not overlap: one spanning x 0 to 10 and
    // one starting at x = 10 give false.
    return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
  }
};

// Column-major 4x4 matrix; m[col * 4 + row]. Transforms column vectors: v' = M * v.
struct Matrix4x4 {
  // Starts as identity, which is why identity() can return an empty initialiser. For an affine
  // transform the translation sits in m[12], m[13] and m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // Left-handed perspective (camera looks along +Z) producing GL clip space (z in [-1, 1]).
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // Takes row first although storage runs by column: at(0, 3) is m[12]. Neither index is checked.
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
};

// An axis-aligned box in world space.
struct Bounds {
  // A default Bounds is a zero-size box at the origin, not an empty one. To grow a box around
  // points, start it at the first point, or the origin is included.
  Vector3 center;
  Vector3 extents;  // half the size

  // Does not sort its arguments: mn must not exceed mx on any axis, or extents turns negative.
  // Corners (0, 0, 0) and (4, 2, 6) give centre and extents of (2, 1, 3).
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  // Inclusive of the faces.
  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& o) const;
  Vector3 ClosestPoint(Vector3 p) const;
  void Encapsulate(Vector3 p);
  void Encapsulate(const Bounds& b);
};

// Plain triangle-mesh data shared by the path's road mesh and the renderer's primitives.
struct MeshData {
  // Parallel arrays: entry i of each per-vertex array describes vertex i. The struct does not
  // enforce matching lengths, so whoever fills it must keep them in step.
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  // Vertices can be shared between triangles: a quad takes four vertices and six indices. Swapping
  // two indices of a triangle flips the side it faces.
  std::vector<uint32_t> indices;  // three per triangle, clockwise seen from the front
  std::vector<Color> colors;      // per vertex, times the material colour; empty (or any other
                                  // size than vertices) draws white
};

}  // namespace eng
