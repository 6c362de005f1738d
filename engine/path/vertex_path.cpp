#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/path/path.h"

namespace eng {

namespace {

// Arc length is tabulated at this many equal steps of t per segment, then inverted exactly.
constexpr int kSteps = 32;
// The closest-point index: edges per chunk and chunks per group.
constexpr int kChunkEdges = 16;
constexpr int kGroupChunks = 8;
// Beyond this many vertices the spacing is widened (a sign of a bad spacing setting).
constexpr double kMaxEdges = 4'000'000.0;

using Segment = std::array<Vector3, 4>;

struct D3 {
  double x = 0, y = 0, z = 0;
};

D3 Derivative(const Segment& p, double t) {
  double u = 1.0 - t;
  double a = 3.0 * u * u, b = 6.0 * u * t, c = 3.0 * t * t;
  return {(p[1].x - p[0].x) * a + (p[2].x - p[1].x) * b + (p[3].x - p[2].x) * c,
          (p[1].y - p[0].y) * a + (p[2].y - p[1].y) * b + (p[3].y - p[2].y) * c,
          (p[1].z - p[0].z) * a + (p[2].z - p[1].z) * b + (p[3].z - p[2].z) * c};
}

double Speed(const Segment& p, double t) {
  D3 d = Derivative(p, t);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Vector3 Point(const Segment& p, double t) {
  double u = 1.0 - t;
  double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
  return {static_cast<float>(p[0].x * b0 + p[1].x * b1 + p[2].x * b2 + p[3].x * b3),
          static_cast<float>(p[0].y * b0 + p[1].y * b1 + p[2].y * b2 + p[3].y * b3),
          static_cast<float>(p[0].z * b0 + p[1].z * b1 + p[2].z * b2 + p[3].z * b3)};
}

// Five-point Gauss-Legendre quadrature of the speed over [t0, t1].
double ArcLength(const Segment& p, double t0, double t1) {
  static constexpr double kX[5] = {0.0, -0.5384693101056831, 0.5384693101056831,
                                   -0.9061798459386640, 0.9061798459386640};
  static constexpr double kW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                   0.2369268850561891, 0.2369268850561891};
  double mid = 0.5 * (t0 + t1), half = 0.5 * (t1 - t0);
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) sum += kW[i] * Speed(p, mid + half * kX[i]);
  return sum * half;
}

// Any unit vector perpendicular to `t`.
Vector3 Perpendicular(Vector3 t) {
  Vector3 ref = std::fabs(t.y) > 0.999f ? Vector3::forward() : Vector3::up();
  return (ref - t * Vector3::Dot(t, ref)).normalized();
}

Vector3 OrthoNormal(Vector3 v, Vector3 t) {
  Vector3 r = (v - t * Vector3::Dot(t, v)).normalized();
  return r.sqrMagnitude() > 0.0f ? r : Perpendicular(t);
}

// Carries the frame's normal from one vertex to the next by two reflections, which keeps the
// frame from twisting (the rotation-minimising frame).
Vector3 Propagate(Vector3 x0, Vector3 x1, Vector3 t0, Vector3 t1, Vector3 r0) {
  Vector3 v1 = x1 - x0;
  float c1 = Vector3::Dot(v1, v1);
  Vector3 rL = r0, tL = t0;
  if (c1 > 1e-20f) {
    rL = r0 - v1 * (2.0f / c1 * Vector3::Dot(v1, r0));
    tL = t0 - v1 * (2.0f / c1 * Vector3::Dot(v1, t0));
  }
  Vector3 v2 = t1 - tL;
  float c2 = Vector3::Dot(v2, v2);
  Vector3 r1 = c2 > 1e-20f ? rL - v2 * (2.0f / c2 * Vector3::Dot(v2, rL)) : rL;
  return OrthoNormal(r1, t1);
}

// Rotates v about the unit axis k by `radians` (the same handedness as Vector3::Cross).
Vector3 RotateAbout(Vector3 v, Vector3 k, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return v * c + Vector3::Cross(k, v) * s + k * (Vector3::Dot(k, v) * (1.0f - c));
}

// max(x, 0) and clamp to [0, 1] without comparisons, so the loops using them vectorise.
// Both are exact: x + |x| is 2x or 0, and g - (g - 1) is exactly 1 for 1 <= g < 2^24.
inline float MaxZero(float x) {
  return 0.5f * (x + std::fabs(x));
}
inline float Clamp01Exact(float x) {
  float g = MaxZero(x);
  return g - MaxZero(g - 1.0f);
}

// Squared distance from p to box i. No branches, so loops over boxes run in vector registers.
inline float BoxDistanceSq(const float* cx, const float* cy, const float* cz, const float* hx,
                           const float* hy, const float* hz, int i, Vector3 p) {
  float ex = MaxZero(std::fabs(p.x - cx[i]) - hx[i]);
  float ey = MaxZero(std::fabs(p.y - cy[i]) - hy[i]);
  float ez = MaxZero(std::fabs(p.z - cz[i]) - hz[i]);
  return ex * ex + ey * ey + ez * ez;
}

// Index of the smallest of count >= 1 squared distances (the first one on a tie). It compares
// the bit patterns, which order like the values for non-negative floats, because integer
// selects compile without branches: the order of the distances is unpredictable.
inline int Nearest(const float* distSq, int count) {
  int arg = 0;
  int32_t least = std::bit_cast<int32_t>(distSq[0]);
  for (int i = 1; i < count; ++i) {
    const int32_t bits = std::bit_cast<int32_t>(distSq[i]);
    const bool nearer = bits < least;
    least = nearer ? bits : least;
    arg = nearer ? i : arg;
  }
  return arg;
}

bool IsIdentity(const Matrix4x4& m) {
  Matrix4x4 id;
  for (int i = 0; i < 16; ++i) {
    if (m.m[i] != id.m[i]) return false;
  }
  return true;
}

}  // namespace

