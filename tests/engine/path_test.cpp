#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/path/path.h"

namespace eng {
namespace {

constexpr float kKappa = 0.5522847498f;  // control length of a quarter circle, per unit radius

float AngleBetween(Vector3 a, Vector3 b) {
  return Vector3::Angle(a, b);
}

void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A circle of radius r in the XZ plane built from four quarter-circle segments.
BezierPath Circle(float r) {
  float k = kKappa * r;
  return BezierPath({{r, 0, 0},
                     {r, 0, k},
                     {k, 0, r},
                     {0, 0, r},
                     {-k, 0, r},
                     {-r, 0, k},
                     {-r, 0, 0},
                     {-r, 0, -k},
                     {-k, 0, -r},
                     {0, 0, -r},
                     {k, 0, -r},
                     {r, 0, -k}},
                    true);
}

// A serpentine whose rows run 2 units apart: many points have two nearly equidistant parts.
BezierPath Serpentine(bool climb) {
  std::vector<Vector3> anchors;
  for (int row = 0; row < 5; ++row) {
    float z = row * 2.0f, y = climb ? row * 0.7f : 0.0f;
    bool even = row % 2 == 0;
    anchors.push_back({even ? 0.0f : 12.0f, y, z});
    anchors.push_back({6.0f, y + (climb ? 0.3f : 0.0f), z});
    anchors.push_back({even ? 12.0f : 0.0f, y, z});
  }
  return BezierPath::FromAnchors(anchors, false);
}

// A closed loop that climbs and dips unevenly: its frame, carried once round, comes back
// turned by about 18 degrees.
BezierPath TwistingLoop() {
  std::vector<Vector3> anchors;
  for (int i = 0; i < 12; ++i) {
    float a = i * 2.0f * Mathf::PI / 12.0f;
    float y = 4.0f * std::sin(a) + 3.0f * std::sin(2.0f * a);
    anchors.push_back({5.0f * std::cos(a), y, 5.0f * std::sin(a)});
  }
  return BezierPath::FromAnchors(anchors, true);
}

struct BruteHit {
  float distance = std::numeric_limits<float>::infinity();  // from the query point
  float along = 0.0f;
};

// Projection onto every edge: the reference the accelerated query must match.
BruteHit BruteClosest(const VertexPath& path, Vector3 q) {
  BruteHit best;
  const auto& cum = path.cumulativeDistances();
  for (int e = 0; e < path.NumEdges(); ++e) {
    Vector3 a = path.GetPoint(e), b = path.GetPoint((e + 1) % path.NumPoints());
    Vector3 ab = b - a;
    float lsq = ab.sqrMagnitude();
    float f = lsq > 0 ? Mathf::Clamp01(Vector3::Dot(q - a, ab) / lsq) : 0.0f;
    float d = Vector3::Distance(q, a + ab * f);
    if (d < best.distance) best = {d, cum[e] + (cum[e + 1] - cum[e]) * f};
  }
  return best;
}

// --- Bezier path ---------------------------------------------------------------------------

TEST(BezierPathTest, EvaluatesEndsDerivativeAndClosingSegment) {
  BezierPath open({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, -2, 0}, {7, -2, 0}, {8, 0, 0}},
                  false);
  ASSERT_EQ(open.NumSegments(), 2);
  ASSERT_EQ(open.NumAnchors(), 3);
  ExpectNear(open.Evaluate(0, 0), {0, 0, 0}, 1e-6f, "start");
  ExpectNear(open.Evaluate(0, 1), {4, 0, 0}, 1e-6f, "joint");
  ExpectNear(open.Evaluate(1, 1), {8, 0, 0}, 1e-6f, "end");
  ExpectNear(open.Evaluate(0, 0.5f), {2, 1.5f, 0}, 1e-6f, "middle");
  for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
    float h = 1e-3f;
    float a = Mathf::Max(t - h, 0.0f), b = Mathf::Min(t + h, 1.0f);
    Vector3 numeric = (open.Evaluate(1, b) - open.Evaluate(1, a)) / (b - a);
    ExpectNear(open.EvaluateDerivative(1, t), numeric, 2e-2f, "derivative at " + std::to_string(t));
  }

  BezierPath closed = Circle(5);
  ASSERT_EQ(closed.NumSegments(), 4);
  ExpectNear(closed.Evaluate(3, 1), {5, 0, 0}, 1e-6f, "closing segment ends at the first anchor");
}

