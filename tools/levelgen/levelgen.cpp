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
#include "tools/levelgen/xorshift.h"

namespace gc = gs::content;
using gc::ObjectKind;

namespace {

constexpr int kFirstId = 101;
constexpr int kLevelCount = 20;
constexpr float kRoadWidth = 6.0f;
constexpr float kEndZone = 60.0f;      // finish to track end: boss and end walls
constexpr float kStartClear = 22.0f;   // nothing on the first metres
constexpr float kFinishClear = 12.0f;  // nor right before the finish

struct Rng : XorShift32 {
  explicit Rng(uint32_t seed) : XorShift32(seed, 12345u) {}
  float Unit() { return static_cast<float>(Next() % 1000000u) / 1000000.0f; }  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  bool Chance(float p) { return Unit() < p; }
  int Sign() { return Chance(0.5f) ? 1 : -1; }
};

float Round(float v, float step) {
  return std::round(v / step) * step;
}

// --- The twenty plans -----------------------------------------------------------------------

// Rows. The helpful ones give growth, coins or speed; the harmful ones can cost growth (or, the
// killer walls, the run) and always leave a lane free.
enum class Row {
  // helpful
  Food,      // a line of food along one lane
  Gems,      // a line of gems
  GoodGate,  // a good gate on one side, food down the other
  BoostRun,  // a boost pad with food after it
  RampGems,  // a ramp with gems after it
  Enemies,   // small dinosaurs on one or two lanes (eaten on contact)
  Crates,    // crates on one or two lanes, a gem behind them
  // harmful
  GatePair,    // a good and a bad gate side by side: pick one
  LoneBad,     // a bad gate, food on the free side
  Traps,       // traps on one or two of the three lanes, a gem in the free one
  Spikes,      // spike strips on one or two lanes
  Bads,        // "Bad" toadstools on two lanes
  SpikeBoost,  // a boost, then spikes on the other two lanes
  KillerHalf,  // a killer wall on one side, food in the lane past it
  GunWalls,    // a gun gate, then one to three killer walls on alternate sides
  Slalom,      // three or four killer walls on alternate sides
};

enum class Ending { Fight, Carry, Marker };
// Where the harmful rows fall: evenly, in clusters, thicker towards the end, thick at the start.
enum class Pace { Even, Waves, Crescendo, Ambush };

struct Weighted {
  Row row;
  int weight;
};

struct Plan {
  const char* theme;
  Ending ending;
  Pace pace;
  float gapScale;  // < 1: rows closer together than the level's place on the curve says
  std::vector<Weighted> helpful;
  std::vector<Weighted> harmful;  // every row listed here appears at least once
};

// One plan per level, 101 first. The theme is the level's leading rows; the curve (length,
// speed, row gap, harm share, lane width past walls) comes from the level's place in the list.
const std::vector<Plan>& Plans() {
  using R = Row;
  static const std::vector<Plan> kPlans = {
      {"first steps", Ending::Fight, Pace::Even, 1.0f, {{R::Food, 1}}, {}},
      {"choices", Ending::Fight, Pace::Even, 1.0f,
       {{R::Food, 2}, {R::Gems, 2}, {R::GoodGate, 2}},
       {{R::GatePair, 3}, {R::LoneBad, 1}}},
      {"trap garden", Ending::Fight, Pace::Waves, 1.0f,
       {{R::Gems, 2}, {R::Food, 2}, {R::GoodGate, 1}},
       {{R::Traps, 3}, {R::GatePair, 1}}},
      {"speedway", Ending::Fight, Pace::Crescendo, 1.1f,
       {{R::BoostRun, 3}, {R::Food, 2}, {R::Gems, 1}},
       {{R::GatePair, 2}, {R::LoneBad, 1}, {R::Traps, 1}}},
      {"jump park", Ending::Carry, Pace::Even, 1.0f,
       {{R::RampGems, 3}, {R::Food, 2}, {R::GoodGate, 1}},
       {{R::Spikes, 3}, {R::GatePair, 1}}},
      {"the first wall", Ending::Fight, Pace::Even, 1.0f,
       {{R::Food, 2}, {R::GoodGate, 1}, {R::Gems, 1}, {R::Enemies, 1}},
       {{R::GatePair, 2}, {R::Traps, 1}, {R::Spikes, 1}, {R::GunWalls, 1}, {R::KillerHalf, 1}}},
      {"dino hunt", Ending::Marker, Pace::Waves, 0.95f,
       {{R::Enemies, 4}, {R::Food, 1}, {R::GoodGate, 1}},
       {{R::Bads, 2}, {R::GatePair, 2}, {R::LoneBad, 1}, {R::KillerHalf, 1}}},
      {"crate alley", Ending::Fight, Pace::Ambush, 1.05f,
       {{R::Crates, 4}, {R::Gems, 2}, {R::Food, 1}},
       {{R::Traps, 2}, {R::Spikes, 1}, {R::GatePair, 2}}},
      {"armoury", Ending::Fight, Pace::Even, 1.0f,
       {{R::GoodGate, 1}, {R::Food, 1}, {R::Gems, 1}},
       {{R::GunWalls, 3}, {R::KillerHalf, 1}, {R::GatePair, 1}, {R::LoneBad, 1}}},
      {"boost and jump", Ending::Carry, Pace::Crescendo, 0.95f,
       {{R::BoostRun, 2}, {R::RampGems, 2}, {R::Enemies, 1}},
       {{R::Spikes, 2}, {R::Traps, 2}, {R::GatePair, 1}, {R::KillerHalf, 1}}},
      {"wall slalom", Ending::Marker, Pace::Waves, 1.05f,
       {{R::Food, 2}, {R::Gems, 1}},
       {{R::Slalom, 2}, {R::KillerHalf, 1}, {R::GatePair, 1}, {R::Spikes, 1}}},
      {"gate gauntlet", Ending::Fight, Pace::Even, 0.9f,
       {{R::GoodGate, 3}, {R::Food, 1}},
       {{R::GatePair, 4}, {R::LoneBad, 3}, {R::Bads, 1}}},
      {"night hunt", Ending::Fight, Pace::Ambush, 1.0f,
       {{R::Enemies, 3}, {R::Crates, 1}},
       {{R::GunWalls, 1}, {R::KillerHalf, 2}, {R::Bads, 2}, {R::Traps, 1}}},
      {"fast lane", Ending::Marker, Pace::Crescendo, 1.1f,
       {{R::BoostRun, 3}, {R::RampGems, 1}},
       {{R::Spikes, 2}, {R::SpikeBoost, 2}, {R::KillerHalf, 1}, {R::GatePair, 1}}},
      {"minefield", Ending::Carry, Pace::Waves, 0.9f,
       {{R::Gems, 2}, {R::Crates, 1}, {R::Food, 1}},
       {{R::Traps, 4}, {R::Spikes, 2}, {R::KillerHalf, 1}, {R::GatePair, 1}}},
      {"fortress", Ending::Fight, Pace::Even, 1.05f,
       {{R::GoodGate, 1}, {R::Food, 1}},
       {{R::GunWalls, 2}, {R::Slalom, 2}, {R::KillerHalf, 2}, {R::GatePair, 1}}},
      {"stampede", Ending::Marker, Pace::Waves, 0.95f,
       {{R::Enemies, 3}, {R::BoostRun, 1}, {R::Food, 1}},
       {{R::Bads, 2}, {R::Traps, 2}, {R::Slalom, 1}, {R::LoneBad, 1}, {R::KillerHalf, 1}}},
      {"crate maze", Ending::Fight, Pace::Crescendo, 1.0f,
       {{R::Crates, 3}, {R::RampGems, 1}},
       {{R::Traps, 2}, {R::Spikes, 2}, {R::KillerHalf, 2}, {R::GatePair, 2}, {R::Slalom, 1}}},
      {"the gauntlet", Ending::Marker, Pace::Ambush, 0.95f,
       {{R::Food, 1}, {R::Gems, 1}, {R::GoodGate, 1}, {R::BoostRun, 1}, {R::RampGems, 1},
        {R::Enemies, 1}, {R::Crates, 1}},
       {{R::GatePair, 1}, {R::LoneBad, 1}, {R::Traps, 1}, {R::Spikes, 1}, {R::Bads, 1},
        {R::SpikeBoost, 1}, {R::KillerHalf, 1}, {R::GunWalls, 1}, {R::Slalom, 2}}},
      {"the last carry", Ending::Carry, Pace::Crescendo, 0.95f,
       {{R::Food, 1}, {R::Gems, 1}, {R::GoodGate, 1}, {R::BoostRun, 1}, {R::RampGems, 1},
        {R::Enemies, 1}, {R::Crates, 1}},
       {{R::GatePair, 2}, {R::LoneBad, 1}, {R::Traps, 2}, {R::Spikes, 1}, {R::SpikeBoost, 1},
        {R::KillerHalf, 2}, {R::GunWalls, 1}, {R::Slalom, 1}}},
  };
  return kPlans;
}

// What a level is made of: its plan and its place on the difficulty curve.
struct Recipe {
  int index = 0;  // 0 for 101
  const Plan* plan = nullptr;
  float runLength = 0.0f;
  float maxSpeed = 0.0f;
  float rowGap = 0.0f;         // metres between rows
  float harmShare = 0.0f;      // share of rows that can cost growth
  float wallOffset = 0.0f;     // killer walls stand this far off centre (nearer: a tighter lane)
  float slalomSpacing = 0.0f;  // metres between the walls of a slalom
  float bendAmplitude = 0.0f;  // sideways metres per S-bend
  int bends = 0;
  bool keys = false, eggs = false;
};

Recipe RecipeFor(int index) {
  Recipe r;
  r.index = index;
  r.plan = &Plans()[static_cast<size_t>(index)];
  const float t = static_cast<float>(index) / static_cast<float>(kLevelCount - 1);
  r.runLength = Round(150.0f + 230.0f * t, 5.0f);  // 150 m .. 380 m to the end
  // Below the boost speed of 5, so a boost always speeds the player up.
  r.maxSpeed = Round(3.0f + 1.7f * t, 0.01f);  // 3 .. 4.7
  r.rowGap = (13.0f - 5.0f * t) * r.plan->gapScale;  // about 13 m .. 8 m between rows
  r.harmShare = index == 0 ? 0.0f : 0.25f + 0.4f * t;
  // The lane past a wall narrows from 1.4 m of offsets to 0.9 m (levels.h: kPlayerHalfWidth).
  r.wallOffset = index < 9 ? 1.5f : index < 14 ? 1.2f : 1.0f;
  // Weaving needs room: at least 6 m from one wall's back to the next one's face.
  r.slalomSpacing = Round(9.5f - 2.5f * t, 0.1f);  // 9.5 m .. 7 m
  r.bendAmplitude = 8.0f + 10.0f * t;
  r.bends = 1 + index / 3;
  r.keys = index >= 3;
  r.eggs = index >= 2;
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
// shift it sideways. The last segment is a long straight for the end of the run.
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
  // The end comes 25 m into the final straight, which also holds the end zone.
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
  // Measure what the bends made, so the end lands at the planned run length.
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

// The middle of the lane past a killer wall at `wallOffset` (on the other side of the road).
float LaneBeside(float wallOffset) {
  const float half = gc::FootprintOf(ObjectKind::KillerWall, kRoadWidth).halfWidth;
  const float edge = std::fabs(wallOffset) - half - gc::kPlayerHalfWidth;  // < 0: the lane's edge
  const float centre = 0.5f * (edge - gc::kSteeringRange);
  return wallOffset > 0.0f ? centre : -centre;
}

// A killer wall with gems in the lane past it, the first a little ahead as a guide. (Gems,
// not food: every second bite of food evolves the dinosaur, and every evolution makes it
// faster, so food-lined slaloms would speed the player into the next wall.)
void WallWithGuide(Builder& b, float d, float wallOffset) {
  b.Add(ObjectKind::KillerWall, d, wallOffset);
  b.Add(ObjectKind::Gem, d - 2.5f, LaneBeside(wallOffset));
  b.Add(ObjectKind::Gem, d, LaneBeside(wallOffset));
}

// One row at distance d; returns the metres the row takes along the track.
float PlaceRow(const Recipe& r, Builder& b, Rng& rng, float d, Row row) {
  float s = static_cast<float>(rng.Sign());
  // A share of the rows on one or two lanes that grows along the curve.
  const float twoLanes = 0.2f + 0.6f * static_cast<float>(r.index) / kLevelCount;
  switch (row) {
    case Row::Food:
      return PickupLine(b, ObjectKind::Food, d, kLanes[rng.Int(0, 2)], rng.Int(3, 5));
    case Row::Gems:
      return PickupLine(b, ObjectKind::Gem, d, kLanes[rng.Int(0, 2)], rng.Int(3, 5));
    case Row::GoodGate:
      b.Add(ObjectKind::GateGood, d, 1.5f * s);
      return PickupLine(b, ObjectKind::Food, d + 3.0f, -2.0f * s, 2) + 3.0f;
    case Row::BoostRun: {
      const float lane = kLanes[rng.Int(0, 2)] * 0.9f;
      b.Add(ObjectKind::Boost, d, lane);
      return PickupLine(b, ObjectKind::Gem, d + 3.5f, lane, 3) + 3.5f;
    }
    case Row::RampGems:
      b.Add(ObjectKind::Ramp, d, rng.Chance(0.5f) ? 0.0f : 1.2f * s);
      return PickupLine(b, ObjectKind::Gem, d + 5.0f, 0.0f, 3) + 5.0f;
    case Row::Enemies: {
      const int n = rng.Chance(twoLanes) ? 2 : 1;
      const int skip = rng.Int(0, 2);
      int placed = 0;
      for (int i = 0; i < 3 && placed < n; ++i) {
        if (i == skip) continue;
        b.Add(ObjectKind::Enemy, d, kLanes[i]);
        ++placed;
      }
      return 1.5f;
    }
    case Row::Crates: {
      const int free = rng.Int(0, 2);
      const bool two = rng.Chance(0.5f);
      for (int i = 0; i < 3; ++i) {
        if (i != free && (two || i == (free + 1) % 3)) b.Add(ObjectKind::Prop, d, kLanes[i]);
      }
      b.Add(ObjectKind::Gem, d + 2.0f, kLanes[free]);
      return 2.5f;
    }
    case Row::GatePair:
      b.Add(ObjectKind::GateGood, d, 1.5f * s);
      b.Add(ObjectKind::GateBad, d, -1.5f * s);
      return 1.0f;
    case Row::LoneBad:
      b.Add(ObjectKind::GateBad, d, 1.5f * s);
      return PickupLine(b, ObjectKind::Food, d - 1.0f, -2.0f * s, 2);
    case Row::Traps: {
      const int free = rng.Int(0, 2);
      const bool two = rng.Chance(twoLanes);
      for (int i = 0; i < 3; ++i) {
        if (i == free) {
          b.Add(ObjectKind::Gem, d, kLanes[i]);
        } else if (two || i == (free + 1) % 3) {
          b.Add(ObjectKind::Trap, d, kLanes[i]);
        }
      }
      return 1.5f;
    }
    case Row::Spikes: {
      const int free = rng.Int(0, 2);
      const bool two = rng.Chance(twoLanes);
      for (int i = 0; i < 3; ++i) {
        if (i != free && (two || i == (free + 2) % 3)) b.Add(ObjectKind::Spike, d, kLanes[i]);
      }
      return 1.0f;
    }
    case Row::Bads: {
      const int free = rng.Int(0, 2);
      for (int i = 0; i < 3; ++i) {
        if (i != free) b.Add(ObjectKind::Bad, d + rng.Range(0.0f, 1.0f), kLanes[i]);
      }
      return 2.0f;
    }
    case Row::SpikeBoost: {
      const int lane = rng.Int(0, 2);
      b.Add(ObjectKind::Boost, d, kLanes[lane] * 0.9f);
      for (int i = 0; i < 3; ++i) {
        if (i != lane) b.Add(ObjectKind::Spike, d + 6.0f, kLanes[i]);
      }
      return PickupLine(b, ObjectKind::Gem, d + 9.0f, kLanes[lane], 2) + 9.0f;
    }
    case Row::KillerHalf:
      WallWithGuide(b, d + 2.5f, r.wallOffset * s);
      return 3.0f;
    case Row::GunWalls: {
      static constexpr gc::GunType kGuns[] = {gc::GunType::Bzooka, gc::GunType::MachineGun,
                                              gc::GunType::CrazyGun, gc::GunType::Jetpack};
      b.AddGun(d, 1.5f * s, kGuns[(r.index + rng.Int(0, 3)) % 4]);
      const int walls = 1 + rng.Int(0, std::min(2, r.index / 7));
      float wallSide = rng.Chance(0.5f) ? s : -s;
      const float offset = walls == 1 ? r.wallOffset : 1.5f;  // weaving walls stand at the edges
      for (int i = 0; i < walls; ++i) {
        WallWithGuide(b, d + 12.0f + r.slalomSpacing * static_cast<float>(i),
                      offset * wallSide);
        wallSide = -wallSide;
      }
      return 12.0f + r.slalomSpacing * static_cast<float>(walls - 1) + 1.0f;
    }
    case Row::Slalom: {
      const int walls = rng.Int(3, 4);
      // Slalom walls stand at the edges: the weaving is the test, not the lane's width.
      for (int i = 0; i < walls; ++i) {
        WallWithGuide(b, d + 2.5f + r.slalomSpacing * static_cast<float>(i), 1.5f * s);
        s = -s;
      }
      return 3.0f + r.slalomSpacing * static_cast<float>(walls - 1);
    }
  }
  return 1.0f;
}

// `count` rows shared out by weight: every listed row at least once (while there is room),
// the rest in proportion, leftovers in turn from the heaviest down.
std::vector<Row> ShareOut(const std::vector<Weighted>& table, int count) {
  std::vector<Row> rows;
  int total = 0;
  for (const Weighted& w : table) total += w.weight;
  if (table.empty() || total <= 0) return rows;
  for (const Weighted& w : table) {
    const int n = std::max(1, count * w.weight / total);
    for (int i = 0; i < n && static_cast<int>(rows.size()) < count; ++i) rows.push_back(w.row);
  }
  std::vector<Weighted> byWeight = table;
  std::stable_sort(byWeight.begin(), byWeight.end(),
                   [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
  for (size_t i = 0; static_cast<int>(rows.size()) < count; ++i) {
    rows.push_back(byWeight[i % byWeight.size()].row);
  }
  return rows;
}

template <class T>
void Shuffle(std::vector<T>& v, Rng& rng) {
  for (size_t i = v.size(); i > 1; --i) {
    std::swap(v[i - 1], v[static_cast<size_t>(rng.Int(0, static_cast<int>(i) - 1))]);
  }
}

// Which of the rows 2 .. rowCount-1 hold the `count` harmful rows, by the plan's pace.
std::vector<int> HarmRows(Pace pace, int rowCount, int count, Rng& rng) {
  std::vector<int> rows;
  const int slots = rowCount - 2;
  if (slots <= 0 || count <= 0) return rows;
  count = std::min(count, slots);
  std::vector<bool> taken(static_cast<size_t>(slots), false);
  auto take = [&](float at) {  // at in [0, 1): a place in the slots; the nearest free one
    int want = std::clamp(static_cast<int>(at * static_cast<float>(slots)), 0, slots - 1);
    for (int k = 0; k < slots; ++k) {
      for (int sgn : {1, -1}) {
        const int i = want + sgn * k;
        if (i >= 0 && i < slots && !taken[static_cast<size_t>(i)]) {
          taken[static_cast<size_t>(i)] = true;
          return;
        }
      }
    }
  };
  for (int i = 0; i < count; ++i) {
    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    switch (pace) {
      case Pace::Even:
        take(u);
        break;
      case Pace::Crescendo:  // thicker towards the end
        take(std::sqrt(u));
        break;
      case Pace::Ambush:  // thick early, a calmer run-in
        take(u * u);
        break;
      case Pace::Waves: {  // clusters of three with rests between
        const int waves = std::max(1, (count + 2) / 3);
        const int wave = i / 3;
        const float start = (static_cast<float>(wave) + 0.15f) / static_cast<float>(waves);
        take(start + static_cast<float>(i % 3) / static_cast<float>(slots));
        break;
      }
    }
  }
  (void)rng;
  for (int i = 0; i < slots; ++i) {
    if (taken[static_cast<size_t>(i)]) rows.push_back(i + 2);
  }
  return rows;
}

// The objects of a level whose run ends at `end` (the finish, or the "EndIt" marker).
std::vector<gc::LevelObject> MakeObjects(const Recipe& r, Rng& rng, float end) {
  const Plan& plan = *r.plan;
  Builder b;
  constexpr float kMeanRowLength = 3.5f;
  const int rowCount =
      static_cast<int>((end - kFinishClear - kStartClear) / (r.rowGap + kMeanRowLength));
  // The harmful rows: each listed kind once, the rest drawn by weight; in carry-the-boss levels
  // no "Bad" toadstools (anything tagged "Bad" is taken for the boss there).
  std::vector<Weighted> harmTable;
  for (const Weighted& w : plan.harmful) {
    if (w.row == Row::Bads && plan.ending == Ending::Carry) continue;
    harmTable.push_back(w);
  }
  const int harmCount = std::max(static_cast<int>(harmTable.size()),
                                 static_cast<int>(std::lround(r.harmShare * rowCount)));
  std::vector<Row> harm = ShareOut(harmTable, harmCount);
  Shuffle(harm, rng);
  const std::vector<int> harmRows = HarmRows(plan.pace, rowCount, static_cast<int>(harm.size()), rng);
  std::vector<int> harmAt(static_cast<size_t>(std::max(rowCount, 0)), -1);  // row -> harm index
  for (size_t i = 0; i < harmRows.size(); ++i) harmAt[static_cast<size_t>(harmRows[i])] = static_cast<int>(i);
  // The key takes the first free row from the middle on.
  int keyRow = -1;
  for (int row = rowCount / 2; r.keys && row < rowCount && keyRow < 0; ++row) {
    if (harmAt[static_cast<size_t>(row)] < 0) keyRow = row;
  }
  for (int row = rowCount / 2 - 1; r.keys && row >= 2 && keyRow < 0; --row) {
    if (harmAt[static_cast<size_t>(row)] < 0) keyRow = row;
  }
  // The helpful rows: each listed kind once, the rest drawn by weight, in a shuffled order.
  int helpCount = 0;
  for (int row = 0; row < rowCount; ++row) {
    helpCount += harmAt[static_cast<size_t>(row)] < 0 && row != keyRow ? 1 : 0;
  }
  std::vector<Row> help = ShareOut(plan.helpful, helpCount);
  Shuffle(help, rng);
  size_t nextHelp = 0;
  // Every row decided up front, so the layout can be measured before it is placed.
  enum class Slot { Harm, Help, Key, TeachGate, TeachFood, TeachGems };
  struct Planned {
    Slot slot;
    Row row = Row::Food;
  };
  std::vector<Planned> rows;
  for (int row = 0; row < rowCount; ++row) {
    const int h = harmAt[static_cast<size_t>(row)];
    if (h >= 0) {
      rows.push_back({Slot::Harm, harm[static_cast<size_t>(h)]});
    } else if (row == keyRow) {
      rows.push_back({Slot::Key});
    } else if (r.index == 0) {
      // The first level teaches: every other row a good gate, between them lines of food and
      // now and then a line of gems, so the first win already pays.
      rows.push_back({row % 2 == 1   ? Slot::TeachGate
                      : row % 6 == 4 ? Slot::TeachGems
                                     : Slot::TeachFood});
    } else {
      rows.push_back({Slot::Help, help[nextHelp++]});
    }
  }
  // Lays the rows out from kStartClear with the gaps scaled by `scale`; returns the metres the
  // rows themselves take and the metres of gap between them.
  auto layOut = [&](Rng& g, float scale, Builder& out, float& used, float& gaps) {
    used = 0.0f;
    gaps = 0.0f;
    float d = kStartClear;
    for (const Planned& p : rows) {
      float u = 1.0f;
      switch (p.slot) {
        case Slot::Harm:
        case Slot::Help:
          u = PlaceRow(r, out, g, d, p.row);
          break;
        case Slot::Key:
          out.Add(ObjectKind::Key, d, kLanes[g.Int(0, 2)]);
          break;
        case Slot::TeachGate:
          out.Add(ObjectKind::GateGood, d,
                  g.Chance(0.5f) ? 0.0f : 1.5f * static_cast<float>(g.Sign()));
          break;
        case Slot::TeachFood:
        case Slot::TeachGems:
          u = PickupLine(out, p.slot == Slot::TeachGems ? ObjectKind::Gem : ObjectKind::Food, d,
                         kLanes[g.Int(0, 2)] * 0.75f, g.Int(3, 5));
          break;
      }
      const float gap = r.rowGap * scale * g.Range(0.85f, 1.15f);
      // Eggs sit at the road's edge between rows, as scenery. (The draws do not depend on
      // the gap, so the measuring pass and the real one draw the same numbers.)
      const bool egg = g.Chance(0.25f);
      const float eggSide = static_cast<float>(g.Sign());
      if (r.eggs && egg && gap > 6.0f) out.Add(ObjectKind::Egg, d + u + gap * 0.5f, 2.6f * eggSide);
      used += u;
      gaps += gap;
      d += u + gap;
    }
  };
  // Measure with the gaps as planned, then scale them so the last row ends at the clearance
  // before the end. Rows too many for the road even with gaps of 70 % lose helpful rows.
  const float room = end - kFinishClear - kStartClear;
  float scale = 1.0f;
  for (;;) {
    Rng trial = rng;
    Builder scratch;
    float used = 0.0f, gaps = 0.0f;
    layOut(trial, 1.0f, scratch, used, gaps);
    scale = gaps > 0.0f ? (room - used) / gaps : 1.0f;
    if (scale >= 0.7f || rows.empty()) break;
    auto help = std::find_if(rows.rbegin(), rows.rend(),
                             [](const Planned& p) { return p.slot == Slot::Help; });
    if (help == rows.rend()) break;
    rows.erase(std::next(help).base());
  }
  scale = std::clamp(scale, 0.7f, 1.3f);
  float used = 0.0f, gaps = 0.0f;
  layOut(rng, scale, b, used, gaps);
  // Drop anything a long row pushed into the end's clearance.
  std::vector<gc::LevelObject> kept;
  for (const gc::LevelObject& o : b.objects) {
    if (o.distance < end - 6.0f) kept.push_back(o);
  }
  b.objects = kept;
  if (plan.ending == Ending::Marker) {
    // The run ends at the marker: no finish, no boss fight, nothing beyond it.
    b.Add(ObjectKind::EndIt, end, 0.0f);
    return b.objects;
  }
  b.Add(ObjectKind::Finish, end, 0.0f);
  // End walls stand beyond the boss: ten in carry-the-boss (the tenth finishes it), nine in
  // the tap fight (the ninth, "Wall 9", holds the key).
  const bool carry = plan.ending == Ending::Carry;
  const int walls = carry ? gc::kCarryBossWalls : 9;
  const float spacing = carry ? 3.5f : 4.0f;
  for (int i = 0; i < walls; ++i) {
    b.Add(ObjectKind::EndWall,
          end + gc::kBossPointAfterFinish + 4.0f + spacing * static_cast<float>(i), 0.0f);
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
  level.carryBossEnd = r.plan->ending == Ending::Carry;
  level.track = index == 0 ? FirstTrack() : MakeTrack(r, rng);
  const float length = gc::TrackVertexPath(level.track).length();
  const float end = Round(length - kEndZone, 0.1f);
  level.objects = MakeObjects(r, rng, end);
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
    std::cout << path << ": " << Plans()[static_cast<size_t>(i)].theme << ", "
              << level.objects.size() << " objects, maxSpeed " << Num(level.maxSpeed)
              << (level.carryBossEnd ? ", carry-the-boss end" : "") << "\n";
  }
  return failed == 0 ? 0 : 1;
}