VertexPath::VertexPath() : VertexPath(BezierPath{}) {}

VertexPath::VertexPath(const BezierPath& bezier, float maxSpacing) : closed_(bezier.isClosed()) {
  if (!(maxSpacing > 0.0f) || !std::isfinite(maxSpacing)) {
    Log::Warn("VertexPath: bad vertex spacing " + std::to_string(maxSpacing) + ", using 0.1");
    maxSpacing = 0.1f;
  }
  const int numSegments = bezier.NumSegments();
  std::vector<Segment> segs(static_cast<size_t>(numSegments));
  std::vector<double> table(static_cast<size_t>(numSegments) * (kSteps + 1));
  std::vector<double> segStart(static_cast<size_t>(numSegments) + 1, 0.0);
  for (int s = 0; s < numSegments; ++s) {
    segs[s] = bezier.GetSegment(s);
    double* tab = &table[static_cast<size_t>(s) * (kSteps + 1)];
    tab[0] = 0.0;
    for (int k = 0; k < kSteps; ++k) {
      tab[k + 1] = tab[k] + ArcLength(segs[s], double(k) / kSteps, double(k + 1) / kSteps);
    }
    segStart[s + 1] = segStart[s] + tab[kSteps];
  }
  const double total = segStart[numSegments];

  if (numSegments == 0 || !(total > 1e-7) || !std::isfinite(total)) {
    // Nothing to sample: a single vertex at the first anchor.
    if (numSegments > 0 && !std::isfinite(total))
      Log::Warn("VertexPath: path points are not finite");
    Vector3 p = bezier.points().empty() ? Vector3::zero() : bezier.points()[0];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) p = Vector3::zero();
    localPoints_ = {p};
    localTangents_ = {Vector3::forward()};
    localNormals_ = {Vector3::up()};
    localCumulative_ = {0.0f};
    UpdateWorld();
    return;
  }

  double edgesWanted = std::ceil(total / maxSpacing - 1e-9);
  if (edgesWanted > kMaxEdges) {
    Log::Warn("VertexPath: spacing " + std::to_string(maxSpacing) + " is too fine for length " +
              std::to_string(total) + "; widening it");
    edgesWanted = kMaxEdges;
  }
  int numEdges = std::max(static_cast<int>(edgesWanted), closed_ ? 3 : 1);
  const double spacing = total / numEdges;
  const int numPoints = closed_ ? numEdges : numEdges + 1;

  localPoints_.resize(static_cast<size_t>(numPoints));
  localTangents_.resize(static_cast<size_t>(numPoints));
  std::vector<bool> needsTangent(static_cast<size_t>(numPoints), false);
  int seg = 0, step = 0;
  for (int j = 0; j < numPoints; ++j) {
    double target = j * spacing;
    double t = 1.0;
    if (!closed_ && j == numEdges) {
      seg = numSegments - 1;
    } else {
      while (seg + 1 < numSegments && target > segStart[seg + 1]) {
        ++seg;
        step = 0;
      }
      const double local = target - segStart[seg];
      const double* tab = &table[static_cast<size_t>(seg) * (kSteps + 1)];
      while (step + 1 < kSteps && local > tab[step + 1]) ++step;
      // Safeguarded Newton on s(t) = local inside this step's bracket.
      const double t0 = double(step) / kSteps;
      double lo = t0, hi = double(step + 1) / kSteps;
      double span = tab[step + 1] - tab[step];
      t = span > 0.0 ? lo + (hi - lo) * std::clamp((local - tab[step]) / span, 0.0, 1.0) : lo;
      for (int iter = 0; iter < 30; ++iter) {
        double f = tab[step] + ArcLength(segs[seg], t0, t) - local;
        if (std::fabs(f) <= 1e-10 * std::max(1.0, total)) break;
        if (f > 0.0) {
          hi = t;
        } else {
          lo = t;
        }
        double speed = Speed(segs[seg], t);
        double next = speed > 1e-12 ? t - f / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        t = next;
      }
    }
    localPoints_[j] = Point(segs[seg], t);
    D3 d = Derivative(segs[seg], t);
    double m = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (m > 1e-9) {
      localTangents_[j] = {static_cast<float>(d.x / m), static_cast<float>(d.y / m),
                           static_cast<float>(d.z / m)};
    } else {
      needsTangent[j] = true;
    }
  }
  // Where the curve stops for a moment (a control on its anchor) take the neighbours' chord.
  for (int j = 0; j < numPoints; ++j) {
    if (!needsTangent[j]) continue;
    int a = j > 0 ? j - 1 : (closed_ ? numPoints - 1 : 0);
    int b = j + 1 < numPoints ? j + 1 : (closed_ ? 0 : numPoints - 1);
    Vector3 chord = (localPoints_[b] - localPoints_[a]).normalized();
    localTangents_[j] = chord.sqrMagnitude() > 0.0f ? chord : Vector3::forward();
  }

  // Normals: rotation-minimising frames from world up.
  localNormals_.resize(static_cast<size_t>(numPoints));
  localNormals_[0] = OrthoNormal(Vector3::up(), localTangents_[0]);
  for (int j = 0; j + 1 < numPoints; ++j) {
    localNormals_[j + 1] = Propagate(localPoints_[j], localPoints_[j + 1], localTangents_[j],
                                     localTangents_[j + 1], localNormals_[j]);
  }
  if (closed_) {
    // The frame carried once round generally arrives twisted; spread that twist evenly.
    Vector3 t0 = localTangents_[0], r0 = localNormals_[0];
    Vector3 rEnd = Propagate(localPoints_[numPoints - 1], localPoints_[0],
                             localTangents_[numPoints - 1], t0, localNormals_[numPoints - 1]);
    float twist = std::atan2(Vector3::Dot(t0, Vector3::Cross(rEnd, r0)), Vector3::Dot(rEnd, r0));
    if (std::fabs(twist) > 1e-6f) {
      for (int j = 1; j < numPoints; ++j) {
        Vector3 r = RotateAbout(localNormals_[j], localTangents_[j], twist * j / numPoints);
        localNormals_[j] = OrthoNormal(r, localTangents_[j]);
      }
    }
  }

  localCumulative_.resize(static_cast<size_t>(numEdges) + 1);
  for (int e = 0; e <= numEdges; ++e) localCumulative_[e] = static_cast<float>(e * spacing);
  localCumulative_[numEdges] = static_cast<float>(total);
  localLength_ = static_cast<float>(total);
  localSpacing_ = static_cast<float>(spacing);
  UpdateWorld();
}

