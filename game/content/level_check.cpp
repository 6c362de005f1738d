// The level rules that need the track: what the linter reports and the loader refuses.
// Uses only the path math, so the linter links no game objects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/content/levels.h"

namespace gs::content {

namespace {

using eng::Vector3;

constexpr float kEps = 0.001f;
constexpr float kSampleStep = 1.0f;        // metres between track samples for shape checks
constexpr float kMaxEndHeadingDeg = 2.0f;  // the end stretch runs along +Z within this
constexpr float kMinEndZone = kBossPointAfterFinish + 5.0f;
constexpr float kMinWallGap = 2.0f;  // metres between consecutive end walls
constexpr float kMinTrackLength = 30.0f;
constexpr float kWallsAfterFinish = kBossPointAfterFinish + 2.0f;
constexpr float kMinLane = 0.2f;  // metres of free offsets that make a lane past a killer wall

std::string F1(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

std::string Describe(const std::vector<LevelObject>& objects, size_t i) {
  return "objects[" + std::to_string(i) + "] (" + std::string(KindName(objects[i].kind)) + " at " +
         F1(objects[i].distance) + " m)";
}

// Radius of the circle through three points; infinite when they are in a line.
float CircumRadius(Vector3 a, Vector3 b, Vector3 c) {
  const float ab = (b - a).magnitude();
  const float bc = (c - b).magnitude();
  const float ca = (a - c).magnitude();
  const float area2 = Vector3::Cross(b - a, c - a).magnitude();  // twice the triangle's area
  if (area2 < 1e-6f) return INFINITY;
  return ab * bc * ca / (2.0f * area2);
}

void CheckTrackShape(const LevelTrack& track, const eng::VertexPath& path,
                     std::vector<std::string>& out) {
  const float length = path.length();
  std::vector<Vector3> samples;
  for (float d = 0.0f; d <= length; d += kSampleStep) {
    samples.push_back(path.GetPointAtDistance(d, eng::EndOfPathInstruction::Stop));
  }
  // Sharp bends: the road's inner edge would fold over itself, and the runner could not follow.
  const float minRadius = 2.0f * track.width;
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    const float r = CircumRadius(samples[i - 1], samples[i], samples[i + 1]);
    if (r < minRadius) {
      out.push_back("track: bends too sharply at " + F1(static_cast<float>(i) * kSampleStep) +
                    " m (radius " + F1(r) + " m; keep it at least " + F1(minRadius) +
                    " m, twice the road width)");
      break;
    }
  }
  // Roads that cross or run over each other: two samples far apart along the track must stay at
  // least a road width apart in space. Samples are bucketed in cubes of that size, so only
  // neighbouring buckets are compared.
  const float minApart = track.width;
  const size_t skip = static_cast<size_t>(std::ceil(3.0f * track.width / kSampleStep));
  auto cell = [&](float v) { return static_cast<int64_t>(std::floor(v / minApart)); };
  auto key = [](int64_t x, int64_t y, int64_t z) {
    return ((x & 0x1FFFFF) << 42) | ((y & 0x1FFFFF) << 21) | (z & 0x1FFFFF);
  };
  std::unordered_map<int64_t, std::vector<size_t>> buckets;
  for (size_t i = 0; i < samples.size(); ++i) {
    buckets[key(cell(samples[i].x), cell(samples[i].y), cell(samples[i].z))].push_back(i);
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    const int64_t cx = cell(samples[i].x), cy = cell(samples[i].y), cz = cell(samples[i].z);
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = buckets.find(key(cx + dx, cy + dy, cz + dz));
          if (it == buckets.end()) continue;
          for (size_t j : it->second) {
            if (j < i + skip) continue;
            const float gap = (samples[j] - samples[i]).magnitude();
            if (gap < minApart) {
              out.push_back("track: comes within " + F1(gap) + " m of itself (at " +
                            F1(static_cast<float>(i) * kSampleStep) + " m and " +
                            F1(static_cast<float>(j) * kSampleStep) + " m)");
              return;
            }
          }
        }
      }
    }
  }
}

