// The transform level rules that need the road: placement, the finish, and the survival of
// every gate pair's two forms (Gorgostomp::FormSurvives).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/content/transform_levels.h"

namespace gs::content {

namespace {

constexpr float kSteering = 2.0f;       // the player's offset stays within +-2 m
constexpr float kPlayerHalf = 0.6f;     // half the player's trigger width
constexpr float kTrapWindow = 3.0f;     // traps this close along the road form one row
constexpr float kAfterPairClear = 3.0f;  // a pair's first hazard stands at least this far on
constexpr float kFinishBeforeEnd = 10.0f;
// Lets an object whose edge falls exactly on the road's edge pass despite float rounding. Gates on
// a 6 m road reach 0 + 3 = 3 m, which is within 3.001.
constexpr float kEdgeSlack = 0.001f;

// One decimal only, so two distances a few centimetres apart can read the same in a message.
// snprintf cuts the text to fit the buffer.
std::string M(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(v));
  return buf;
}

// The index is the object's place in the file's own array, because the parser keeps file order. A
// trap in the fourth slot reads as "objects[3] (trap at 42.0 m)".
std::string Where(const TransformLevelFile& level, size_t i) {
  const TransformObject& o = level.objects[i];
  return "objects[" + std::to_string(i) + "] (" + std::string(TransformKindName(o.kind)) +
         " at " + M(o.distance) + ")";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new hazard here. The "?" is reached only by a value outside the listed cases.
std::string HazardName(DTHazard h) {
  switch (h) {
    case DTHazard::Water:
      return "water";
    case DTHazard::LandGate:
      return "a swimmer gate on land";
    case DTHazard::Spike:
      return "spikes";
    case DTHazard::Trap:
      return "a trap";
    case DTHazard::RockWall:
      return "a rock wall";
    case DTHazard::Rock:
      return "a rock";
    case DTHazard::Climb:
      return "a cliff";
  }
  return "?";
}

// True when `form`, on the given side, lives through every hazard (traps are dodged: the lane
// rule keeps a way past each).
bool SideSurvives(DTEType form, bool left, const std::vector<Hazard>& hazards,
                  const Hazard** killer) {
  // HazardsBetween sorts by distance, so the first hazard that kills is also the first one the
  // form meets, and that is the one named in the message.
  for (const Hazard& h : hazards) {
    if (h.hazard == DTHazard::Trap) continue;
    // A one-sided hazard counts only for a player who went through that side. With leftOnly set,
    // the right side's form skips it.
    if ((h.leftOnly && !left) || (h.rightOnly && left)) continue;
    if (!Gorgostomp::FormSurvives(form, h.hazard)) {
      // The pointer aims into the caller's vector, so it must not outlive it. It is written only
      // when the result is false; a surviving side leaves it as it was.
      if (killer) *killer = &h;
      return false;
    }
  }
  return true;
}

// Kinds that may stand right after a gate pair or beyond the finish. CheckTransformLevel uses this
// one list for both rules, so adding a kind here relaxes both.
bool HarmlessNearPair(TransformKind kind) {
  return kind == TransformKind::Gem || kind == TransformKind::Enemy ||
         kind == TransformKind::Boost || kind == TransformKind::Egg;
}

}  // namespace

// Collects what can kill or block a form in the half-open stretch [from, to), sorted by distance.
// Road pieces give water and cliffs, objects give the rest. An object exactly at `to` belongs to
// the next stretch, so consecutive stretches never count it twice.
std::vector<Hazard> HazardsBetween(const TransformLevelFile& level, float from, float to) {
  std::vector<Hazard> out;
  float start = 0.0f;
  for (const TransformRoad& r : level.roads) {
    const float end = start + r.length;
    // Water counts if any part of it overlaps the stretch, since a form can enter the stretch
    // already in it. Water from 50 to 80 m seen from 60 m is listed at 60; water ending exactly at
    // `from` is left out.
    if (r.type == DTERoadType::Water && start < to && end > from) {
      out.push_back({.hazard = DTHazard::Water, .distance = std::max(start, from)});
    }
    // A cliff matters only where it starts. A mountain begun before `from` has already been
    // climbed, so it is not listed again.
    if (r.type == DTERoadType::Mountain && start >= from && start < to) {
      out.push_back({.hazard = DTHazard::Climb, .distance = start});
    }
    start = end;
  }
  for (const TransformObject& o : level.objects) {
    if (o.distance < from || o.distance >= to) continue;
    switch (o.kind) {
      case TransformKind::RockWall:
        out.push_back({.hazard = DTHazard::RockWall, .distance = o.distance});
        break;
      case TransformKind::Rock:
        out.push_back({.hazard = DTHazard::Rock, .distance = o.distance});
        break;
      case TransformKind::Spikes:
        out.push_back({.hazard = DTHazard::Spike, .distance = o.distance});
        break;
      case TransformKind::Trap:
        // The offset and half width go along because a trap covers only part of the road, unlike
        // the walls, rocks and spikes above.
        out.push_back({.hazard = DTHazard::Trap,
                       .distance = o.distance,
                       .offset = o.offset,
                       .halfWidth = TransformFootprintOf(o.kind, level.width).halfWidth});
        break;
      case TransformKind::Gates:
        // The road 2 m past the gates decides, the same probe BuildTransformLevel uses when it
        // makes the object. With water from 50 m, gates at 49 m look at 51 m and find water, so no
        // hazard; gates at 47 m look at 49 m and find land, so an Aqua side becomes a LandGate.
        if (RoadAt(level, o.distance + 2.0f) == DTERoadType::Land) {
          if (o.left == DTEType::Aqua) {
            out.push_back({.hazard = DTHazard::LandGate, .distance = o.distance,
                           .leftOnly = true});
          }
          if (o.right == DTEType::Aqua) {
            out.push_back({.hazard = DTHazard::LandGate, .distance = o.distance,
                           .rightOnly = true});
          }
        }
        break;
      default:
        break;
    }
  }
  // Stable, so at equal distances road hazards stay ahead of objects, and objects stay in file
  // order. The messages then come out the same on every run.
  std::stable_sort(out.begin(), out.end(),
                   [](const Hazard& a, const Hazard& b) { return a.distance < b.distance; });
  return out;
}

// Gathers every problem instead of stopping at the first; an empty result means the level passes.
// It expects a level that came through ParseTransformLevelFile, which has already bounded the
// numbers. An empty fileId skips the name comparison.
std::vector<std::string> CheckTransformLevel(const TransformLevelFile& level,
                                             const std::string& fileId) {
  std::vector<std::string> problems;
  if (!fileId.empty() && level.id != fileId) {
    problems.push_back("id \"" + level.id + "\" differs from the file name \"" + fileId + "\"");
  }
  const float roadLength = RoadLength(level);
  const float half = level.width * 0.5f;

  // Every object on the road (eggs may stand beside it), and apart from the others.
  for (size_t i = 0; i < level.objects.size(); ++i) {
    const TransformObject& o = level.objects[i];
    const TransformFootprint f = TransformFootprintOf(o.kind, level.width);
    // An object exactly at the road's length counts as beyond it, matching RoadAt, where each
    // piece ends just short of its end distance.
    if (o.distance >= roadLength) {
      problems.push_back(Where(level, i) + ": beyond the road's end (" + M(roadLength) + ")");
    }
    // The offset and half width are added, so the object's outer edge is tested, not its centre.
    // On a 6 m road a gem at offset 2.8 reaches 3.1 m and fails.
    if (o.kind != TransformKind::Egg && std::fabs(o.offset) + f.halfWidth > half + kEdgeSlack) {
      problems.push_back(Where(level, i) + ": offset " + M(o.offset) + " reaches " +
                         M(std::fabs(o.offset) + f.halfWidth) +
                         " from the centre, past the road's edge (" + M(half) + ")");
    }
    // Starting at i + 1 reports each overlapping couple once and never compares an object with
    // itself.
    for (size_t j = i + 1; j < level.objects.size(); ++j) {
      const TransformObject& p = level.objects[j];
      const TransformFootprint g = TransformFootprintOf(p.kind, level.width);
      // Boxes overlap only if they do so both along and across the road, and merely touching is
      // allowed. Gates at 20 m and a trap at 20.7 m are 0.7 apart, under 0.2 + 0.6 = 0.8, so they
      // clash.
      if (std::fabs(o.distance - p.distance) < f.halfLength + g.halfLength &&
          std::fabs(o.offset - p.offset) < f.halfWidth + g.halfWidth) {
        problems.push_back(Where(level, i) + ": overlaps " + Where(level, j));
      }
    }
  }

  // The finish: exactly one, on land, after every hazard, well before the road's end.
  std::vector<size_t> finishes;
  // Indices rather than copies, so messages can still name the place in the file. They are sorted
  // below because the file may list pairs in any order, and the later rules walk from one pair to
  // the next.
  std::vector<size_t> pairs;
  for (size_t i = 0; i < level.objects.size(); ++i) {
    if (level.objects[i].kind == TransformKind::Finish) finishes.push_back(i);
    if (level.objects[i].kind == TransformKind::Gates) pairs.push_back(i);
  }
  std::stable_sort(pairs.begin(), pairs.end(), [&](size_t a, size_t b) {
    return level.objects[a].distance < level.objects[b].distance;
  });
  if (finishes.size() != 1) {
    problems.push_back(finishes.empty()
                           ? std::string("no finish")
                           : std::to_string(finishes.size()) + " finishes (exactly one)");
  }
  // With no finish the road's length stands in, so the pair rules below can still run and report.
  // With several, the first in the file is used.
  const float finish = finishes.empty() ? roadLength : level.objects[finishes.front()].distance;
  if (!finishes.empty()) {
    const std::string where = Where(level, finishes.front());
    if (finish > roadLength - kFinishBeforeEnd) {
      problems.push_back(where + ": less than " + M(kFinishBeforeEnd) +
                         " before the road's end (" + M(roadLength) + ")");
    }
    // The range ends 1 m past the road because HazardsBetween leaves out its upper bound. This
    // pass is what finds water and cliffs, which are road pieces and not objects; water that spans
    // the finish is reported at the finish itself.
    for (const Hazard& h : HazardsBetween(level, finish, roadLength + 1.0f)) {
      problems.push_back(where + ": " + HazardName(h.hazard) + " at " + M(h.distance) +
                         " lies on or after the finish (the finish zone is plain land)");
    }
    for (size_t i = 0; i < level.objects.size(); ++i) {
      const TransformObject& o = level.objects[i];
      if (i != finishes.front() && o.distance >= finish && !HarmlessNearPair(o.kind)) {
        problems.push_back(Where(level, i) + ": after the finish (only gems, enemies, boosts "
                                             "and eggs may stand there)");
      }
    }
  }

  // The road before the first pair is passable as the starting form.
  const float firstPair = pairs.empty() ? finish : level.objects[pairs.front()].distance;
  for (const Hazard& h : HazardsBetween(level, 0.0f, firstPair)) {
    if (h.hazard == DTHazard::Trap || Gorgostomp::FormSurvives(DTEType::Default, h.hazard)) {
      continue;
    }
    problems.push_back(HazardName(h.hazard) + " at " + M(h.distance) +
                       " comes before the first gate pair (the starting form dies there)" +
                       (h.hazard == DTHazard::Climb ? ": a cliff needs a gate pair before it"
                                                    : ""));
  }

  // Every pair: exactly one side lives through the road up to the next pair (or the finish).
  for (size_t k = 0; k < pairs.size(); ++k) {
    const size_t i = pairs[k];
    const TransformObject& g = level.objects[i];
    // A pair answers only for the road up to the next pair, where the form changes again; the last
    // pair answers up to the finish.
    const float to = k + 1 < pairs.size() ? level.objects[pairs[k + 1]].distance : finish;
    // The range starts at the pair's own distance, which takes in the LandGate hazards this pair
    // creates for itself.
    const std::vector<Hazard> hazards = HazardsBetween(level, g.distance, to);
    const std::string l(Gorgostomp::FormName(g.left));
    const std::string r(Gorgostomp::FormName(g.right));
    // Equal forms offer no choice, so the remaining tests for this pair are skipped.
    if (g.left == g.right) {
      problems.push_back(Where(level, i) + ": both sides give " + l);
      continue;
    }
    const Hazard* leftKiller = nullptr;
    const Hazard* rightKiller = nullptr;
    const bool leftLives = SideSurvives(g.left, true, hazards, &leftKiller);
    const bool rightLives = SideSurvives(g.right, false, hazards, &rightKiller);
    if (leftLives && rightLives) {
      problems.push_back(Where(level, i) + ": both " + l + " and " + r + " survive the road to " +
                         M(to) + " (one side must be wrong)");
    } else if (!leftLives && !rightLives) {
      // Both killers are set here, because SideSurvives fills its pointer whenever it returns
      // false.
      problems.push_back(Where(level, i) + ": neither side survives the road to " + M(to) + " (" +
                         l + " dies at " + HazardName(leftKiller->hazard) + " at " +
                         M(leftKiller->distance) + ", " + r + " at " +
                         HazardName(rightKiller->hazard) + " at " + M(rightKiller->distance) +
                         ")");
    }
    // Room to take the new form in before its first hazard.
    for (const Hazard& h : hazards) {
      // A LandGate carries the pair's own distance and would break the 3 m rule every time. Water
      // is exempt too and may begin right at the gates.
      if (h.hazard == DTHazard::Water || h.hazard == DTHazard::LandGate) continue;
      if (h.distance < g.distance + kAfterPairClear) {
        problems.push_back(Where(level, i) + ": " + HazardName(h.hazard) + " at " +
                           M(h.distance) + " is closer than " + M(kAfterPairClear));
      }
    }
    // Covers kinds that HazardsBetween does not list as hazards, such as ramps, portals, the
    // finish or another pair. For a pair at 40 m, anything not harmless from 40 up to but not
    // including 43 m is reported.
    for (size_t j = 0; j < level.objects.size(); ++j) {
      const TransformObject& o = level.objects[j];
      if (j == i || HarmlessNearPair(o.kind)) continue;
      if (o.distance >= g.distance && o.distance < g.distance + kAfterPairClear) {
        problems.push_back(Where(level, j) + ": closer than " + M(kAfterPairClear) +
                           " after the gate pair at " + M(g.distance));
      }
    }
  }

  // A lane past every row of traps.
  for (size_t i = 0; i < level.objects.size(); ++i) {
    const TransformObject& t = level.objects[i];
    if (t.kind != TransformKind::Trap) continue;
    // The row is centred on this trap and includes it. With traps at 10, 12.5 and 15 m, the middle
    // one sees all three, while the first sees only two.
    std::vector<const TransformObject*> row;
    for (const TransformObject& o : level.objects) {
      if (o.kind == TransformKind::Trap && std::fabs(o.distance - t.distance) <= kTrapWindow) {
        row.push_back(&o);
      }
    }
    bool lane = false;
    // Tries the player's centre every 5 cm across the steering range and stops at the first clear
    // spot; the 1e-4 keeps rounding from dropping the last step. A trap blocks 0.6 + 0.6 = 1.2 m
    // each side of its centre, so one at 0 leaves a lane at -2, while traps at -1 and 1 block
    // everything from -2.2 to 2.2.
    for (float x = -kSteering; x <= kSteering + 1e-4f && !lane; x += 0.05f) {
      bool clear = true;
      for (const TransformObject* o : row) {
        const float hw = TransformFootprintOf(o->kind, level.width).halfWidth;
        if (std::fabs(x - o->offset) < hw + kPlayerHalf) clear = false;
      }
      lane = clear;
    }
    if (!lane) {
      problems.push_back(Where(level, i) + ": no lane past the traps here (the player's " +
                         M(2 * kPlayerHalf) + " body must fit beside every trap within " +
                         M(kTrapWindow) + ")");
    }
  }

  // A level-up portal grows the body (a breaker much more), and a grown body is wider than a
  // trap's lane and than the gap between a pair's sides: portals come after every pair and
  // trap, on the way to the boss.
  float lastNarrow = -1.0f;
  for (const TransformObject& o : level.objects) {
    if (o.kind == TransformKind::Gates || o.kind == TransformKind::Trap)
      lastNarrow = std::max(lastNarrow, o.distance);
  }
  for (size_t i = 0; i < level.objects.size(); ++i) {
    const TransformObject& o = level.objects[i];
    // With no pair or trap, lastNarrow stays at -1, below any distance the parser accepts, so no
    // portal is refused.
    if (o.kind == TransformKind::Portal && o.distance < lastNarrow) {
      problems.push_back(Where(level, i) + ": before the last gate pair or trap (at " +
                         M(lastNarrow) + "); the grown body would not fit between them");
    }
  }

  // The parser takes counts from 0 up; the real minimum is enforced only here.
  if (level.walls < kMinBossWalls) {
    problems.push_back("walls: " + std::to_string(level.walls) + " boss walls, at least " +
                       std::to_string(kMinBossWalls) + " (the most the tap power asks for)");
  }
  return problems;
}

}  // namespace gs::content
