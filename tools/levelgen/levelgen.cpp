// levelgen: writes the twenty runner levels assets/levels/101.json ... 120.json.
//
//   levelgen DIR        writes DIR/101.json ... DIR/120.json
//
// A one-off authoring aid: the JSON files are what the game reads and what is committed; edit
// them by hand freely afterwards (levellint keeps them honest). The output is deterministic:
// each level's randomness is seeded by its id. Every level it writes passes the level rules
// (it checks its own output with the same rule check as levellint and refuses to write a bad
// file). The difficulty curve and the row recipes are described in docs/levels.md.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/content/levels.h"

namespace gc = gs::content;
using gc::ObjectKind;

namespace {

constexpr int kFirstId = 101;
constexpr int kLevelCount = 20;
constexpr float kRoadWidth = 6.0f;
constexpr float kEndZone = 60.0f;      // finish to track end: boss and end walls
constexpr float kStartClear = 22.0f;   // nothing on the first metres
constexpr float kFinishClear = 12.0f;  // nor right before the finish

// Small deterministic generator (xorshift32), so the output is the same everywhere.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {
    for (int i = 0; i < 8; ++i) Next();
  }
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float Unit() { return static_cast<float>(Next() % 1000000u) / 1000000.0f; }  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  int Int(int lo, int hiInclusive) {
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hiInclusive - lo + 1));
  }
  bool Chance(float p) { return Unit() < p; }
  int Sign() { return Chance(0.5f) ? 1 : -1; }
};

float Round(float v, float step) {
  return std::round(v / step) * step;
}

// What a level may use and how hard it is.
struct Recipe {
  int index = 0;  // 0 for 101
  float runLength = 0.0f;
  float maxSpeed = 0.0f;
  float rowGap = 0.0f;         // metres between rows
  float harmShare = 0.0f;      // share of rows that can cost growth
  float bendAmplitude = 0.0f;  // sideways metres per S-bend
  int bends = 0;
  bool carryBossEnd = false;
  bool badGates = false, gems = false, traps = false, eggs = false, boosts = false, keys = false,
       spikes = false, ramps = false, enemies = false, bads = false, guns = false, props = false;
};

Recipe RecipeFor(int index) {
  Recipe r;
  r.index = index;
  const float t = static_cast<float>(index) / static_cast<float>(kLevelCount - 1);
  r.runLength = Round(150.0f + 230.0f * t, 5.0f);  // 150 m .. 380 m to the finish
  // Below the boost speed of 5, so a boost always speeds the player up.
  r.maxSpeed = Round(3.0f + 1.6f * t, 0.01f);      // 3 .. 4.6
  r.rowGap = 13.0f - 4.5f * t;                     // 13 m .. 8.5 m between rows
  r.harmShare = index == 0 ? 0.0f : 0.2f + 0.45f * t;
  r.bendAmplitude = 8.0f + 10.0f * t;
  r.bends = 1 + index / 3;
  const int id = kFirstId + index;
  r.carryBossEnd = id == 105 || id == 110 || id == 115 || id == 120;
  r.badGates = id >= 102;
  r.gems = id >= 102;
  r.traps = id >= 103;
  r.eggs = id >= 103;
  r.boosts = id >= 104;
  r.keys = id >= 104;
  r.spikes = id >= 105;
  r.ramps = id >= 105;
  r.enemies = id >= 106;
  r.bads = id >= 106 && !r.carryBossEnd;  // "Bad" objects would grab the boss there
  r.guns = id >= 107;
  r.props = id >= 108;
  return r;
}

struct Sky {
  int sky, fogColor;
};
// Sky and matching fog per level, cycling through the scene's looks.
Sky SkyFor(int index) {
  static constexpr Sky kLooks[] = {{0, 0}, {5, 0}, {2, 2}, {4, 4}, {3, 3}, {1, 1}, {6, 5}};
  return kLooks[index % 7];
}