void VertexPath::SetTransform(Vector3 position, Quaternion rotation, Vector3 scale) {
  localToWorld_ = Matrix4x4::TRS(position, rotation.normalized(), scale);
  float sx = std::fabs(scale.x), sy = std::fabs(scale.y), sz = std::fabs(scale.z);
  float smax = std::max(sx, std::max(sy, sz));
  uniformScale_ = smax - std::min(sx, std::min(sy, sz)) <= 1e-6f * smax;
  UpdateWorld();
}

void VertexPath::UpdateWorld() {
  const int n = NumPoints();
  numEdges_ = n < 2 ? 0 : (closed_ ? n : n - 1);
  lastEdge_ = std::max(numEdges_ - 1, 0);
  const int ends = std::max({numEdges_ + 1, n, 2});
  const bool identity = IsIdentity(localToWorld_);
  points_.resize(static_cast<size_t>(ends));
  tangents_.resize(static_cast<size_t>(ends));
  normals_.resize(static_cast<size_t>(ends));
  rotations_.resize(static_cast<size_t>(ends));
  for (int i = 0; i < ends; ++i) {
    const int j = i < n ? i : 0;  // the repeated first vertex of a closed path
    if (identity) {
      points_[i] = localPoints_[j];
      tangents_[i] = localTangents_[j];
      normals_[i] = localNormals_[j];
    } else {
      points_[i] = localToWorld_.MultiplyPoint3x4(localPoints_[j]);
      Vector3 t = localToWorld_.MultiplyVector(localTangents_[j]).normalized();
      tangents_[i] = t.sqrMagnitude() > 0.0f ? t : localTangents_[j];
      normals_[i] = OrthoNormal(localToWorld_.MultiplyVector(localNormals_[j]), tangents_[i]);
    }
    rotations_[i] = Quaternion::LookRotation(tangents_[i], normals_[i]);
    // Each rotation in the same hemisphere as the one before, so neighbours blend the short way.
    if (i > 0 && Quaternion::Dot(rotations_[i - 1], rotations_[i]) < 0.0f) {
      const Quaternion& q = rotations_[i];
      rotations_[i] = {-q.x, -q.y, -q.z, -q.w};
    }
  }

  if (identity) {
    cumulative_ = localCumulative_;
  } else if (uniformScale_) {
    // Every edge stretches by the same factor, so the spacing stays even.
    double s =
        Vector3{localToWorld_.at(0, 0), localToWorld_.at(1, 0), localToWorld_.at(2, 0)}.magnitude();
    cumulative_.resize(localCumulative_.size());
    for (size_t e = 0; e < cumulative_.size(); ++e) {
      cumulative_[e] = static_cast<float>(localCumulative_[e] * s);
    }
  } else {
    // Scale each edge's arc by how much the transform stretches its chord.
    cumulative_.assign(localCumulative_.size(), 0.0f);
    double run = 0.0;
    for (int e = 0; e < numEdges_; ++e) {
      double arc = double(localCumulative_[e + 1]) - localCumulative_[e];
      double localChord = Vector3::Distance(localPoints_[e], localPoints_[(e + 1) % n]);
      double worldChord = Vector3::Distance(points_[e], points_[e + 1]);
      run += localChord > 1e-12 ? arc * worldChord / localChord : worldChord;
      cumulative_[e + 1] = static_cast<float>(run);
    }
  }
  length_ = cumulative_.back();
  invEdgeDistance_.assign(static_cast<size_t>(std::max(numEdges_, 1)), 0.0f);
  for (int e = 0; e < numEdges_; ++e) {
    float d = cumulative_[e + 1] - cumulative_[e];
    invEdgeDistance_[e] = d > 0.0f ? 1.0f / d : 0.0f;
  }
  times_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) times_[i] = length_ > 0.0f ? cumulative_[i] / length_ : 0.0f;
  edgesPerUnit_ = length_ > 0.0f ? numEdges_ / length_ : 0.0f;
  BuildChunks();
}