TEST(BezierPathTest, BadPointCountsAreTruncatedWithOneWarning) {
  struct Case {
    size_t points;
    bool closed;
    int segments;
  };
  for (Case c : std::vector<Case>{{6, false, 1}, {5, true, 1}, {2, true, 0}, {3, false, 0}}) {
    std::vector<Vector3> pts;
    for (size_t i = 0; i < c.points; ++i) pts.push_back({float(i), 0, 0});
    int before = Log::Count(LogLevel::Warning);
    BezierPath path(pts, c.closed);
    EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1) << c.points;
    EXPECT_EQ(path.NumSegments(), c.segments) << c.points;
    VertexPath vp(path);  // still usable
    EXPECT_GE(vp.NumPoints(), 1);
  }
}

TEST(BezierPathTest, FromAnchorsPassesThroughAnchorsSmoothly) {
  std::vector<Vector3> anchors = {{0, 0, 0}, {5, 0, 3}, {9, 1, -2}, {14, 0, 0}, {18, 0, 6}};
  for (bool closed : {false, true}) {
    BezierPath path = BezierPath::FromAnchors(anchors, closed);
    ASSERT_EQ(path.NumAnchors(), 5);
    ASSERT_EQ(path.NumSegments(), closed ? 5 : 4);
    for (int s = 0; s < path.NumSegments(); ++s) {
      ExpectNear(path.Evaluate(s, 0), anchors[s], 1e-5f, "segment start");
      ExpectNear(path.Evaluate(s, 1), anchors[(s + 1) % 5], 1e-5f, "segment end");
      int next = s + 1;
      if (next == path.NumSegments()) {
        if (!closed) continue;
        next = 0;
      }
      // The tangent carries on through the anchor without a kink.
      Vector3 in = path.EvaluateDerivative(s, 1).normalized();
      Vector3 out = path.EvaluateDerivative(next, 0).normalized();
      EXPECT_LT(Vector3::Cross(in, out).magnitude(), 1e-5f) << "anchor " << next;
      EXPECT_GT(Vector3::Dot(in, out), 0.0f) << "anchor " << next;
    }
  }
}

TEST(BezierPathTest, FromAnchorsPlacesControlsAlongTheBisector) {
  // Square corners: at (10, 0, 0) the tangent bisects "east" and "north".
  std::vector<Vector3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  const float h = 10.0f * 0.5f * std::sqrt(0.5f);
  BezierPath path = BezierPath::FromAnchors(square, true, 0.5f);
  ASSERT_EQ(path.points().size(), 12u);
  ExpectNear(path.points()[2], {10 - h, 0, -h}, 1e-4f, "control before the corner");
  ExpectNear(path.points()[4], {10 + h, 0, h}, 1e-4f, "control after the corner");
  // An open path's end aims halfway to its neighbour's nearer control.
  BezierPath open = BezierPath::FromAnchors(square, false, 0.5f);
  ExpectNear(open.points()[1], (Vector3{10 - h, 0, -h}) * 0.5f, 1e-4f, "first control");
}

// --- Vertex path: geometry -----------------------------------------------------------------

