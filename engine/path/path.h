// engine/path: authored Bezier paths, their evenly sampled vertex paths, and the road mesh.
//
// Contract
// - BezierPath is a chain of cubic segments (anchor, control, control, anchor). An open path
//   with n anchors holds 3(n-1)+1 points; a closed one holds 3n points and its last segment
//   runs from the last anchor back to the first. Bad point counts are logged and truncated.
// - VertexPath samples a BezierPath into vertices evenly spaced by arc length (the spacing is
//   at most `maxSpacing`). Distances along it are arc lengths in world space: exact for
//   rigid transforms and uniform scale, a close estimate under non-uniform scale.
// - All queries take and return world space. The transform (SetTransform) defaults to identity;
//   the local (authored) data stays available through the local* accessors.
// - End-of-path rules for distances outside [0, length]: Loop wraps modulo the length, Reverse
//   ping-pongs, Stop clamps to the ends. Times are distance / length.
// - Normals are the path's up vectors: rotation-minimising frames that start from world up, so
//   a path in a horizontal plane has every normal exactly up. On closed paths the frame's twist
//   at the seam is spread evenly along the path. Rotation = LookRotation(direction, normal).
// - Distance lookups cost O(1). Closest-point queries are exact over all edges: edges are kept
//   in chunks and groups of chunks, each with a bounding box, and a box no nearer than the best
//   edge found so far is never opened. ClosestDistance with a hint (the previous answer's edge,
//   as a follower moves along) scans the hint's edges first, so nearly every box is pruned; it
//   returns the same answer as the unhinted query, whatever the hint.
// - An empty path (no segments) is safe to query: points read as the first anchor (or zero),
//   directions as forward, normals as up, the length is 0.
// - PathData owns a BezierPath, rebuilds its VertexPath lazily, and raises OnPathChanged after
//   every change. Handlers may subscribe or unsubscribe (themselves or others) during a raise;
//   a handler added during a raise is first called on the next raise. A handler must not
//   destroy the PathData that is raising.
// - BuildRoadMesh works in the path's local space (the mesh belongs on the path's own object):
//   UV v runs along the path (distance / length * tiling), triangles are clockwise seen from
//   the front.
// - The path math depends on no engine objects. PathCreator is the one component: it puts a
//   PathData on a scene object and keeps the path's transform equal to the object's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/core.h"
#include "engine/math/math.h"

namespace eng {

enum class EndOfPathInstruction { Loop, Reverse, Stop };

class BezierPath {
 public:
  BezierPath() = default;
  // Explicit points: anchor, control, control, anchor, ... (see the contract for the counts).
  BezierPath(std::vector<Vector3> points, bool closed);
  // Smooth control points computed from the anchors: each anchor's controls lie on the line
  // that bisects its neighbours' directions, `controlSpacing` times the neighbour distance
  // away. The end anchors of an open path aim at their neighbour's nearer control.
  static BezierPath FromAnchors(const std::vector<Vector3>& anchors, bool closed,
                                float controlSpacing = 0.5f);

  bool isClosed() const { return closed_; }
  int NumSegments() const;
  int NumAnchors() const;
  const std::vector<Vector3>& points() const { return points_; }
  Vector3 GetAnchor(int anchor) const;
  // The four points of one segment. `segment` must be in [0, NumSegments()).
  std::array<Vector3, 4> GetSegment(int segment) const;

  // Point and first derivative (d/dt) of one segment at t in [0, 1].
  Vector3 Evaluate(int segment, float t) const;
  Vector3 EvaluateDerivative(int segment, float t) const;

 private:
  std::vector<Vector3> points_;
  bool closed_ = false;
};

class VertexPath {
 public:
  // A single vertex at the origin.
  VertexPath();
  explicit VertexPath(const BezierPath& bezier, float maxSpacing = 0.1f);

