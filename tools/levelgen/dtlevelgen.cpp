// dtlevelgen: writes the fifteen transform runner levels assets/levels/transform/101.json ...
// 115.json (docs/transform-levels.md).
//
//   dtlevelgen DIR          writes DIR/101.json ... DIR/115.json
//   dtlevelgen --check DIR  exits 1 (naming the files) unless DIR holds exactly that output
//
// The output is deterministic: each level's choices are seeded by its id. Every level it writes
// passes CheckTransformLevel (it refuses to write a bad one). A level is a run of segments,
// each opened by a gate pair: one side gives the form the segment's hazard needs, the other a
// form that dies there. Between segments stand the extras (trap rows, boosts, enemies, a ramp);
// the level-up portals stand after the last segment, before the finish; a run of gems leads into
// the right side of every pair, and eggs stand beside the road.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/content/transform_levels.h"
#include "tools/levelgen/xorshift.h"

namespace gc = gs::content;
using Gorgostomp::DTEType;

namespace {

constexpr int kFirstId = 101;
constexpr int kLevelCount = 15;
constexpr float kSide = gc::kGateSide;
constexpr float kFirstPair = 20.0f;
constexpr float kRoadAfterFinish = 14.0f;

struct Rng : XorShift32 {
  explicit Rng(uint32_t seed) : XorShift32(seed, 977u) {}
  float Range(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Next() % 100000u) / 100000.0f;
  }
  bool Chance(float p) { return Range(0.0f, 1.0f) < p; }
};

float Half(float v) { return std::round(v * 2.0f) / 2.0f; }

// Segments, by the letter used in the plans:
//   W water, swim it (Aqua)      F water, fly over it (Bird)    S spikes (Bird)
//   R rock walls (Rock)          B boulders (Rock)              C a cliff (climber)
//   O nothing, but the other side is a swimmer gate on land (Obsticle)
struct Plan {
  const char* segments;
  float gap;  // land after a segment's hazard before the next pair (before extras)
  int sky, fogColor, cam;
  int traps, boosts, portals, enemies, ramps, eggs;
  int walls;
  bool teach;  // the wrong side is always the walker (or, at O, the swimmer)
};

// The learning curve: one new form per level up to 104, then mixes, longer, denser.
constexpr Plan kPlans[kLevelCount] = {
    {"WSW", 16, 0, 0, 0, 0, 0, 0, 0, 0, 2, 18, true},               // 101
    {"WRSB", 15, 5, 0, 0, 0, 0, 0, 1, 0, 2, 18, true},              // 102
    {"SCWR", 14, 2, 2, 0, 0, 1, 0, 1, 0, 3, 18, true},              // 103
    {"OWCOS", 13, 4, 4, 0, 1, 1, 0, 1, 0, 3, 18, true},             // 104
    {"WBOSCF", 12, 3, 3, 0, 1, 1, 0, 2, 0, 3, 18, false},           // 105
    {"RFCSOWB", 11, 1, 1, 0, 2, 1, 1, 2, 1, 3, 18, false},          // 106
    {"SWCROBF", 10, 6, 5, 1, 2, 2, 1, 3, 1, 4, 18, false},          // 107
    {"CWSBORFW", 10, 0, 0, 0, 3, 2, 1, 3, 1, 4, 20, false},         // 108
    {"WRCSFOBS", 9, 5, 0, 0, 3, 2, 1, 4, 1, 4, 18, false},          // 109
    {"OCWRSBFCW", 9, 2, 2, 1, 3, 2, 1, 4, 1, 4, 18, false},         // 110
    {"SWBOCRFSW", 8.5f, 4, 4, 0, 4, 2, 1, 4, 1, 5, 20, false},      // 111
    {"RCWOSBFWCS", 8, 3, 3, 0, 4, 3, 2, 5, 1, 5, 18, false},        // 112
    {"WSCBORWFSRC", 8, 1, 1, 1, 5, 3, 1, 5, 2, 5, 18, false},       // 113
    {"CWRSOBFWSCRW", 7.5f, 6, 5, 0, 5, 3, 2, 6, 2, 6, 20, false},   // 114
    {"SWCRBOFWSCRBW", 7, 0, 2, 0, 6, 3, 2, 6, 2, 6, 20, false},     // 115
};