TEST(VertexPathTest, StraightLineIsExactWhateverTheParametrisation) {
  struct Case {
    const char* name;
    BezierPath bezier;
  };
  std::vector<Case> cases = {
      // Controls on the anchors: the curve starts and stops at zero speed.
      {"controls on anchors", BezierPath({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}}, false)},
      {"uneven controls", BezierPath({{0, 0, 0}, {7, 0, 0}, {8, 0, 0}, {10, 0, 0}}, false)},
      {"from anchors", BezierPath::FromAnchors({{0, 0, 0}, {10, 0, 0}}, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexPath path(c.bezier, 0.1f);
    EXPECT_NEAR(path.length(), 10.0f, 1e-4f);
    EXPECT_EQ(path.NumPoints(), 101);
    for (int i = 0; i < path.NumPoints(); ++i) {
      ExpectNear(path.GetPoint(i), {i * 0.1f, 0, 0}, 1e-4f, "vertex " + std::to_string(i));
      ExpectNear(path.GetTangent(i), {1, 0, 0}, 1e-5f, "tangent " + std::to_string(i));
      ExpectNear(path.GetNormal(i), {0, 1, 0}, 1e-5f, "normal " + std::to_string(i));
    }
    for (float d : {0.0f, 0.05f, 3.333f, 7.77f, 10.0f}) {
      ExpectNear(path.GetPointAtDistance(d), {d, 0, 0}, 1e-4f, "at " + std::to_string(d));
    }
    EXPECT_NEAR(path.GetClosestDistanceAlongPath({4.2f, 3, -2}), 4.2f, 1e-4f);
    ExpectNear(path.GetClosestPointOnPath({4.2f, 3, -2}), {4.2f, 0, 0}, 1e-4f, "closest point");
    EXPECT_NEAR(path.GetClosestDistanceAlongPath({-5, 1, 0}), 0.0f, 1e-6f);
    EXPECT_NEAR(path.GetClosestDistanceAlongPath({15, 0, 0}), 10.0f, 1e-4f);
  }
}

TEST(VertexPathTest, QuarterCircleLengthAndShape) {
  const float r = 10.0f, k = kKappa * r;
  VertexPath path(BezierPath({{r, 0, 0}, {r, 0, k}, {k, 0, r}, {0, 0, r}}, false), 0.05f);
  // The cubic runs a little outside the true circle, which makes it 0.014% longer.
  EXPECT_NEAR(path.length(), Mathf::PI * r / 2.0f * 1.00014f, 1e-4f * r);
  float spacing = path.length() / path.NumEdges();
  EXPECT_LE(spacing, 0.05f);
  for (int i = 0; i < path.NumPoints(); ++i) {
    Vector3 p = path.GetPoint(i);
    EXPECT_NEAR(p.magnitude(), r, 3e-3f) << i;
    EXPECT_EQ(path.GetNormal(i), Vector3::up()) << i;
    // Even by arc length: each vertex sits at angle (distance / r) round the circle.
    float angle = path.cumulativeDistances()[i] / r;
    ExpectNear(p, {r * std::cos(angle), 0, r * std::sin(angle)}, 5e-3f, std::to_string(i));
  }
  ExpectNear(path.GetDirectionAtDistance(0), {0, 0, 1}, 1e-4f, "start direction");
  ExpectNear(path.GetDirectionAtDistance(path.length()), {-1, 0, 0}, 1e-4f, "end direction");
}

TEST(VertexPathTest, ClosedCircleLoopsWithoutASeam) {
  const float r = 6.0f;
  VertexPath path(Circle(r), 0.1f);
  ASSERT_TRUE(path.isClosed());
  EXPECT_NEAR(path.length(), 2.0f * Mathf::PI * r * 1.00014f, 1e-4f * r);
  EXPECT_EQ(path.NumEdges(), path.NumPoints());
  ASSERT_EQ(path.cumulativeDistances().size(), size_t(path.NumPoints()) + 1);
  EXPECT_FLOAT_EQ(path.cumulativeDistances().back(), path.length());
  for (int i = 0; i < path.NumPoints(); ++i) EXPECT_EQ(path.GetNormal(i), Vector3::up()) << i;
  // Across the closing edge the point and direction move on smoothly.
  float L = path.length();
  for (float d : {L - 0.05f, L, L + 0.05f}) {
    float angle = d / L * 2.0f * Mathf::PI;
    ExpectNear(path.GetPointAtDistance(d), {r * std::cos(angle), 0, r * std::sin(angle)}, 3e-3f,
               "near the seam at " + std::to_string(d));
    ExpectNear(path.GetDirectionAtDistance(d), {-std::sin(angle), 0, std::cos(angle)}, 2e-2f,
               "direction at " + std::to_string(d));
  }
  // A point just inside the circle, a little before the seam, projects onto the closing edge.
  const float before = 0.004f;  // radians
  Vector3 q{(r - 0.1f) * std::cos(before), 0, -(r - 0.1f) * std::sin(before)};
  EXPECT_NEAR(path.GetClosestDistanceAlongPath(q), L * (1.0f - before / (2.0f * Mathf::PI)), 1e-3f);
}

// --- Vertex path: end-of-path rules --------------------------------------------------------

TEST(VertexPathTest, EndOfPathRules) {
  VertexPath path(BezierPath::FromAnchors({{0, 0, 0}, {10, 0, 0}}, false), 0.1f);
  using E = EndOfPathInstruction;
  struct Case {
    float d;
    E rule;
    float x;
  };
  std::vector<Case> cases = {
      {4, E::Loop, 4},     {12, E::Loop, 2},     {-3, E::Loop, 7},    {25, E::Loop, 5},
      {-13, E::Loop, 7},   {12, E::Reverse, 8},  {-3, E::Reverse, 3}, {23, E::Reverse, 3},
      {31, E::Reverse, 9}, {12, E::Stop, 10},    {-3, E::Stop, 0},    {1e9f, E::Stop, 10},
      {10, E::Loop, 10},   {10, E::Reverse, 10},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.d) + " rule " + std::to_string(int(c.rule));
    ExpectNear(path.GetPointAtDistance(c.d, c.rule), {c.x, 0, 0}, 1e-3f, what);
    ExpectNear(path.GetPointAtTime(c.d / 10.0f, c.rule), {c.x, 0, 0}, 1e-3f, "time " + what);
  }
  // Not-a-number falls back to the start instead of poisoning the caller.
  ExpectNear(path.GetPointAtDistance(std::nanf("")), {0, 0, 0}, 1e-6f, "NaN");
}