// A killer wall leaves a lane when some offset within the steering range keeps the player's
// trigger clear of it and of every killer wall close to it along the track (the player cannot
// weave between walls nearer than kLaneWindow, edge to edge).
bool HasLanePast(const std::vector<LevelObject>& objects, size_t wall, float roadWidth) {
  const LevelObject& w = objects[wall];
  const float wHalf = FootprintOf(ObjectKind::KillerWall, roadWidth).halfLength;
  std::vector<std::pair<float, float>> blocked;  // offsets where the player's centre is hit
  for (const LevelObject& o : objects) {
    if (o.kind != ObjectKind::KillerWall) continue;
    const Footprint f = FootprintOf(o.kind, roadWidth);
    const float apart = std::fabs(o.distance - w.distance) - f.halfLength - wHalf;
    if (apart >= kLaneWindow) continue;
    blocked.emplace_back(o.offset - f.halfWidth - kPlayerHalfWidth,
                         o.offset + f.halfWidth + kPlayerHalfWidth);
  }
  std::sort(blocked.begin(), blocked.end());
  // Sweep the steering range for a free stretch at least kMinLane wide.
  float from = -kSteeringRange;
  for (const auto& [lo, hi] : blocked) {
    if (lo - from >= kMinLane - kEps) return true;
    from = std::max(from, hi);
  }
  return kSteeringRange - from >= kMinLane - kEps;
}

}  // namespace

Footprint FootprintOf(ObjectKind kind, float roadWidth) {
  const float road = roadWidth * 0.5f;
  switch (kind) {
    case ObjectKind::GateGood:
    case ObjectKind::GateBad:
    case ObjectKind::GunGate:
      return {1.4f, 0.2f};
    case ObjectKind::Food:
      return {0.3f, 0.3f};
    case ObjectKind::Bad:
      return {0.35f, 0.35f};
    case ObjectKind::Enemy:
      return {0.5f, 0.6f};
    case ObjectKind::Trap:
      return {0.6f, 0.6f};
    case ObjectKind::Spike:
      return {0.9f, 0.4f};
    case ObjectKind::Boost:
      return {0.8f, 1.0f};
    case ObjectKind::Ramp:
      return {1.2f, 1.5f};
    case ObjectKind::KillerWall:
      return {1.5f, 0.3f};
    case ObjectKind::Gem:
      return {0.3f, 0.3f};
    case ObjectKind::Egg:
      return {0.35f, 0.35f};
    case ObjectKind::Key:
      return {0.35f, 0.35f};
    case ObjectKind::Prop:
      return {0.5f, 0.5f};
    case ObjectKind::EndIt:
      return {road, 0.25f};
    case ObjectKind::EndWall:
      return {road, 0.3f};
    case ObjectKind::Finish:
      return {road, 0.5f};
  }
  return {};
}

eng::BezierPath TrackBezier(const LevelTrack& track) {
  if (track.anchorsOnly) {
    return eng::BezierPath::FromAnchors(track.points, track.closed, track.controlSpacing);
  }
  return eng::BezierPath(track.points, track.closed);
}

eng::VertexPath TrackVertexPath(const LevelTrack& track) {
  return eng::VertexPath(TrackBezier(track), kPathVertexSpacing);
}