// Track: explicit Bezier points. Every anchor heads along +Z (both its controls lie on the
// line through it along Z), so z never turns back and the track cannot cross itself; S-bends
// shift it sideways. The last segment is a long straight for the finish and the end zone.
gc::LevelTrack MakeTrack(const Recipe& r, Rng& rng) {
  gc::LevelTrack track;
  track.width = kRoadWidth;
  std::vector<eng::Vector3>& p = track.points;
  float x = 0.0f;
  float z = 0.0f;
  p.push_back({0, 0, 0});
  auto straight = [&](float len) {
    p.push_back({x, 0, Round(z + len / 3.0f, 0.01f)});
    p.push_back({x, 0, Round(z + 2.0f * len / 3.0f, 0.01f)});
    z = Round(z + len, 0.01f);
    p.push_back({x, 0, z});
  };
  auto bend = [&](float dx, float len) {
    const float nx = Round(x + dx, 0.01f);
    p.push_back({x, 0, Round(z + len * 0.45f, 0.01f)});
    p.push_back({nx, 0, Round(z + len * 0.55f, 0.01f)});
    x = nx;
    z = Round(z + len, 0.01f);
    p.push_back({x, 0, z});
  };
  straight(30.0f);
  // The finish comes 25 m into the final straight, which also holds the end zone.
  constexpr float kBeforeFinish = 25.0f;
  const float forBends = std::max(45.0f, r.runLength - 30.0f - kBeforeFinish);
  const float slot = forBends / static_cast<float>(r.bends);
  int sign = rng.Sign();
  for (int i = 0; i < r.bends; ++i) {
    // Each slot: an S-bend of 55..70 % of it (at least 45 m), then a straight.
    const float len = std::max(45.0f, Round(slot * rng.Range(0.55f, 0.7f), 0.5f));
    const float amp = r.bendAmplitude * rng.Range(0.7f, 1.0f);
    // Keep the track within +-22 m of the start line: steer back when far out.
    if (std::fabs(x + static_cast<float>(sign) * amp) > 22.0f) sign = -sign;
    bend(static_cast<float>(sign) * amp, len);
    sign = -sign;
    if (slot - len > 8.0f) straight(slot - len);
  }
  // Measure what the bends made, so the finish lands at the planned run length.
  const float sofar = gc::TrackVertexPath(track).length();
  straight(std::max(kBeforeFinish, r.runLength - sofar) + kEndZone);
  return track;
}

// --- Rows of objects -------------------------------------------------------------------------

struct Builder {
  std::vector<gc::LevelObject> objects;
  void Add(ObjectKind kind, float distance, float offset) {
    gc::LevelObject o;
    o.kind = kind;
    o.distance = Round(distance, 0.1f);
    o.offset = Round(offset, 0.1f);
    if (kind == ObjectKind::GateGood) o.value = 3;
    if (kind == ObjectKind::GateBad) o.value = -3;
    objects.push_back(o);
  }
  void AddGun(float distance, float offset, gc::GunType gun) {
    Add(ObjectKind::GunGate, distance, offset);
    objects.back().gunType = gun;
  }
};

constexpr float kLanes[3] = {-2.0f, 0.0f, 2.0f};

// A line of pick-ups along one lane; returns the metres it takes.
float PickupLine(Builder& b, ObjectKind kind, float d, float offset, int count) {
  for (int i = 0; i < count; ++i) b.Add(kind, d + 2.0f * static_cast<float>(i), offset);
  return 2.0f * static_cast<float>(count - 1) + 1.0f;
}

// One row at distance d; returns the metres the row takes along the track.
float HelpfulRow(const Recipe& r, Builder& b, Rng& rng, float d) {
  const int pick = rng.Int(0, 9);
  if (r.index == 0) {
    // The first level: lines of food (its gates come from the plan), nothing else.
    return PickupLine(b, ObjectKind::Food, d, kLanes[rng.Int(0, 2)] * 0.75f, rng.Int(3, 5));
  }
  if (pick < 3) {
    // A good gate on one side, food down the other.
    const int side = rng.Sign();
    b.Add(ObjectKind::GateGood, d, 1.5f * static_cast<float>(side));
    return std::max(
        1.0f,
        PickupLine(b, ObjectKind::Food, d + 3.0f, -2.0f * static_cast<float>(side), 3) + 3.0f);
  }
  if (pick < 5 && r.gems) {
    return PickupLine(b, ObjectKind::Gem, d, kLanes[rng.Int(0, 2)], rng.Int(3, 5));
  }
  if (pick < 6 && r.boosts) {
    const float lane = kLanes[rng.Int(0, 2)] * 0.9f;
    b.Add(ObjectKind::Boost, d, lane);
    return PickupLine(b, ObjectKind::Food, d + 3.5f, lane, 3) + 3.5f;
  }
  if (pick < 7 && r.ramps) {
    b.Add(ObjectKind::Ramp, d, 0.0f);
    return PickupLine(b, ObjectKind::Gem, d + 5.0f, 0.0f, 3) + 5.0f;
  }
  if (pick < 8 && r.enemies) {
    const int n = rng.Int(1, 2);
    const int skip = rng.Int(0, 2);
    int placed = 0;
    for (int i = 0; i < 3 && placed < n; ++i) {
      if (i == skip) continue;
      b.Add(ObjectKind::Enemy, d, kLanes[i]);
      ++placed;
    }
    return 1.5f;
  }
  if (pick < 9 && r.props) {
    b.Add(ObjectKind::Prop, d, kLanes[rng.Int(0, 2)]);
    return 1.0f;
  }
  return PickupLine(b, ObjectKind::Food, d, kLanes[rng.Int(0, 2)], rng.Int(3, 6));
}