struct Interval {
  Gorgostomp::DTERoadType type;
  float start, length, height;
};

struct Builder {
  gc::TransformLevelFile level;
  std::vector<Interval> pieces;  // water and mountain pieces, in order; land fills the gaps
  Rng rng;
  explicit Builder(int id) : rng(static_cast<uint32_t>(id)) {}

  void Add(gc::TransformKind kind, float distance, float offset = 0.0f) {
    gc::TransformObject o;
    o.kind = kind;
    o.distance = Half(distance);
    o.offset = offset;
    level.objects.push_back(o);
  }
  void Gems(float from, float to, float offset, float step = 1.5f) {
    for (float d = from; d <= to + 0.01f; d += step) Add(gc::TransformKind::Gem, d, offset);
  }
};

DTEType Correct(char seg) {
  switch (seg) {
    case 'W':
      return DTEType::Aqua;
    case 'F':
    case 'S':
      return DTEType::Bird;
    case 'R':
    case 'B':
      return DTEType::Rock;
    case 'C':
      return DTEType::climber;
    default:
      return DTEType::Obsticle;
  }
}

DTEType Wrong(char seg, const Plan& plan, Rng& rng) {
  if (seg == 'O') return DTEType::Aqua;
  if (plan.teach) return DTEType::Default;
  std::vector<DTEType> options;
  switch (seg) {
    case 'W':
    case 'F':
    case 'C':
      options = {DTEType::Default, DTEType::Rock, DTEType::Obsticle};
      if (seg != 'C') options.push_back(DTEType::climber);
      if (seg == 'C') options.push_back(DTEType::Bird);
      break;
    case 'S':
      options = {DTEType::Default, DTEType::Rock, DTEType::climber, DTEType::Aqua};
      break;
    default:  // R, B
      options = {DTEType::Default, DTEType::Bird, DTEType::climber, DTEType::Obsticle};
      break;
  }
  return options[static_cast<size_t>(rng.Int(0, static_cast<int>(options.size()) - 1))];
}

enum class Extra { TrapRow, Boost, Enemy, Ramp };