// --- Vertex path: frames -------------------------------------------------------------------

TEST(VertexPathTest, RotationFollowsTangentAndStaysUprightOnAFlatPath) {
  VertexPath path(Serpentine(false), 0.1f);
  for (int i = 0; i <= 200; ++i) {
    float d = path.length() * i / 200.0f;
    Quaternion q = path.GetRotationAtDistance(d);
    Vector3 dir = path.GetDirectionAtDistance(d);
    EXPECT_LT(AngleBetween(q * Vector3::forward(), dir), 0.5f) << d;
    ExpectNear(q * Vector3::up(), {0, 1, 0}, 1e-4f, "up at " + std::to_string(d));
    EXPECT_LT(Quaternion::Angle(q, Quaternion::LookRotation(dir, path.GetNormalAtDistance(d))),
              0.5f)
        << d;
  }
}

TEST(VertexPathTest, RotationStaysUnitAcrossASharpCorner) {
  // Two straight segments meeting at a right angle: the frames jump by 45 degrees per vertex.
  BezierPath corner({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 5}, {5, 0, 5}},
                    false);
  VertexPath path(corner, 0.5f);
  for (int i = 0; i <= 400; ++i) {
    Quaternion q = path.GetRotationAtDistance(path.length() * i / 400.0f);
    float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    EXPECT_NEAR(norm, 1.0f, 1e-5f) << i;
    ExpectNear(q * Vector3::up(), {0, 1, 0}, 1e-4f, "up " + std::to_string(i));
  }
  ExpectNear(path.GetDirectionAtDistance(2), {1, 0, 0}, 1e-5f, "first leg");
  ExpectNear(path.GetDirectionAtDistance(8), {0, 0, 1}, 1e-5f, "second leg");
}

TEST(VertexPathTest, ClosedTwistingLoopHasContinuousFrames) {
  VertexPath path(TwistingLoop(), 0.1f);
  const int n = path.NumPoints();
  float worst = 0.0f;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;  // includes the seam from the last vertex to the first
    EXPECT_NEAR(Vector3::Dot(path.GetNormal(i), path.GetTangent(i)), 0.0f, 1e-4f) << i;
    worst = Mathf::Max(worst, AngleBetween(path.GetNormal(i), path.GetNormal(j)));
  }
  // A vertex step of 0.1 on this loop turns the frame by at most about three degrees; a frame
  // left twisted at the seam would jump there by the whole twist.
  EXPECT_LT(worst, 5.0f);
  // The up vectors lean with the slope but still point upwards.
  for (int i = 0; i < n; ++i) EXPECT_GT(path.GetNormal(i).y, 0.2f) << i;
}

TEST(VertexPathTest, TransformMovesQueriesIntoWorldSpace) {
  VertexPath local(Serpentine(true), 0.1f);
  VertexPath path(Serpentine(true), 0.1f);
  const Vector3 pos{3, -1, 7};
  const Quaternion rot = Quaternion::Euler(0, 90, 0);
  path.SetTransform(pos, rot, {2, 2, 2});
  EXPECT_NEAR(path.length(), 2.0f * local.length(), 1e-3f);
  for (float d : {0.0f, 5.5f, 31.0f, local.length()}) {
    Vector3 expected = pos + rot * (local.GetPointAtDistance(d) * 2.0f);
    ExpectNear(path.GetPointAtDistance(2.0f * d), expected, 2e-3f, "point at " + std::to_string(d));
    ExpectNear(path.GetDirectionAtDistance(2.0f * d), rot * local.GetDirectionAtDistance(d), 1e-3f,
               "direction at " + std::to_string(d));
    ExpectNear(path.GetNormalAtDistance(2.0f * d), rot * local.GetNormalAtDistance(d), 1e-3f,
               "normal at " + std::to_string(d));
  }
  // The local data stays as authored.
  ExpectNear(path.localPoints()[5], local.GetPoint(5), 1e-6f, "local point");
  // Non-uniform scale stretches only the axis it scales.
  VertexPath line(BezierPath::FromAnchors({{0, 0, 0}, {0, 0, 4}}, false), 0.1f);
  line.SetTransform({}, Quaternion::identity(), {5, 1, 3});
  EXPECT_NEAR(line.length(), 12.0f, 1e-3f);
  ExpectNear(line.GetPointAtDistance(6), {0, 0, 6}, 1e-3f, "scaled line");
}