void VertexPath::BuildChunks() {
  EdgeChunks& c = chunks_;
  c = {};
  if (numEdges_ == 0) return;
  c.chunkCount = (numEdges_ + kChunkEdges - 1) / kChunkEdges;
  const size_t padded = static_cast<size_t>(c.chunkCount) * kChunkEdges;
  for (auto* v : {&c.ax, &c.ay, &c.az, &c.dx, &c.dy, &c.dz, &c.invLengthSq}) v->resize(padded);
  for (size_t i = 0; i < padded; ++i) {
    const int e = std::min(static_cast<int>(i), numEdges_ - 1);
    Vector3 a = points_[e], d = points_[e + 1] - points_[e];
    float lsq = d.sqrMagnitude();
    c.ax[i] = a.x, c.ay[i] = a.y, c.az[i] = a.z;
    c.dx[i] = d.x, c.dy[i] = d.y, c.dz[i] = d.z;
    c.invLengthSq[i] = lsq > 0.0f ? 1.0f / lsq : 0.0f;
  }
  c.groupCount = (c.chunkCount + kGroupChunks - 1) / kGroupChunks;
  auto resize = [](Boxes& b, int n) {
    for (auto* v : {&b.cx, &b.cy, &b.cz, &b.hx, &b.hy, &b.hz}) v->resize(static_cast<size_t>(n));
  };
  resize(c.chunkBoxes, c.groupCount * kGroupChunks);
  resize(c.groupBoxes, c.groupCount);
  auto setBox = [this](Boxes& b, int slot, int firstEdge, int lastEdge) {
    if (firstEdge > lastEdge) {
      // Padding: a box at infinite distance.
      b.cx[slot] = b.cy[slot] = b.cz[slot] = 0.0f;
      b.hx[slot] = b.hy[slot] = b.hz[slot] = -std::numeric_limits<float>::infinity();
      return;
    }
    Vector3 lo = points_[firstEdge], hi = lo;
    for (int i = firstEdge; i <= lastEdge + 1; ++i) {
      lo = Vector3::Min(lo, points_[i]);
      hi = Vector3::Max(hi, points_[i]);
    }
    Vector3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // Grown by far more than rounding, so a box is never farther than an edge inside it.
    float margin = 1e-5f * (1.0f + std::max({std::fabs(centre.x), std::fabs(centre.y),
                                             std::fabs(centre.z), half.x, half.y, half.z}));
    b.cx[slot] = centre.x, b.cy[slot] = centre.y, b.cz[slot] = centre.z;
    b.hx[slot] = half.x + margin, b.hy[slot] = half.y + margin, b.hz[slot] = half.z + margin;
  };
  const int lastEdge = numEdges_ - 1;
  for (int k = 0; k < c.groupCount * kGroupChunks; ++k) {
    setBox(c.chunkBoxes, k, k * kChunkEdges, std::min((k + 1) * kChunkEdges - 1, lastEdge));
  }
  const int groupEdges = kGroupChunks * kChunkEdges;
  for (int g = 0; g < c.groupCount; ++g) {
    setBox(c.groupBoxes, g, g * groupEdges, std::min((g + 1) * groupEdges - 1, lastEdge));
  }
}