// Rows that can cost growth. Each leaves at least one lane free.
enum class Harm { GatePair, LoneBadGate, Traps, Spikes, Bads, GunAndWall, KillerWall };

float HarmfulRow(const Recipe& r, Builder& b, Rng& rng, float d, Harm harm) {
  const int side = rng.Sign();
  const float s = static_cast<float>(side);
  switch (harm) {
    case Harm::GatePair:  // good and bad gate side by side: pick one
      b.Add(ObjectKind::GateGood, d, 1.5f * s);
      b.Add(ObjectKind::GateBad, d, -1.5f * s);
      return 1.0f;
    case Harm::LoneBadGate:  // a bad gate, food on the free side
      b.Add(ObjectKind::GateBad, d, 1.5f * s);
      return PickupLine(b, ObjectKind::Food, d - 1.0f, -2.0f * s, 2);
    case Harm::Traps: {  // traps on one or two lanes, a gem in the free one
      const int free = rng.Int(0, 2);
      const bool two = rng.Chance(0.2f + 0.6f * static_cast<float>(r.index) / kLevelCount);
      for (int i = 0; i < 3; ++i) {
        if (i == free) {
          b.Add(ObjectKind::Gem, d, kLanes[i]);
        } else if (two || i == (free + 1) % 3) {
          b.Add(ObjectKind::Trap, d, kLanes[i]);
        }
      }
      return 1.5f;
    }
    case Harm::Spikes: {  // spike strips on one or two lanes
      const int free = rng.Int(0, 2);
      const bool two = rng.Chance(0.2f + 0.6f * static_cast<float>(r.index) / kLevelCount);
      for (int i = 0; i < 3; ++i) {
        if (i != free && (two || i == (free + 2) % 3)) b.Add(ObjectKind::Spike, d, kLanes[i]);
      }
      return 1.0f;
    }
    case Harm::Bads: {  // "Bad" objects over two lanes
      const int free = rng.Int(0, 2);
      for (int i = 0; i < 3; ++i) {
        if (i != free) b.Add(ObjectKind::Bad, d + rng.Range(0.0f, 1.0f), kLanes[i]);
      }
      return 2.0f;
    }
    case Harm::GunAndWall: {  // a gun gate, then a killer wall on one half of the road
      static constexpr gc::GunType kGuns[] = {gc::GunType::Bzooka, gc::GunType::MachineGun,
                                              gc::GunType::CrazyGun, gc::GunType::Jetpack};
      b.AddGun(d, 1.5f * s, kGuns[(r.index + rng.Int(0, 3)) % 4]);
      b.Add(ObjectKind::KillerWall, d + 12.0f, 1.5f * static_cast<float>(rng.Sign()));
      return 13.0f;
    }
    case Harm::KillerWall:  // a killer wall on one half, food on the other
      b.Add(ObjectKind::KillerWall, d, 1.5f * s);
      b.Add(ObjectKind::Food, d, -2.4f * s);
      return 1.0f;
  }
  return 1.0f;
}

// How many harmful rows of each sort a level gets: they grow faster than the track does, so
// later levels are denser as well as longer.
std::vector<Harm> HarmQuota(const Recipe& r) {
  std::vector<Harm> rows;
  const int k = r.index;
  auto add = [&](Harm h, int n) {
    for (int i = 0; i < n; ++i) rows.push_back(h);
  };
  if (r.badGates) {
    const int badGates = static_cast<int>(std::lround(1.0 + 0.55 * k));  // 2 .. 11
    const int lone = badGates / 4;
    add(Harm::GatePair, badGates - lone);
    add(Harm::LoneBadGate, lone);
  }
  if (r.traps) {
    const int hazardRows = static_cast<int>(std::lround(0.5 * (k - 1)));  // 1 .. 9
    const int spikes = r.spikes ? hazardRows / 2 : 0;
    add(Harm::Traps, hazardRows - spikes);
    add(Harm::Spikes, spikes);
  }
  if (r.bads) add(Harm::Bads, 1 + (k - 5) / 4);
  if (r.guns) {
    add(Harm::GunAndWall, 1);
    add(Harm::KillerWall, (k - 6) / 4);
  }
  return rows;
}