gc::TransformLevelFile Generate(int index) {
  const Plan& plan = kPlans[index];
  const int id = kFirstId + index;
  Builder b(id);
  gc::TransformLevelFile& L = b.level;
  L.id = std::to_string(id);
  L.sky = plan.sky;
  L.fogColor = plan.fogColor;
  L.fog = plan.fogColor != 5;
  L.cam = plan.cam;
  L.walls = plan.walls;
  const std::string segs = plan.segments;
  const size_t n = segs.size();

  // Deal the extras out over the segments' tails, round robin from a seeded start.
  std::vector<std::vector<Extra>> extras(n);
  size_t slot = static_cast<size_t>(b.rng.Int(0, static_cast<int>(n) - 1));
  auto deal = [&](Extra e, int count) {
    for (int i = 0; i < count; ++i) extras[slot++ % n].push_back(e);
  };
  deal(Extra::TrapRow, plan.traps);
  deal(Extra::Boost, plan.boosts);
  deal(Extra::Enemy, plan.enemies);
  deal(Extra::Ramp, plan.ramps);

  const float lanes[3] = {-1.8f, 0.0f, 1.8f};
  float d = kFirstPair;
  // The first metres: a few gems on the centre line.
  b.Gems(8.0f, 12.5f, 0.0f);
  for (size_t k = 0; k < n; ++k) {
    const char seg = segs[k];
    const DTEType right = Correct(seg);
    const DTEType wrong = Wrong(seg, plan, b.rng);
    const bool rightOnLeft = b.rng.Chance(0.5f);
    const float safeOffset = rightOnLeft ? -kSide : kSide;
    // Gems lead into the right side.
    b.Gems(d - 5.5f, d - 2.5f, safeOffset);
    gc::TransformObject pair;
    pair.kind = gc::TransformKind::Gates;
    pair.distance = Half(d);
    pair.left = rightOnLeft ? right : wrong;
    pair.right = rightOnLeft ? wrong : right;
    L.objects.push_back(pair);
    d = pair.distance;

    float end = d;  // where the segment's hazard is behind the player
    switch (seg) {
      case 'W':
      case 'F': {
        const float length = Half(b.rng.Range(plan.teach ? 16.0f : 12.0f, 22.0f));
        b.pieces.push_back({Gorgostomp::DTERoadType::Water, d + 1.5f, length, 0.0f});
        b.Gems(d + 5.0f, d + length - 2.0f, seg == 'W' ? 0.0f : safeOffset, 3.0f);
        end = d + 1.5f + length + 1.0f;
        break;
      }
      case 'S':
      case 'R':
      case 'B': {
        const gc::TransformKind kind = seg == 'S'   ? gc::TransformKind::Spikes
                                       : seg == 'R' ? gc::TransformKind::RockWall
                                                    : gc::TransformKind::Rock;
        const int count = plan.teach ? 1 : b.rng.Int(1, 2);
        const float step = seg == 'B' ? 6.0f : 4.5f;
        for (int i = 0; i < count; ++i) b.Add(kind, d + 5.0f + step * static_cast<float>(i));
        end = d + 5.0f + step * static_cast<float>(count - 1) + 1.5f;
        break;
      }
      case 'C': {
        const float height = Half(b.rng.Range(2.5f, 4.5f));
        b.pieces.push_back({Gorgostomp::DTERoadType::Mountain, d + 5.0f, 10.0f, height});
        b.Gems(d + 8.0f, d + 13.0f, 0.0f, 2.5f);
        end = d + 16.0f;
        break;
      }
      default:  // O: gems along the breaker's line
        b.Gems(d + 3.5f, d + 8.0f, safeOffset);
        end = d + 9.0f;
        break;
    }
    // The tail: extras on land, then the gap.
    float t = end + 1.5f;
    for (Extra e : extras[k]) {
      switch (e) {
        case Extra::TrapRow: {
          const int freeLane = b.rng.Int(0, 2);
          const bool two = b.rng.Chance(0.6f);
          for (int lane = 0; lane < 3; ++lane) {
            if (lane == freeLane) continue;
            if (!two && lane != (freeLane + 1) % 3) continue;
            b.Add(gc::TransformKind::Trap, t + 0.5f, lanes[lane]);
          }
          b.Add(gc::TransformKind::Gem, t + 0.5f, lanes[freeLane]);
          t += 3.5f;
          break;
        }
        case Extra::Boost:
          b.Add(gc::TransformKind::Boost, t + 1.0f, lanes[b.rng.Int(0, 2)] * 0.8f);
          t += 3.0f;
          break;
        case Extra::Enemy:
          b.Add(gc::TransformKind::Enemy, t + 0.5f, lanes[b.rng.Int(0, 2)]);
          t += 2.5f;
          break;
        case Extra::Ramp:
          b.Add(gc::TransformKind::Ramp, t + 1.5f);
          t += 4.0f;
          break;
      }
    }
    d = t + plan.gap;
  }
  // Level-up portals come last, on the way to the boss: a grown body no longer fits a trap's
  // lane or one side of a pair.
  for (int i = 0; i < plan.portals; ++i) {
    b.Add(gc::TransformKind::Portal, d + 0.5f);
    d += 4.0f;
  }
  // The finish stands where the next pair would, and the road runs on past it.
  b.Add(gc::TransformKind::Finish, d);
  const float roadEnd = Half(d) + kRoadAfterFinish;

  // Eggs beside the road, spread over its length, alternating sides.
  for (int i = 0; i < plan.eggs; ++i) {
    const float at = kFirstPair + (d - kFirstPair) * (static_cast<float>(i) + 0.5f) /
                                      static_cast<float>(plan.eggs);
    b.Add(gc::TransformKind::Egg, at, (i % 2 ? 1.0f : -1.0f) * (L.width * 0.5f + 2.0f));
  }

  // Road pieces: land fills between the water and mountain pieces.
  float cursor = 0.0f;
  for (const Interval& p : b.pieces) {
    if (p.start > cursor) L.roads.push_back({.type = Gorgostomp::DTERoadType::Land,
                                             .length = p.start - cursor});
    L.roads.push_back({.type = p.type, .length = p.length, .height = p.height});
    cursor = p.start + p.length;
  }
  L.roads.push_back({.type = Gorgostomp::DTERoadType::Land, .length = roadEnd - cursor});
  return L;
}

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::round(v * 100.0f) / 100.0f));
  return buf;
}