float VertexPath::ResolveDistance(float d, EndOfPathInstruction e) const {
  if (d >= 0.0f && d <= length_) return d;  // also false for NaN
  if (!(length_ > 0.0f) || !std::isfinite(d)) return 0.0f;
  switch (e) {
    case EndOfPathInstruction::Loop:
      return Mathf::Repeat(d, length_);
    case EndOfPathInstruction::Reverse:
      return Mathf::PingPong(d, length_);
    case EndOfPathInstruction::Stop:
      break;
  }
  return Mathf::Clamp(d, 0.0f, length_);
}

// The hot path of every query at a distance: no division, and no branch a follower's steadily
// growing distance would mispredict.
inline VertexPath::Hit VertexPath::Locate(float d, EndOfPathInstruction rule) const {
  if (!(d >= 0.0f && d <= length_)) [[unlikely]] {
    d = ResolveDistance(d, rule);
  }
  const float x = d * edgesPerUnit_;
  int e = static_cast<int>(x);
  e = e < lastEdge_ ? e : lastEdge_;
  if (!uniformScale_) [[unlikely]] {
    return LocateUneven(d, e);
  }
  return {e, std::min(x - static_cast<float>(e), 1.0f)};
}

// Uneven edges (non-uniform scale): the even guess is close; walk to the right edge.
VertexPath::Hit VertexPath::LocateUneven(float d, int e) const {
  while (e > 0 && cumulative_[e] > d) --e;
  while (e < lastEdge_ && cumulative_[e + 1] < d) ++e;
  float f = (d - cumulative_[e]) * invEdgeDistance_[e];
  return {e, f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f)};
}