// --- Vertex path: closest point ------------------------------------------------------------

// A long zigzag track: more edges than the closest-point query keeps on its stack.
BezierPath LongTrack() {
  std::vector<Vector3> anchors;
  for (int i = 0; i < 60; ++i) {
    anchors.push_back({(i % 2) * 50.0f, std::sin(i * 0.7f) * 4.0f, i * 3.0f});
  }
  return BezierPath::FromAnchors(anchors, false);
}

struct ClosestCase {
  const char* name;
  BezierPath bezier;
  bool transformed;
  int queries;
};

class ClosestPointTest : public ::testing::TestWithParam<int> {
 protected:
  static std::vector<ClosestCase> Cases() {
    return {{"flat serpentine", Serpentine(false), false, 400},
            {"climbing serpentine", Serpentine(true), false, 400},
            {"twisting loop", TwistingLoop(), false, 400},
            {"moved serpentine", Serpentine(true), true, 400},
            {"long track", LongTrack(), false, 40}};
  }
};

TEST_P(ClosestPointTest, MatchesBruteForce) {
  ClosestCase c = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  VertexPath path(c.bezier, 0.1f);
  if (c.transformed) path.SetTransform({-4, 2, 1}, Quaternion::Euler(20, 35, -10), {1.5f, 0.5f, 2});
  Vector3 lo = path.GetPoint(0), hi = lo;
  for (int i = 0; i < path.NumPoints(); ++i) {
    lo = Vector3::Min(lo, path.GetPoint(i));
    hi = Vector3::Max(hi, path.GetPoint(i));
  }
  std::mt19937 rng(1234u + static_cast<unsigned>(GetParam()));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Vector3> queries;
  for (int i = 0; i < c.queries; ++i) {
    // Mostly inside the path's box (grown by 3), where parts of the path compete.
    Vector3 span = hi - lo + Vector3{6, 6, 6};
    queries.push_back(lo - Vector3{3, 3, 3} +
                      Vector3{unit(rng) * span.x, unit(rng) * span.y, unit(rng) * span.z});
  }
  for (int i = 0; i < c.queries / 4; ++i) {
    // Close to the path, and far away from it.
    float d = unit(rng) * path.length();
    queries.push_back(path.GetPointAtDistance(d) +
                      Vector3{unit(rng) - 0.5f, 0.1f, unit(rng) - 0.5f});
    queries.push_back(Vector3{unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f} * 500.0f);
  }
  for (size_t i = 0; i < queries.size(); ++i) {
    Vector3 q = queries[i];
    BruteHit brute = BruteClosest(path, q);
    Vector3 p = path.GetClosestPointOnPath(q);
    float along = path.GetClosestDistanceAlongPath(q);
    float tol = 1e-4f * Mathf::Max(1.0f, brute.distance);
    EXPECT_NEAR(Vector3::Distance(q, p), brute.distance, tol) << "query " << i;
    // The distance along the path names that same point (ties may pick either part).
    EXPECT_NEAR(Vector3::Distance(q, path.GetPointAtDistance(along)), brute.distance, 2 * tol)
        << "query " << i;
    if (std::fabs(along - brute.along) > 1e-2f) {
      // Only a genuine tie may pick a different part of the path.
      EXPECT_NEAR(Vector3::Distance(q, path.GetPointAtDistance(brute.along)), brute.distance,
                  2 * tol)
          << "query " << i;
    }
  }
  // Points on the path come back at their own distance (none of these paths crosses itself).
  for (int i = 0; i <= 20; ++i) {
    float d = path.length() * i / 20.0f;
    float back = path.GetClosestDistanceAlongPath(path.GetPointAtDistance(d));
    if (path.isClosed() && i == 20) back = back < 1e-3f ? path.length() : back;
    EXPECT_NEAR(back, d, 1e-3f * Mathf::Max(1.0f, path.length() / 100.0f)) << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ClosestPointTest, ::testing::Range(0, 5));

// A follower's query: the hint is the previous answer's edge. Whatever the hint, the answer is
// the brute-force one.
struct HintCase {
  const char* name;
  BezierPath bezier;
  float step;     // how far the follower moves between queries
  float weave;    // how far it strays to the side
};

TEST(VertexPathTest, HintedClosestMatchesBruteForce) {
  const std::vector<HintCase> cases = {
      {"flat serpentine, small steps", Serpentine(false), 0.05f, 0.6f},
      {"climbing serpentine, rows compete", Serpentine(true), 0.3f, 1.4f},
      {"twisting loop, across the seam", TwistingLoop(), 0.4f, 0.8f},
      {"long track, big steps", LongTrack(), 7.0f, 3.0f},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    VertexPath path(c.bezier, 0.1f);
    auto check = [&](Vector3 q, int hint, const std::string& what) {
      int edge = -1;
      const float along = path.ClosestDistance(q, hint, &edge);
      BruteHit brute = BruteClosest(path, q);
      const float tol = 1e-4f * Mathf::Max(1.0f, brute.distance);
      EXPECT_NEAR(Vector3::Distance(q, path.GetPointAtDistance(along)), brute.distance, 2 * tol)
          << what;
      EXPECT_GE(edge, 0) << what;
      EXPECT_LT(edge, path.NumEdges()) << what;
      // The edge given back holds the answer.
      const auto& cum = path.cumulativeDistances();
      EXPECT_GE(along, cum[static_cast<size_t>(edge)] - 1e-3f) << what;
      EXPECT_LE(along, cum[static_cast<size_t>(edge) + 1] + 1e-3f) << what;
      return edge;
    };
    // Along the path, twice round for a closed one, weaving to the side and up.
    int hint = 0;
    const float run = path.length() * (path.isClosed() ? 2.0f : 1.0f);
    int i = 0;
    for (float d = 0.0f; d < run; d += c.step, ++i) {
      const float dd = Mathf::Repeat(d, path.length());
      Vector3 side = Vector3::Cross(Vector3::up(), path.GetDirectionAtDistance(dd)).normalized();
      Vector3 q = path.GetPointAtDistance(dd) + side * (c.weave * std::sin(i * 0.3f)) +
                  Vector3::up() * (0.5f * std::cos(i * 0.7f));
      hint = check(q, hint, "follower query " + std::to_string(i));
    }
    // Far from the hint: the search must leave the hint's part of the path.
    const float len = path.length();
    check(path.GetPointAtDistance(len * 0.9f), 0, "the other end, hinted at the start");
    check(path.GetPointAtDistance(len * 0.1f), path.NumEdges() - 1, "the start, hinted at the end");
    check(Vector3{300, -200, 50}, path.NumEdges() / 2, "far off the path");
    // Hints out of range mean no hint.
    for (int bad : {-1, -1000, path.NumEdges(), 1 << 30}) {
      check(path.GetPointAtDistance(len * 0.5f), bad, "hint " + std::to_string(bad));
    }
  }
  // An empty path answers 0 and edge 0.
  VertexPath empty;
  int edge = 7;
  EXPECT_EQ(empty.ClosestDistance({1, 2, 3}, 5, &edge), 0.0f);
  EXPECT_EQ(edge, 0);
}

// --- Degenerate input ----------------------------------------------------------------------

TEST(VertexPathTest, DegeneratePathsAnswerSafely) {
  struct Case {
    const char* name;
    BezierPath bezier;
    Vector3 point;
  };
  std::vector<Case> cases = {
      {"empty", BezierPath{}, {0, 0, 0}},
      {"one anchor", BezierPath::FromAnchors({{1, 2, 3}}, false), {1, 2, 3}},
      {"all points equal",
       BezierPath({{4, 0, 4}, {4, 0, 4}, {4, 0, 4}, {4, 0, 4}}, false),
       {4, 0, 4}},
      {"closed, all equal", BezierPath::FromAnchors({{1, 1, 1}, {1, 1, 1}}, true), {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexPath path(c.bezier);
    EXPECT_EQ(path.NumPoints(), 1);
    EXPECT_EQ(path.length(), 0.0f);
    for (auto rule :
         {EndOfPathInstruction::Loop, EndOfPathInstruction::Reverse, EndOfPathInstruction::Stop}) {
      ExpectNear(path.GetPointAtDistance(5, rule), c.point, 1e-6f, "point");
      EXPECT_EQ(path.GetRotationAtDistance(-5, rule), Quaternion::identity());
    }
    EXPECT_EQ(path.GetClosestDistanceAlongPath({9, 9, 9}), 0.0f);
    ExpectNear(path.GetClosestPointOnPath({9, 9, 9}), c.point, 1e-6f, "closest");
    EXPECT_TRUE(BuildRoadMesh(path, 2, 0.2f, false, 1).vertices.empty());
  }
  int before = Log::Count(LogLevel::Warning);
  VertexPath fallback(BezierPath::FromAnchors({{0, 0, 0}, {1, 0, 0}}, false), 0.0f);
  EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1);
  EXPECT_EQ(fallback.NumPoints(), 11);
}

// --- Change notification -------------------------------------------------------------------

TEST(PathDataTest, NotifiesAfterTheChangeAndRebuildsLazily) {
  PathData data;
  std::vector<float> seenLengths;
  int id = data.OnPathChanged.Subscribe([&] { seenLengths.push_back(data.path().length()); });
  EXPECT_NE(id, 0);
  data.SetBezierPath(BezierPath::FromAnchors({{0, 0, 0}, {3, 0, 0}}, false));
  data.SetBezierPath(BezierPath::FromAnchors({{0, 0, 0}, {5, 0, 0}}, false));
  ASSERT_EQ(seenLengths.size(), 2u);
  EXPECT_NEAR(seenLengths[0], 3.0f, 1e-4f);
  EXPECT_NEAR(seenLengths[1], 5.0f, 1e-4f);

  // Moving the path is a change; setting the same transform again is not.
  data.SetTransform({0, 0, 10}, Quaternion::identity());
  data.SetTransform({0, 0, 10}, Quaternion::identity());
  EXPECT_EQ(seenLengths.size(), 3u);
  ExpectNear(data.path().GetPointAtDistance(1), {1, 0, 10}, 1e-4f, "moved");
  // A new Bezier path keeps the transform.
  data.SetBezierPath(BezierPath::FromAnchors({{0, 0, 0}, {0, 0, 2}}, false));
  ExpectNear(data.path().GetPointAtDistance(2), {0, 0, 12}, 1e-4f, "rebuilt and moved");

  data.OnPathChanged.Unsubscribe(id);
  data.SetBezierPath(BezierPath{});
  EXPECT_EQ(seenLengths.size(), 4u);
}

TEST(PathDataTest, SubscribersMayChangeTheListDuringARaise) {
  PathChangedEvent ev;
  std::vector<std::string> calls;
  int selfId = 0, victimId = 0, lateId = 0;
  selfId = ev.Subscribe([&] {
    calls.push_back("self");
    ev.Unsubscribe(selfId);
  });
  ev.Subscribe([&] {
    calls.push_back("killer");
    ev.Unsubscribe(victimId);
    if (lateId == 0) lateId = ev.Subscribe([&] { calls.push_back("late"); });
  });
  victimId = ev.Subscribe([&] { calls.push_back("victim"); });
  ev.Subscribe([&] { calls.push_back("last"); });

  ev.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "killer", "last"}));
  EXPECT_EQ(ev.subscriberCount(), 3);  // killer, last, late
  calls.clear();
  ev.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"killer", "last", "late"}));

  ev.Unsubscribe(12345);  // unknown ids are ignored
  ev.Unsubscribe(lateId);
  EXPECT_EQ(ev.subscriberCount(), 2);
  PathChangedEvent empty;
  empty.Raise();  // nothing to call
}