  bool isClosed() const { return closed_; }
  int NumPoints() const { return static_cast<int>(localPoints_.size()); }
  // Edges between consecutive vertices (closed paths add the edge back to vertex 0).
  int NumEdges() const { return numEdges_; }
  float length() const { return length_; }
  float spacing() const { return localSpacing_; }

  // World-space vertex data.
  Vector3 GetPoint(int i) const { return points_[static_cast<size_t>(i)]; }
  Vector3 GetTangent(int i) const { return tangents_[static_cast<size_t>(i)]; }
  Vector3 GetNormal(int i) const { return normals_[static_cast<size_t>(i)]; }
  // World-space distance from the start to each vertex; for closed paths one more entry, the
  // full length, closes the loop.
  const std::vector<float>& cumulativeDistances() const { return cumulative_; }
  // distance / length at each vertex.
  const std::vector<float>& times() const { return times_; }

  // Local (authored) vertex data and arc lengths.
  const std::vector<Vector3>& localPoints() const { return localPoints_; }
  const std::vector<Vector3>& localTangents() const { return localTangents_; }
  const std::vector<Vector3>& localNormals() const { return localNormals_; }
  const std::vector<float>& localCumulativeDistances() const { return localCumulative_; }
  float localLength() const { return localLength_; }

  void SetTransform(Vector3 position, Quaternion rotation, Vector3 scale = Vector3::one());
  const Matrix4x4& localToWorld() const { return localToWorld_; }