std::vector<std::string> CheckLevel(const LevelFile& level, const std::string& fileId) {
  std::vector<std::string> out;
  if (!fileId.empty() && level.id != fileId) {
    out.push_back("id \"" + level.id + "\" does not match the file name \"" + fileId + ".json\"");
  }
  const LevelTrack& track = level.track;
  if (track.closed) out.push_back("track.closed: a runner track must be open (it has an end)");
  if (track.width < kMinRoadWidth - kEps) {
    out.push_back("track.width: " + F1(track.width) + " m leaves no room to steer (at least " +
                  F1(kMinRoadWidth) + " m, the +-" + F1(kSteeringRange) + " m steering range)");
  }
  const eng::VertexPath path = TrackVertexPath(track);
  const float length = path.length();
  if (length < kMinTrackLength) {
    out.push_back("track: " + F1(length) + " m long; a level needs at least " +
                  F1(kMinTrackLength) + " m");
    return out;  // nothing else can be judged on such a track
  }
  CheckTrackShape(track, path, out);

  const std::vector<LevelObject>& objects = level.objects;
  const float halfRoad = track.width * 0.5f;
  for (size_t i = 0; i < objects.size(); ++i) {
    const LevelObject& o = objects[i];
    if (o.distance < -kEps || o.distance > length + kEps) {
      out.push_back(Describe(objects, i) + ": off the track (0.." + F1(length) + " m)");
    }
    const Footprint f = FootprintOf(o.kind, track.width);
    if (std::fabs(o.offset) + f.halfWidth > halfRoad + kEps) {
      out.push_back(Describe(objects, i) + ": offset " + F1(o.offset) + " reaches " +
                    F1(std::fabs(o.offset) + f.halfWidth) + " m from the centre, past the road's " +
                    "edge (" + F1(halfRoad) + " m)");
    }
  }

  // Footprints must not overlap: two things on one spot is an authoring slip.
  for (size_t i = 0; i < objects.size(); ++i) {
    const Footprint fi = FootprintOf(objects[i].kind, track.width);
    for (size_t j = i + 1; j < objects.size(); ++j) {
      const Footprint fj = FootprintOf(objects[j].kind, track.width);
      const bool across =
          std::fabs(objects[i].offset - objects[j].offset) < fi.halfWidth + fj.halfWidth - kEps;
      const bool along = std::fabs(objects[i].distance - objects[j].distance) <
                         fi.halfLength + fj.halfLength - kEps;
      if (across && along) {
        out.push_back(Describe(objects, i) + " and " + Describe(objects, j) + " overlap");
      }
    }
  }

  // The ends of a run: the finish (at most one, and the last thing on the run: only the end walls
  // follow it) and the "EndIt" markers. A level needs at least one.
  std::vector<size_t> finishes;
  std::vector<size_t> walls;
  std::vector<size_t> markers;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].kind == ObjectKind::Finish) finishes.push_back(i);
    if (objects[i].kind == ObjectKind::EndWall) walls.push_back(i);
    if (objects[i].kind == ObjectKind::EndIt) markers.push_back(i);
  }
  if (finishes.empty() && markers.empty()) {
    out.push_back("objects: no finish (kind \"finish\") and no \"EndIt\" marker (kind "
                  "\"end_it\"): no reachable end, the run never ends");
  } else if (finishes.size() > 1) {
    out.push_back("objects: " + std::to_string(finishes.size()) + " finishes; a level has one (" +
                  Describe(objects, finishes[0]) + ", " + Describe(objects, finishes[1]) + ")");
  }
  if (finishes.empty()) {
    // A level that ends at a marker has no boss: nothing breaks end walls or is carried.
    for (size_t i : walls) {
      out.push_back(Describe(objects, i) + ": end walls need a finish (the boss breaks them)");
    }
    if (level.carryBossEnd) {
      out.push_back("carryBossEnd: the boss is carried from the finish, and the level has none");
    }
  }
  if (finishes.size() == 1) {
    const float finish = objects[finishes[0]].distance;
    if (std::fabs(objects[finishes[0]].offset) > kEps) {
      out.push_back(Describe(objects, finishes[0]) + ": the finish spans the road (offset 0)");
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      const LevelObject& o = objects[i];
      if (o.kind == ObjectKind::Finish) continue;
      if (o.kind == ObjectKind::EndWall) {
        if (o.distance < finish + kWallsAfterFinish - kEps) {
          out.push_back(Describe(objects, i) + ": end walls stand beyond the boss, at least " +
                        F1(kWallsAfterFinish) + " m after the finish (" + F1(finish) + " m)");
        }
      } else if (o.distance >= finish - kEps) {
        out.push_back(Describe(objects, i) + ": lies after the finish (" + F1(finish) +
                      " m); only end walls may follow it");
      }
    }
    if (length - finish < kMinEndZone - kEps) {
      out.push_back("track: ends " + F1(length - finish) + " m after the finish; the end zone " +
                    "(boss and end walls) needs at least " + F1(kMinEndZone) + " m");
    }
    // The end-of-run moves go along world forward, so from the finish on the road must too.
    const float cosMax = std::cos(kMaxEndHeadingDeg * 3.14159265f / 180.0f);
    for (float d = std::max(0.0f, finish); d <= length; d += kSampleStep) {
      const Vector3 dir = path.GetDirectionAtDistance(d, eng::EndOfPathInstruction::Stop);
      if (Vector3::Dot(dir, Vector3::forward()) < cosMax) {
        out.push_back("track: from the finish on it must run straight along +Z; at " + F1(d) +
                      " m it heads " + F1(Vector3::Angle(dir, Vector3::forward())) +
                      " degrees away");
        break;
      }
    }
  }

  // The run ends at the first end along the track; what lies beyond it is never met.
  float runEnd = INFINITY;
  for (size_t i : finishes) runEnd = std::min(runEnd, objects[i].distance);
  for (size_t i : markers) runEnd = std::min(runEnd, objects[i].distance);
  // A lane past every killer wall before the end, and an end the player can get to.
  float blockedAt = INFINITY;
  size_t blocker = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].kind != ObjectKind::KillerWall || objects[i].distance >= runEnd - kEps) continue;
    if (HasLanePast(objects, i, track.width)) continue;
    out.push_back(Describe(objects, i) + ": no lane past it: with the killer walls within " +
                  F1(kLaneWindow) + " m along the track it leaves no offset within +-" +
                  F1(kSteeringRange) + " m where the player's " + F1(2.0f * kPlayerHalfWidth) +
                  " m gets through");
    if (objects[i].distance < blockedAt) {
      blockedAt = objects[i].distance;
      blocker = i;
    }
  }
  if (runEnd < INFINITY && blockedAt < runEnd) {
    out.push_back("objects: no reachable end: " + Describe(objects, blocker) +
                  " blocks the whole road before the first end (" + F1(runEnd) + " m)");
  }

  // End walls: across the road, apart, ten in carry-the-boss, exactly one key wall ("9").
  std::vector<size_t> byDistance = walls;
  std::sort(byDistance.begin(), byDistance.end(),
            [&](size_t a, size_t b) { return objects[a].distance < objects[b].distance; });
  for (size_t n = 0; n < byDistance.size(); ++n) {
    const LevelObject& w = objects[byDistance[n]];
    if (std::fabs(w.offset) > kEps) {
      out.push_back(Describe(objects, byDistance[n]) + ": end walls span the road (offset 0)");
    }
    if (n > 0 && w.distance - objects[byDistance[n - 1]].distance < kMinWallGap - kEps) {
      out.push_back(Describe(objects, byDistance[n]) + ": less than " + F1(kMinWallGap) +
                    " m after the previous end wall");
    }
  }
  if (level.carryBossEnd && walls.size() != static_cast<size_t>(kCarryBossWalls)) {
    out.push_back("carryBossEnd: the boss is finished by the tenth wall, so the level needs " +
                  std::to_string(kCarryBossWalls) + " end walls, not " +
                  std::to_string(walls.size()));
  }
  if (!walls.empty()) {
    size_t keyWalls = 0;
    for (size_t i : walls) {
      if (objects[i].name.find('9') != std::string::npos) ++keyWalls;
    }
    if (keyWalls != 1) {
      out.push_back("objects: " + std::to_string(keyWalls) + " end walls are named with \"9\"; " +
                    "exactly one (the key wall) must be");
    }
  }
  // In carry-the-boss levels anything tagged "Bad" is taken for the boss and grabbed.
  if (level.carryBossEnd) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].kind == ObjectKind::Bad) {
        out.push_back(Describe(objects, i) + ": \"bad\" objects would be grabbed as the boss in " +
                      "a carryBossEnd level; leave them out");
      }
    }
  }
  return out;
}

}  // namespace gs::content
