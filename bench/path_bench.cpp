// Path queries against same-run peers:
// - path_at_distance: point + rotation at a distance, against one cubic Bezier evaluation.
// - path_closest: the tree-accelerated closest distance on a 1000-edge vertex path, against a
//   brute-force projection onto the same 1000 edges.
// - path_closest_hint: a follower's query, the point moving along near the path and the hint
//   being the previous answer's edge, against the same brute-force projection of that point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/path/path.h"

namespace {

using eng::BezierPath;
using eng::Vector3;
using eng::VertexPath;

constexpr size_t kSamples = 1024;  // power of two: the index wraps with a mask

// A winding, climbing track whose rows come back close to each other.
BezierPath Track() {
  std::vector<Vector3> anchors;
  for (int row = 0; row < 8; ++row) {
    bool even = row % 2 == 0;
    float z = row * 6.0f;
    for (int k = 0; k < 4; ++k) {
      float x = (even ? k : 3 - k) * 14.0f;
      anchors.push_back({x, 2.0f * std::sin(row * 0.9f + k * 1.3f), z + (k % 2) * 1.5f});
    }
  }
  return BezierPath::FromAnchors(anchors, false);
}

// The track sampled into exactly 1000 edges.
const VertexPath& Track1000() {
  static const VertexPath path = [] {
    BezierPath b = Track();
    float length = VertexPath(b, 1.0f).length();
    return VertexPath(b, length / 1000.0f * 1.000001f);
  }();
  return path;
}

void PathAtDistanceSubject(benchmark::State& state) {
  const VertexPath& path = Track1000();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(0.0f, path.length());
  std::vector<float> d(kSamples);
  for (float& v : d) v = dist(rng);
  size_t i = 0;
  for (auto _ : state) {
    // As a follower does every step: the point and the rotation at one distance.
    const float at = d[i++ & (kSamples - 1)];
    VertexPath::Pose pose = path.GetPoseAtDistance(at);
    benchmark::DoNotOptimize(pose.point);
    benchmark::DoNotOptimize(pose.rotation);
  }
}
BENCHMARK(PathAtDistanceSubject)->Name("path_at_distance/subject");

void PathAtDistancePeer(benchmark::State& state) {
  static const BezierPath bezier = Track();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> seg(0, bezier.NumSegments() - 1);
  std::uniform_real_distribution<float> t(0.0f, 1.0f);
  std::vector<std::pair<int, float>> at(kSamples);
  for (auto& v : at) v = {seg(rng), t(rng)};
  size_t i = 0;
  for (auto _ : state) {
    const auto& s = at[i++ & (kSamples - 1)];
    benchmark::DoNotOptimize(bezier.Evaluate(s.first, s.second));
  }
}
BENCHMARK(PathAtDistancePeer)->Name("path_at_distance/peer");

// Query points: most within a few units of the track (where a follower is), some anywhere in
// its bounding box, where parts of the track compete.
std::vector<Vector3> ClosestQueries(const VertexPath& path) {
  Vector3 lo = path.GetPoint(0), hi = lo;
  for (int i = 0; i < path.NumPoints(); ++i) {
    lo = Vector3::Min(lo, path.GetPoint(i));
    hi = Vector3::Max(hi, path.GetPoint(i));
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Vector3> q(kSamples);
  for (size_t i = 0; i < kSamples; ++i) {
    if (i % 4 != 3) {
      Vector3 offset{(unit(rng) - 0.5f) * 6.0f, (unit(rng) - 0.5f) * 2.0f,
                     (unit(rng) - 0.5f) * 6.0f};
      q[i] = path.GetPointAtDistance(unit(rng) * path.length()) + offset;
    } else {
      q[i] = {lo.x + unit(rng) * (hi.x - lo.x), lo.y + unit(rng) * (hi.y - lo.y),
              lo.z + unit(rng) * (hi.z - lo.z)};
    }
  }
  return q;
}

void PathClosestSubject(benchmark::State& state) {
  const VertexPath& path = Track1000();
  if (path.NumEdges() != 1000) state.SkipWithError("the track does not have 1000 edges");
  std::vector<Vector3> q = ClosestQueries(path);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.GetClosestDistanceAlongPath(q[i++ & (kSamples - 1)]));
  }
}
BENCHMARK(PathClosestSubject)->Name("path_closest/subject");