Vector3 VertexPath::GetPointAtDistance(float d, EndOfPathInstruction e) const {
  const Hit h = Locate(d, e);
  return Vector3::LerpUnclamped(points_[h.edge], points_[h.edge + 1], h.fraction);
}

Vector3 VertexPath::GetDirectionAtDistance(float d, EndOfPathInstruction e) const {
  const Hit h = Locate(d, e);
  Vector3 v = Vector3::LerpUnclamped(tangents_[h.edge], tangents_[h.edge + 1], h.fraction);
  v = v.normalized();
  return v.sqrMagnitude() > 0.0f ? v : tangents_[h.edge];
}

Vector3 VertexPath::GetNormalAtDistance(float d, EndOfPathInstruction e) const {
  const Hit h = Locate(d, e);
  Vector3 v = Vector3::LerpUnclamped(normals_[h.edge], normals_[h.edge + 1], h.fraction);
  v = v.normalized();
  return v.sqrMagnitude() > 0.0f ? v : normals_[h.edge];
}

inline Quaternion VertexPath::RotationAt(Hit h) const {
  // Normalised blend of the two frames (they are in the same hemisphere), written over arrays
  // so the compiler can use one vector register for the four components.
  float a[4], b[4], q[4];
  std::memcpy(a, &rotations_[h.edge], sizeof a);
  std::memcpy(b, &rotations_[h.edge + 1], sizeof b);
  const float f = h.fraction, k = 1.0f - f;
  for (int i = 0; i < 4; ++i) q[i] = a[i] * k + b[i] * f;
  const float m = (q[0] * q[0] + q[1] * q[1]) + (q[2] * q[2] + q[3] * q[3]);
  // Neighbouring frames differ by a few degrees, so m is within 1e-3 of 1 and one Newton step
  // from 1 gives 1/sqrt(m) within 4e-7; sharp corners take the exact path.
  float inv = 1.5f - 0.5f * m;
  if (!(std::fabs(m - 1.0f) < 1e-3f)) [[unlikely]] {
    if (!(m > 1e-12f)) return rotations_[h.edge];
    inv = 1.0f / std::sqrt(m);
  }
  return {q[0] * inv, q[1] * inv, q[2] * inv, q[3] * inv};
}