std::string RoadWord(Gorgostomp::DTERoadType t) {
  switch (t) {
    case Gorgostomp::DTERoadType::Water:
      return "water";
    case Gorgostomp::DTERoadType::Mountain:
      return "mountain";
    default:
      return "land";
  }
}

std::string ToJson(const gc::TransformLevelFile& L) {
  std::ostringstream s;
  s << "{\n  \"id\": \"" << L.id << "\",\n";
  s << "  \"details\": {\"sky\": " << L.sky << ", \"fog\": " << (L.fog ? "true" : "false")
    << ", \"fogColor\": " << L.fogColor << ", \"cam\": " << L.cam << "},\n";
  s << "  \"width\": " << Num(L.width) << ",\n";
  s << "  \"walls\": " << L.walls << ",\n";
  s << "  \"roads\": [\n";
  for (size_t i = 0; i < L.roads.size(); ++i) {
    const gc::TransformRoad& r = L.roads[i];
    s << "    {\"type\": \"" << RoadWord(r.type) << "\", \"length\": " << Num(r.length);
    if (r.type == Gorgostomp::DTERoadType::Mountain) s << ", \"height\": " << Num(r.height);
    s << "}" << (i + 1 < L.roads.size() ? "," : "") << "\n";
  }
  s << "  ],\n  \"objects\": [\n";
  for (size_t i = 0; i < L.objects.size(); ++i) {
    const gc::TransformObject& o = L.objects[i];
    s << "    {\"kind\": \"" << gc::TransformKindName(o.kind) << "\", \"distance\": "
      << Num(o.distance);
    if (o.offset != 0.0f) s << ", \"offset\": " << Num(o.offset);
    if (o.kind == gc::TransformKind::Gates) {
      s << ", \"left\": \"" << Gorgostomp::FormName(o.left) << "\", \"right\": \""
        << Gorgostomp::FormName(o.right) << "\"";
    }
    s << "}" << (i + 1 < L.objects.size() ? "," : "") << "\n";
  }
  s << "  ]\n}\n";
  return s.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: dtlevelgen DIR | dtlevelgen --check DIR\n";
    return 2;
  }
  const std::string dir = argv[argc - 1];
  int bad = 0;
  for (int i = 0; i < kLevelCount; ++i) {
    const std::string text = ToJson(Generate(i));
    // What is written must read back to a level that passes the rules.
    gc::TransformLevelFile back;
    std::string error;
    const std::string id = std::to_string(kFirstId + i);
    if (!gc::ParseTransformLevelFile(text, back, &error)) {
      std::cerr << id << ".json: the generator wrote a bad file: " << error << "\n";
      return 1;
    }
    const std::vector<std::string> problems = gc::CheckTransformLevel(back, id);
    if (!problems.empty()) {
      for (const std::string& p : problems) std::cerr << id << ".json: " << p << "\n";
      return 1;
    }
    const std::string path = dir + "/" + id + ".json";
    if (check) {
      if (ReadFile(path) != text) {
        std::cout << path << " differs from the generator's output (run the dtlevels target)\n";
        ++bad;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::cerr << "dtlevelgen: cannot write " << path << "\n";
      return 1;
    }
  }
  if (check) {
    if (bad > 0) return 1;
    std::cout << "dtlevelgen: " << kLevelCount << " transform levels match\n";
  }
  return 0;
}
