/*
 * Stores a path of cubic Bezier segments in one flat array that repeats anchor, control, control.
 * An open path ends on an extra anchor, while a closed one wraps back to point 0. The constructor
 * trims its input to whole segments, and the queries rely on that length without checking it
 * again. FromAnchors derives the controls from the neighbouring anchors and then goes through the
 * same constructor.
 */
#include <cassert>
#include <string>

#include "engine/core/log.h"
#include "engine/path/path.h"

namespace eng {

namespace {

// Largest point count not above `n` that forms whole segments.
size_t ValidCount(size_t n, bool closed) {
  // Three points per closed segment: 8 points keep 6.
  if (closed) return n - n % 3;
  if (n == 0) return 0;
  // Open paths need 3k + 1 points: 9 keep 7. The zero check above stops the unsigned n - 1 from
  // wrapping.
  return n - (n - 1) % 3;
}

Vector3 SafeDirection(Vector3 v) {
  return v.normalized();
}

}  // namespace

BezierPath::BezierPath(std::vector<Vector3> points, bool closed)
    : points_(std::move(points)), closed_(closed) {
  size_t valid = ValidCount(points_.size(), closed_);
  if (valid != points_.size()) {
    Log::Warn("BezierPath: " + std::to_string(points_.size()) + " points do not form whole " +
              (closed_ ? "closed" : "open") + " segments; using the first " +
              std::to_string(valid));
    // Reached only by a closed path of one or two points.
    if (valid == 0 && !points_.empty()) {
      // Not even one closed segment: keep the first point as a single-anchor open path.
      points_.resize(1);
      closed_ = false;
    } else {
      points_.resize(valid);
    }
  }
}

BezierPath BezierPath::FromAnchors(const std::vector<Vector3>& anchors, bool closed,
                                   float controlSpacing) {
  const size_t n = anchors.size();
  if (n == 0) return {};
  if (n == 1) return BezierPath({anchors[0]}, false);
  // Written as a negation so that NaN is caught along with negative values.
  if (!(controlSpacing >= 0.0f)) {
    Log::Warn("BezierPath::FromAnchors: bad control spacing, using 0.5");
    controlSpacing = 0.5f;
  }

  // Controls before and after each anchor.
  std::vector<Vector3> before(n), after(n);
  for (size_t i = 0; i < n; ++i) {
    before[i] = after[i] = anchors[i];
    bool inner = closed || (i > 0 && i + 1 < n);
    if (!inner) continue;
    // Adding n first keeps the unsigned index from going below zero at i = 0.
    Vector3 prev = anchors[(i + n - 1) % n];
    Vector3 next = anchors[(i + 1) % n];
    Vector3 toPrev = prev - anchors[i];
    Vector3 toNext = next - anchors[i];
    // The tangent bisects the directions to the two neighbours.
    Vector3 dir = SafeDirection(SafeDirection(-toPrev) + SafeDirection(toNext));
    // The directions cancel when the path doubles back on itself. If prev and next coincide as
    // well, dir stays zero and both controls sit on the anchor.
    if (dir.sqrMagnitude() == 0.0f) dir = SafeDirection(next - prev);
    before[i] = anchors[i] - dir * (toPrev.magnitude() * controlSpacing);
    after[i] = anchors[i] + dir * (toNext.magnitude() * controlSpacing);
  }
  if (!closed) {
    if (n == 2) {
      // Controls at the thirds give a straight line with constant speed.
      Vector3 d = (anchors[1] - anchors[0]) / 3.0f;
      after[0] = anchors[0] + d;
      before[1] = anchors[1] - d;
    } else {
      // End anchors aim halfway to their neighbour's nearer control.
      after[0] = anchors[0] + (before[1] - anchors[0]) * 0.5f;
      before[n - 1] = anchors[n - 1] + (after[n - 2] - anchors[n - 1]) * 0.5f;
    }
  }

  std::vector<Vector3> pts;
  pts.reserve(3 * n + 1);
  for (size_t i = 0; i < n; ++i) {
    pts.push_back(anchors[i]);
    if (i + 1 < n || closed) {
      pts.push_back(after[i]);
      pts.push_back(before[(i + 1) % n]);
    }
  }
  return BezierPath(std::move(pts), closed);
}

int BezierPath::NumSegments() const {
  return static_cast<int>(points_.size() / 3);
}

int BezierPath::NumAnchors() const {
  if (closed_) return static_cast<int>(points_.size() / 3);
  // Counts the closing anchor too: 7 points give 3 anchors, and none give 0.
  return static_cast<int>((points_.size() + 2) / 3);
}

Vector3 BezierPath::GetAnchor(int anchor) const {
  assert(anchor >= 0 && anchor < NumAnchors());
  return points_[static_cast<size_t>(anchor) * 3];
}

std::array<Vector3, 4> BezierPath::GetSegment(int segment) const {
  assert(segment >= 0 && segment < NumSegments());
  size_t i = static_cast<size_t>(segment) * 3;
  // Only a closed path's last segment wraps: with 6 points, segment 1 ends at point 0.
  size_t last = i + 3 == points_.size() ? 0 : i + 3;
  return {points_[i], points_[i + 1], points_[i + 2], points_[last]};
}

Vector3 BezierPath::Evaluate(int segment, float t) const {
  assert(segment >= 0 && segment < NumSegments());
  size_t i = static_cast<size_t>(segment) * 3;
  size_t last = i + 3 == points_.size() ? 0 : i + 3;
  t = Mathf::Clamp01(t);
  float u = 1.0f - t;
  // The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
  float b0 = u * u * u, b1 = 3.0f * u * u * t, b2 = 3.0f * u * t * t, b3 = t * t * t;
  return points_[i] * b0 + points_[i + 1] * b1 + points_[i + 2] * b2 + points_[last] * b3;
}

Vector3 BezierPath::EvaluateDerivative(int segment, float t) const {
  assert(segment >= 0 && segment < NumSegments());
  size_t i = static_cast<size_t>(segment) * 3;
  size_t last = i + 3 == points_.size() ? 0 : i + 3;
  t = Mathf::Clamp01(t);
  float u = 1.0f - t;
  // Change per unit of t, not a unit tangent. It is zero at an end whose control coincides with
  // its anchor.
  return (points_[i + 1] - points_[i]) * (3.0f * u * u) +
         (points_[i + 2] - points_[i + 1]) * (6.0f * u * t) +
         (points_[last] - points_[i + 2]) * (3.0f * t * t);
}

}  // namespace eng