Quaternion VertexPath::GetRotationAtDistance(float d, EndOfPathInstruction e) const {
  return RotationAt(Locate(d, e));
}

VertexPath::Pose VertexPath::GetPoseAtDistance(float d, EndOfPathInstruction e) const {
  const Hit h = Locate(d, e);
  return {Vector3::LerpUnclamped(points_[h.edge], points_[h.edge + 1], h.fraction), RotationAt(h)};
}

Vector3 VertexPath::GetPointAtTime(float t, EndOfPathInstruction e) const {
  return GetPointAtDistance(t * length_, e);
}
Vector3 VertexPath::GetDirectionAtTime(float t, EndOfPathInstruction e) const {
  return GetDirectionAtDistance(t * length_, e);
}
Vector3 VertexPath::GetNormalAtTime(float t, EndOfPathInstruction e) const {
  return GetNormalAtDistance(t * length_, e);
}
Quaternion VertexPath::GetRotationAtTime(float t, EndOfPathInstruction e) const {
  return GetRotationAtDistance(t * length_, e);
}

// Projects onto every edge of one chunk. The first loop has no branches, so the compiler runs
// it in vector registers.
void VertexPath::ScanChunk(int chunk, Vector3 p, float& bestSq, Hit& best) const {
  const EdgeChunks& c = chunks_;
  const size_t base = static_cast<size_t>(chunk) * kChunkEdges;
  const float* ax = &c.ax[base];
  const float* ay = &c.ay[base];
  const float* az = &c.az[base];
  const float* dx = &c.dx[base];
  const float* dy = &c.dy[base];
  const float* dz = &c.dz[base];
  const float* inv = &c.invLengthSq[base];
  float dsq[kChunkEdges];
  float frac[kChunkEdges];
  for (int j = 0; j < kChunkEdges; ++j) {
    float vx = p.x - ax[j], vy = p.y - ay[j], vz = p.z - az[j];
    float f = Clamp01Exact((vx * dx[j] + vy * dy[j] + vz * dz[j]) * inv[j]);
    float wx = vx - dx[j] * f, wy = vy - dy[j] * f, wz = vz - dz[j] * f;
    dsq[j] = wx * wx + wy * wy + wz * wz;
    frac[j] = f;
  }
  const int arg = Nearest(dsq, kChunkEdges);
  if (dsq[arg] < bestSq) {
    bestSq = dsq[arg];
    best = {std::min(static_cast<int>(base) + arg, numEdges_ - 1), frac[arg]};
  }
}