// The closest distance by projecting onto every edge, with the edge data laid out flat and
// precomputed: the best case for a scan.
class BruteClosest {
 public:
  explicit BruteClosest(const VertexPath& path) : cum_(path.cumulativeDistances()) {
    for (int e = 0; e < path.NumEdges(); ++e) {
      Vector3 a = path.GetPoint(e), d = path.GetPoint(e + 1) - a;
      edges_.push_back({a, d, d.sqrMagnitude() > 0 ? 1.0f / d.sqrMagnitude() : 0.0f});
    }
  }
  float operator()(Vector3 p) const {
    float best = std::numeric_limits<float>::infinity(), bestF = 0.0f;
    size_t bestE = 0;
    for (size_t e = 0; e < edges_.size(); ++e) {
      Vector3 v = p - edges_[e].start;
      float f = eng::Mathf::Clamp01(Vector3::Dot(v, edges_[e].delta) * edges_[e].invLengthSq);
      float dsq = (v - edges_[e].delta * f).sqrMagnitude();
      if (dsq < best) {
        best = dsq;
        bestE = e;
        bestF = f;
      }
    }
    return cum_[bestE] + (cum_[bestE + 1] - cum_[bestE]) * bestF;
  }

 private:
  struct Edge {
    Vector3 start, delta;
    float invLengthSq;
  };
  std::vector<Edge> edges_;
  const std::vector<float>& cum_;
};

// A follower's points: it runs the whole track, 0.25 units a step, weaving up to 2.5 units to
// the side and bobbing up to 1 unit, as a runner dodging along it does.
std::vector<Vector3> FollowerQueries(const VertexPath& path) {
  std::vector<Vector3> q(kSamples * 4);
  const float step = path.length() / static_cast<float>(q.size());
  for (size_t i = 0; i < q.size(); ++i) {
    const float d = static_cast<float>(i) * step;
    const float phase = static_cast<float>(i) * 0.05f;
    Vector3 side = Vector3::Cross(Vector3::up(), path.GetDirectionAtDistance(d)).normalized();
    q[i] = path.GetPointAtDistance(d) + side * (2.5f * std::sin(phase)) +
           Vector3::up() * std::sin(phase * 1.7f);
  }
  return q;
}

void PathClosestHintSubject(benchmark::State& state) {
  const VertexPath& path = Track1000();
  if (path.NumEdges() != 1000) state.SkipWithError("the track does not have 1000 edges");
  std::vector<Vector3> q = FollowerQueries(path);
  size_t i = 0;
  int edge = 0;
  for (auto _ : state) {
    const Vector3 p = q[i];
    i = i + 1 == q.size() ? 0 : i + 1;
    benchmark::DoNotOptimize(path.ClosestDistance(p, edge, &edge));
  }
}
BENCHMARK(PathClosestHintSubject)->Name("path_closest_hint/subject");

void PathClosestHintPeer(benchmark::State& state) {
  const VertexPath& path = Track1000();
  std::vector<Vector3> q = FollowerQueries(path);
  BruteClosest brute(path);
  size_t i = 0;
  for (auto _ : state) {
    const Vector3 p = q[i];
    i = i + 1 == q.size() ? 0 : i + 1;
    benchmark::DoNotOptimize(brute(p));
  }
}
BENCHMARK(PathClosestHintPeer)->Name("path_closest_hint/peer");

void PathClosestPeer(benchmark::State& state) {
  const VertexPath& path = Track1000();
  std::vector<Vector3> q = ClosestQueries(path);
  // Edge data laid out flat and precomputed, the best case for a scan.
  struct Edge {
    Vector3 start, delta;
    float invLengthSq;
  };
  std::vector<Edge> edges;
  for (int e = 0; e < path.NumEdges(); ++e) {
    Vector3 a = path.GetPoint(e), d = path.GetPoint(e + 1) - a;
    edges.push_back({a, d, d.sqrMagnitude() > 0 ? 1.0f / d.sqrMagnitude() : 0.0f});
  }
  const std::vector<float>& cum = path.cumulativeDistances();
  size_t i = 0;
  for (auto _ : state) {
    Vector3 p = q[i++ & (kSamples - 1)];
    float best = std::numeric_limits<float>::infinity(), bestF = 0.0f;
    size_t bestE = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
      Vector3 v = p - edges[e].start;
      float f = eng::Mathf::Clamp01(Vector3::Dot(v, edges[e].delta) * edges[e].invLengthSq);
      float dsq = (v - edges[e].delta * f).sqrMagnitude();
      if (dsq < best) {
        best = dsq;
        bestE = e;
        bestF = f;
      }
    }
    benchmark::DoNotOptimize(cum[bestE] + (cum[bestE + 1] - cum[bestE]) * bestF);
  }
}
BENCHMARK(PathClosestPeer)->Name("path_closest/peer");

}  // namespace