// --- Road mesh -----------------------------------------------------------------------------

// Every triangle is clockwise seen from the side its vertex normals point to.
void ExpectClockwiseFromFront(const MeshData& mesh) {
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    Vector3 face =
        Vector3::Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
    if (face.sqrMagnitude() < 1e-12f) continue;
    ASSERT_GT(Vector3::Dot(face, mesh.normals[a]), 0.0f) << "triangle " << i / 3;
  }
}

TEST(RoadMeshTest, FlatOpenRoad) {
  VertexPath path(Serpentine(false), 0.1f);
  const int n = path.NumPoints();
  struct Case {
    float thickness;
    int faces;
  };
  for (Case c : {Case{0.0f, 1}, Case{0.3f, 4}}) {
    SCOPED_TRACE(c.faces);
    // Narrower than the hairpins' turning circle, so the inner edge never folds over.
    MeshData mesh = BuildRoadMesh(path, 1.0f, c.thickness, false, 4.0f);
    ASSERT_EQ(mesh.vertices.size(), size_t(n) * 2 * c.faces);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.indices.size(), size_t(n - 1) * 6 * c.faces);
    for (uint32_t idx : mesh.indices) ASSERT_LT(idx, mesh.vertices.size());
    // The top face comes first: up normals, the road's width across, the path's height.
    for (int i = 0; i < 2 * n; ++i) {
      EXPECT_EQ(mesh.normals[i], Vector3::up()) << i;
      EXPECT_NEAR(mesh.vertices[i].y, 0.0f, 1e-5f) << i;
    }
    for (int r = 0; r < n; ++r) {
      EXPECT_NEAR(Vector3::Distance(mesh.vertices[2 * r], mesh.vertices[2 * r + 1]), 1.0f, 1e-4f);
      ExpectNear((mesh.vertices[2 * r] + mesh.vertices[2 * r + 1]) * 0.5f, path.GetPoint(r), 1e-4f,
                 "centre " + std::to_string(r));
    }
    for (size_t i = 0; i + 2 < mesh.uvs.size(); i += 2) {
      if ((i + 2) % (2 * n) == 0) continue;  // next face starts over
      EXPECT_LT(mesh.uvs[i].y, mesh.uvs[i + 2].y) << i;
    }
    EXPECT_FLOAT_EQ(mesh.uvs[0].y, 0.0f);
    EXPECT_NEAR(mesh.uvs[2 * n - 1].y, 4.0f, 1e-4f);
    ExpectClockwiseFromFront(mesh);
    if (c.thickness > 0) {
      // Underside one thickness below the top, facing down.
      EXPECT_EQ(mesh.normals[2 * n], Vector3::down());
      EXPECT_NEAR(mesh.vertices[2 * n].y, -0.3f, 1e-5f);
    }
  }
}