template <class T>
void Shuffle(std::vector<T>& v, Rng& rng) {
  for (size_t i = v.size(); i > 1; --i) {
    std::swap(v[i - 1], v[static_cast<size_t>(rng.Int(0, static_cast<int>(i) - 1))]);
  }
}

std::vector<gc::LevelObject> MakeObjects(const Recipe& r, Rng& rng, float finish) {
  Builder b;
  // The plan: the harmful quota spread over the rows, a key near the middle, helpful rows
  // around them. The first two rows are always helpful, as a warm-up.
  constexpr float kMeanRowLength = 3.0f;
  const int rowCount =
      static_cast<int>((finish - kFinishClear - kStartClear) / (r.rowGap + kMeanRowLength));
  std::vector<Harm> harm = HarmQuota(r);
  Shuffle(harm, rng);
  // The gun comes before any lone killer wall.
  auto gun = std::find(harm.begin(), harm.end(), Harm::GunAndWall);
  auto wall = std::find(harm.begin(), harm.end(), Harm::KillerWall);
  if (gun != harm.end() && wall < gun) std::iter_swap(gun, wall);
  const int slots = std::max(1, rowCount - 2);
  std::vector<int> harmAt(static_cast<size_t>(rowCount), -1);  // row -> index into harm
  for (size_t i = 0; i < harm.size() && static_cast<int>(i) < slots; ++i) {
    // Spread evenly over rows 2 .. rowCount-1.
    const int row =
        2 + static_cast<int>((static_cast<float>(i) + 0.5f) * static_cast<float>(slots) /
                             static_cast<float>(harm.size()));
    if (row < rowCount) harmAt[static_cast<size_t>(row)] = static_cast<int>(i);
  }
  // The key takes the first free row from the middle on.
  int keyRow = -1;
  for (int row = rowCount / 2; r.keys && row < rowCount && keyRow < 0; ++row) {
    if (harmAt[static_cast<size_t>(row)] < 0) keyRow = row;
  }

  float d = kStartClear;
  for (int row = 0; row < rowCount && d < finish - kFinishClear; ++row) {
    float used = 0.0f;
    const int h = harmAt[static_cast<size_t>(row)];
    if (h >= 0) {
      used = HarmfulRow(r, b, rng, d, harm[static_cast<size_t>(h)]);
    } else if (row == keyRow) {
      b.Add(ObjectKind::Key, d, kLanes[rng.Int(0, 2)]);
      used = 1.0f;
    } else if (r.index == 0 && row % 2 == 1) {
      // The first level teaches: every other row is a good gate.
      b.Add(ObjectKind::GateGood, d,
            rng.Chance(0.5f) ? 0.0f : 1.5f * static_cast<float>(rng.Sign()));
      used = 1.0f;
    } else {
      used = HelpfulRow(r, b, rng, d);
    }
    const float gap = r.rowGap * rng.Range(0.85f, 1.15f);
    // Eggs sit at the road's edge between rows, as scenery.
    if (r.eggs && rng.Chance(0.25f) && gap > 6.0f) {
      b.Add(ObjectKind::Egg, d + used + gap * 0.5f, 2.6f * static_cast<float>(rng.Sign()));
    }
    d += used + gap;
  }
  // Drop anything a long row pushed into the finish's clearance.
  std::vector<gc::LevelObject> kept;
  for (const gc::LevelObject& o : b.objects) {
    if (o.distance < finish - 2.0f) kept.push_back(o);
  }
  b.objects = kept;
  b.Add(ObjectKind::Finish, finish, 0.0f);
  // End walls stand beyond the boss: ten in carry-the-boss (the tenth finishes it), nine in
  // the tap fight (the ninth, "Wall 9", holds the key).
  const int walls = r.carryBossEnd ? gc::kCarryBossWalls : 9;
  const float spacing = r.carryBossEnd ? 3.5f : 4.0f;
  for (int i = 0; i < walls; ++i) {
    b.Add(ObjectKind::EndWall,
          finish + gc::kBossPointAfterFinish + 4.0f + spacing * static_cast<float>(i), 0.0f);
  }
  return b.objects;
}

// --- Writing -----------------------------------------------------------------------------------

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Point(eng::Vector3 p) {
  return "[" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + "]";
}