// Opens the nearest group and its nearest chunk first, which nearly always holds the answer,
// then every other box still nearer than the best edge so far. The result is the same as
// projecting onto every edge.
VertexPath::Hit VertexPath::Closest(Vector3 p, int hintChunk) const {
  Hit best;
  const EdgeChunks& c = chunks_;
  if (c.chunkCount == 0) return best;
  float bestSq = std::numeric_limits<float>::infinity();
  if (hintChunk >= c.chunkCount) hintChunk = -1;
  if (hintChunk >= 0) ScanChunk(hintChunk, p, bestSq, best);
  const Boxes& cb = c.chunkBoxes;
  auto openGroup = [&](int g) {
    const int firstChunk = g * kGroupChunks;
    const float* cx = &cb.cx[firstChunk];
    const float* cy = &cb.cy[firstChunk];
    const float* cz = &cb.cz[firstChunk];
    const float* hx = &cb.hx[firstChunk];
    const float* hy = &cb.hy[firstChunk];
    const float* hz = &cb.hz[firstChunk];
    float chunkSq[kGroupChunks];
    for (int k = 0; k < kGroupChunks; ++k) chunkSq[k] = BoxDistanceSq(cx, cy, cz, hx, hy, hz, k, p);
    // The hint's chunk has been scanned already.
    if (const int h = hintChunk - firstChunk; h >= 0 && h < kGroupChunks) {
      chunkSq[h] = std::numeric_limits<float>::infinity();
    }
    const int nearest = Nearest(chunkSq, kGroupChunks);
    if (chunkSq[nearest] < bestSq) ScanChunk(firstChunk + nearest, p, bestSq, best);
    // The rest as a bit set, so only the boxes still in the running cost a branch.
    unsigned open = 0;
    for (int k = 0; k < kGroupChunks; ++k) open |= unsigned(chunkSq[k] < bestSq) << k;
    open &= ~(1u << nearest);
    while (open != 0) {
      const int k = std::countr_zero(open);
      open &= open - 1;
      if (chunkSq[k] < bestSq) ScanChunk(firstChunk + k, p, bestSq, best);
    }
  };
  const Boxes& gb = c.groupBoxes;
  // Per-query scratch: on the stack for paths up to 256 groups (32768 edges).
  std::vector<float> heapSq;
  std::vector<int> heapIds;
  float stackSq[256];
  int stackIds[256];
  float* groupSq = stackSq;
  int* groupIds = stackIds;
  if (c.groupCount > 256) {
    heapSq.resize(static_cast<size_t>(c.groupCount));
    heapIds.resize(static_cast<size_t>(c.groupCount));
    groupSq = heapSq.data();
    groupIds = heapIds.data();
  }
  const float* gcx = gb.cx.data();
  const float* gcy = gb.cy.data();
  const float* gcz = gb.cz.data();
  const float* ghx = gb.hx.data();
  const float* ghy = gb.hy.data();
  const float* ghz = gb.hz.data();
  for (int g = 0; g < c.groupCount; ++g) {
    groupSq[g] = BoxDistanceSq(gcx, gcy, gcz, ghx, ghy, ghz, g, p);
  }
  const int first = Nearest(groupSq, c.groupCount);
  if (groupSq[first] < bestSq) openGroup(first);
  groupSq[first] = std::numeric_limits<float>::infinity();
  // The groups still in the running, gathered without branches, then checked again as the
  // best edge improves.
  int count = 0;
  for (int g = 0; g < c.groupCount; ++g) {
    groupIds[count] = g;
    count += groupSq[g] < bestSq ? 1 : 0;
  }
  for (int i = 0; i < count; ++i) {
    if (groupSq[groupIds[i]] < bestSq) openGroup(groupIds[i]);
  }
  return best;
}

float VertexPath::GetClosestDistanceAlongPath(Vector3 worldPoint) const {
  if (numEdges_ == 0) return 0.0f;
  Hit h = Closest(worldPoint);
  return cumulative_[h.edge] + (cumulative_[h.edge + 1] - cumulative_[h.edge]) * h.fraction;
}

float VertexPath::ClosestDistance(Vector3 worldPoint, int hintEdge, int* edgeOut) const {
  if (numEdges_ == 0) {
    if (edgeOut) *edgeOut = 0;
    return 0.0f;
  }
  const int hintChunk = hintEdge >= 0 && hintEdge < numEdges_ ? hintEdge / kChunkEdges : -1;
  Hit h = Closest(worldPoint, hintChunk);
  if (edgeOut) *edgeOut = h.edge;
  return cumulative_[h.edge] + (cumulative_[h.edge + 1] - cumulative_[h.edge]) * h.fraction;
}

float VertexPath::GetClosestTimeOnPath(Vector3 worldPoint) const {
  return length_ > 0.0f ? GetClosestDistanceAlongPath(worldPoint) / length_ : 0.0f;
}

Vector3 VertexPath::GetClosestPointOnPath(Vector3 worldPoint) const {
  if (numEdges_ == 0) return points_[0];
  Hit h = Closest(worldPoint);
  return Vector3::LerpUnclamped(points_[h.edge], points_[h.edge + 1], h.fraction);
}

}  // namespace eng