TEST(RoadMeshTest, ClosedTwistingRoadWrapsAndCanBeFlattened) {
  VertexPath path(TwistingLoop(), 0.1f);
  const int n = path.NumPoints();
  for (bool flatten : {false, true}) {
    SCOPED_TRACE(flatten);
    MeshData mesh = BuildRoadMesh(path, 1.0f, 0.2f, flatten, 1.0f);
    const int rings = n + 1;
    ASSERT_EQ(mesh.vertices.size(), size_t(rings) * 8);
    ASSERT_EQ(mesh.indices.size(), size_t(n) * 24);
    // The last cross-section repeats the first, with v at the full tiling.
    ExpectNear(mesh.vertices[2 * n], mesh.vertices[0], 1e-5f, "seam");
    EXPECT_NEAR(mesh.uvs[2 * n].y, 1.0f, 1e-5f);
    ExpectClockwiseFromFront(mesh);
    for (int r = 0; r < rings; ++r) {
      Vector3 across = mesh.vertices[2 * r + 1] - mesh.vertices[2 * r];
      if (flatten) {
        EXPECT_NEAR(across.y, 0.0f, 1e-4f) << r;
      }
      EXPECT_NEAR(Vector3::Dot(across, mesh.normals[2 * r]), 0.0f, 1e-4f) << r;
    }
  }
  // Banking follows the path's own frames, which lean on this loop.
  MeshData banked = BuildRoadMesh(path, 1.0f, 0.0f, false, 1.0f);
  float maxRise = 0.0f;
  for (int r = 0; r < n; ++r) {
    maxRise =
        Mathf::Max(maxRise, std::fabs((banked.vertices[2 * r + 1] - banked.vertices[2 * r]).y));
  }
  EXPECT_GT(maxRise, 0.1f);
}

TEST(RoadMeshTest, BadWidthGivesAnEmptyMeshAndOneWarning) {
  VertexPath path(BezierPath::FromAnchors({{0, 0, 0}, {5, 0, 0}}, false));
  int before = Log::Count(LogLevel::Warning);
  EXPECT_TRUE(BuildRoadMesh(path, 0.0f, 0.1f, false, 1.0f).indices.empty());
  EXPECT_EQ(Log::Count(LogLevel::Warning), before + 1);
}

}  // namespace
}  // namespace eng