std::string ToJson(const gc::LevelFile& level) {
  std::string j = "{\n";
  j += "  \"id\": \"" + level.id + "\",\n";
  j += "  \"details\": {\"sky\": " + std::to_string(level.sky) +
       ", \"fog\": " + (level.fog ? "true" : "false") +
       ", \"fogColor\": " + std::to_string(level.fogColor) +
       ", \"cam\": " + std::to_string(level.cam) + "},\n";
  j += "  \"maxSpeed\": " + Num(level.maxSpeed) + ",\n";
  if (level.carryBossEnd) j += "  \"carryBossEnd\": true,\n";
  j += "  \"track\": {\n    \"width\": " + Num(level.track.width) + ",\n    \"closed\": false,\n";
  if (level.track.anchorsOnly) {
    j += "    \"anchors\": [\n";
  } else {
    j += "    \"points\": [\n";
  }
  const size_t n = level.track.points.size();
  const size_t perLine = level.track.anchorsOnly ? 1 : 3;
  for (size_t i = 0; i < n; ++i) {
    if (i % perLine == 0) j += "      ";
    j += Point(level.track.points[i]);
    if (i + 1 < n) j += ",";
    j += (i % perLine == perLine - 1 || i + 1 == n) ? "\n" : " ";
  }
  j += "    ]\n  },\n  \"objects\": [\n";
  for (size_t i = 0; i < level.objects.size(); ++i) {
    const gc::LevelObject& o = level.objects[i];
    j += "    {\"kind\": \"" + std::string(gc::KindName(o.kind)) +
         "\", \"distance\": " + Num(o.distance);
    if (o.offset != 0.0f) j += ", \"offset\": " + Num(o.offset);
    if (o.kind == ObjectKind::GunGate) {
      j += ", \"gunType\": \"" + std::string(gc::GunTypeName(o.gunType)) + "\"";
    }
    j += i + 1 < level.objects.size() ? "},\n" : "}\n";
  }
  j += "  ]\n}\n";
  return j;
}

// The first level is authored with anchors (smooth controls computed by the game), a gentle
// single S-bend, and a long straight finish.
gc::LevelTrack FirstTrack() {
  gc::LevelTrack t;
  t.width = kRoadWidth;
  t.anchorsOnly = true;
  t.points = {{0, 0, 0}, {0, 0, 25}, {4, 0, 65}, {0, 0, 105}, {0, 0, 130}, {0, 0, 210}};
  return t;
}

bool MakeLevel(int index, gc::LevelFile& out) {
  const Recipe r = RecipeFor(index);
  Rng rng(static_cast<uint32_t>(kFirstId + index));
  gc::LevelFile level;
  level.id = std::to_string(kFirstId + index);
  const Sky sky = SkyFor(index);
  level.sky = sky.sky;
  level.fogColor = sky.fogColor;
  level.fog = sky.fogColor != 5;
  level.cam = 0;
  level.maxSpeed = r.maxSpeed;
  level.carryBossEnd = r.carryBossEnd;
  level.track = index == 0 ? FirstTrack() : MakeTrack(r, rng);
  const float length = gc::TrackVertexPath(level.track).length();
  const float finish = Round(length - kEndZone, 0.1f);
  level.objects = MakeObjects(r, rng, finish);
  // Parse what we are about to write, so defaults and names are exactly what the game sees.
  gc::LevelFile reread;
  std::string error;
  if (!gc::ParseLevelFile(ToJson(level), reread, &error)) {
    std::cerr << level.id << ": generated file does not parse: " << error << "\n";
    return false;
  }
  const std::vector<std::string> problems = gc::CheckLevel(reread, level.id);
  for (const std::string& p : problems) std::cerr << level.id << ": " << p << "\n";
  if (!problems.empty()) return false;
  out = level;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: levelgen DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  int failed = 0;
  for (int i = 0; i < kLevelCount; ++i) {
    gc::LevelFile level;
    if (!MakeLevel(i, level)) {
      ++failed;
      continue;
    }
    const std::string path = dir + "/" + level.id + ".json";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ToJson(level);
    if (!out) {
      std::cerr << "levelgen: cannot write " << path << "\n";
      ++failed;
      continue;
    }
    std::cout << path << ": " << level.objects.size() << " objects, maxSpeed "
              << Num(level.maxSpeed) << (level.carryBossEnd ? ", carry-the-boss end" : "") << "\n";
  }
  return failed == 0 ? 0 : 1;
}