  Vector3 GetPointAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  Vector3 GetDirectionAtDistance(float d,
                                 EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  Vector3 GetNormalAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  // Interpolated between the vertices' frames; the same rotation as
  // LookRotation(direction, normal) at the vertices and within a small fraction of a degree of
  // it between them. The quaternion's sign is chosen for continuity along the path.
  Quaternion GetRotationAtDistance(float d,
                                   EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  // Point and rotation at one distance, located once: the same values as the two calls above.
  struct Pose {
    Vector3 point;
    Quaternion rotation;
  };
  Pose GetPoseAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;

  Vector3 GetPointAtTime(float t, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  Vector3 GetDirectionAtTime(float t, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  Vector3 GetNormalAtTime(float t, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  Quaternion GetRotationAtTime(float t, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;

  // The exact closest point over every edge of the path.
  float GetClosestDistanceAlongPath(Vector3 worldPoint) const;
  // The same distance, searched from edge `hintEdge` outward (any value is safe; out of range
  // means no hint). `*edgeOut`, when given, receives the answer's edge: the next call's hint.
  float ClosestDistance(Vector3 worldPoint, int hintEdge, int* edgeOut = nullptr) const;
  float GetClosestTimeOnPath(Vector3 worldPoint) const;
  Vector3 GetClosestPointOnPath(Vector3 worldPoint) const;

  // Maps a distance through an end-of-path rule into [0, length].
  float ResolveDistance(float d, EndOfPathInstruction e) const;

 private:
  struct Hit {
    int edge = 0;
    float fraction = 0.0f;  // along the edge, 0..1
  };
  // The closest-point index: consecutive edges in chunks of fixed size, stored as structure of
  // arrays so a chunk scans in vector registers; consecutive chunks form groups. Chunks and
  // groups each have a box, also stored as arrays (centre and half size).
  struct Boxes {
    std::vector<float> cx, cy, cz, hx, hy, hz;
  };
  struct EdgeChunks {
    int chunkCount = 0;  // the last chunk is padded with copies of the last edge
    int groupCount = 0;
    std::vector<float> ax, ay, az, dx, dy, dz, invLengthSq;
    Boxes chunkBoxes;  // whole groups: the last group is padded with infinitely far boxes
    Boxes groupBoxes;
  };

  void UpdateWorld();
  void BuildChunks();
  // Edge containing a distance (after the end-of-path rule), and the fraction along it.
  Hit Locate(float d, EndOfPathInstruction rule) const;
  Hit LocateUneven(float d, int guess) const;
  // hintChunk < 0: no hint.
  Hit Closest(Vector3 worldPoint, int hintChunk = -1) const;
  Quaternion RotationAt(Hit h) const;
  void ScanChunk(int chunk, Vector3 p, float& bestSq, Hit& best) const;

  bool closed_ = false;
  float localSpacing_ = 0.0f;
  float localLength_ = 0.0f;
  std::vector<Vector3> localPoints_;
  std::vector<Vector3> localTangents_;
  std::vector<Vector3> localNormals_;
  std::vector<float> localCumulative_;
  std::vector<float> times_;

  Matrix4x4 localToWorld_;
  bool uniformScale_ = true;  // then every edge spans the same distance
  int numEdges_ = 0;
  int lastEdge_ = 0;  // the last edge, or 0 for a single vertex (whose ends are the same point)
  float length_ = 0.0f;
  float edgesPerUnit_ = 0.0f;
  // World-space data, one entry per edge end (closed paths repeat vertex 0 at the end; a single
  // vertex is stored twice).
  std::vector<Vector3> points_;
  std::vector<Vector3> tangents_;
  std::vector<Vector3> normals_;
  std::vector<Quaternion> rotations_;
  std::vector<float> cumulative_;
  std::vector<float> invEdgeDistance_;
  EdgeChunks chunks_;
};

// Subscription list for "the path changed". Ids start at 1; 0 is never a valid id.
class PathChangedEvent {
 public:
  int Subscribe(std::function<void()> handler);
  void Unsubscribe(int id);
  int subscriberCount() const;
  // Calls every handler subscribed when the raise began, in subscription order.
  void Raise();

 private:
  struct Entry {
    int id = 0;
    std::function<void()> handler;  // empty once unsubscribed during a raise
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
  int raising_ = 0;
};

// The authored path of a scene object: a Bezier path plus its vertex path, rebuilt on demand.
class PathData {
 public:
  explicit PathData(float vertexSpacing = 0.1f) : spacing_(vertexSpacing) {}

  void SetBezierPath(BezierPath bezier);
  const BezierPath& bezierPath() const { return bezier_; }
  // Raises OnPathChanged when the transform differs from the current one.
  void SetTransform(Vector3 position, Quaternion rotation, Vector3 scale = Vector3::one());
  void SetVertexSpacing(float spacing);
  float vertexSpacing() const { return spacing_; }
  // The vertex path of the current Bezier path and transform (rebuilt here if stale).
  const VertexPath& path();

  PathChangedEvent OnPathChanged;

 private:
  BezierPath bezier_;
  VertexPath vertex_;
  float spacing_ = 0.1f;
  bool dirty_ = true;
  Vector3 position_;
  Quaternion rotation_;
  Vector3 scale_ = Vector3::one();
};

// The path component of a scene object (the track of a level, for one). path() follows the
// object's world transform, so moving the object moves the path.
class PathCreator : public Behaviour {
 public:
  PathData& data() { return data_; }
  void SetBezierPath(BezierPath bezier) { data_.SetBezierPath(std::move(bezier)); }
  // The world-space vertex path, re-synced with the transform on every call.
  const VertexPath& path();

 private:
  PathData data_;
};

struct RoadMeshSettings {
  float roadWidth = 1.0f;
  float thickness = 0.15f;      // 0 leaves out the underside and the sides
  bool flattenSurface = false;  // keep the road's cross-section level (no banking)
  float textureTiling = 1.0f;   // texture repeats over the whole length
};

// Top surface (two vertices per path vertex), and when thickness > 0 also the underside and the
// two sides, each with its own vertices so the edges stay sharp. Closed paths repeat the first
// cross-section at the end so the texture runs on without a seam.
MeshData BuildRoadMesh(const VertexPath& path, float roadWidth, float thickness,
                       bool flattenSurface, float textureTiling);
inline MeshData BuildRoadMesh(const VertexPath& path, const RoadMeshSettings& s) {
  return BuildRoadMesh(path, s.roadWidth, s.thickness, s.flattenSurface, s.textureTiling);
}

}  // namespace eng
