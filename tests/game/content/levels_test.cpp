// Level files and level templates: the shipped levels pass the rules and follow the difficulty
// curve; broken files are refused with the right message (parser and rule check, by table);
// the loader registers good files and skips bad ones; a template builds the tree the runner
// needs, with every object at its distance and offset along the track; the linter's exit code.
#include "game/content/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "game/content/level_info.h"
#include "game/content/level_objects.h"
#include "game/content/road_mesh_creator.h"
#include "game/runner/level_details.h"
#include "tests/support/temp_dir.h"

namespace {

namespace gc = gs::content;
using gc::ObjectKind;
using nlohmann::json;

// Built from the GS_SOURCE_DIR macro, so the tests that read the shipped files directly depend
// neither on the working directory nor on the asset root, which LevelTemplateTest switches to
// temporary folders.
const std::string kLevelsDir = std::string(GS_SOURCE_DIR) + "/assets/levels";

// A file that cannot be opened comes back as an empty string, not as an error. Callers that need
// content must check for that, as the prefix test does before its loop.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates an existing file. The stream closes on return, so the text is on disk before the
// loader or the linter process reads it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A substring match on one line at a time. The tables use it because one edit may break several
// rules: taking out the finish, for example, also leaves the end walls without one. Only the
// expected line has to be among the results.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

// Formats problem lines for a failure message, one per indented line. The "(none)" text makes an
// unexpectedly empty list readable in the output.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "\n  " + l;
  return s.empty() ? " (none)" : s;
}

// A small good level: an S-bend then a straight with the finish, carry-the-boss, ten walls.
json BaseLevel() {
  // The edits in the case tables address these objects by index: 0 food, 1 good gate, 2 bad gate,
  // 3 gun gate, 4 trap, 5 finish, 6 to 15 end walls. An object pushed later therefore becomes
  // objects[16]. Reordering this list would silently point those edits at other objects. The seven
  // points make two cubic segments that share points[3]; the anchors are points 0, 3 and 6, and
  // the second segment runs straight along +Z from z = 70.
  json j = {{"id", "150"},
            {"details", {{"sky", 1}, {"fogColor", 2}, {"cam", 0}}},
            {"maxSpeed", 8},
            {"carryBossEnd", true},
            {"track",
             {{"width", 6},
              {"points",
               {{0, 0, 0},
                {0, 0, 30},
                {10, 0, 40},
                {10, 0, 70},
                {10, 0, 100},
                {10, 0, 130},
                {10, 0, 160}}}}},
            {"objects",
             {{{"kind", "food"}, {"distance", 20}, {"offset", 1}},
              {{"kind", "gate_good"}, {"distance", 40}, {"offset", -1.5}},
              {{"kind", "gate_bad"}, {"distance", 40}, {"offset", 1.5}},
              {{"kind", "gun_gate"}, {"distance", 60}, {"offset", 1.5}, {"gunType", "Jetpack"}},
              {{"kind", "trap"}, {"distance", 75}, {"offset", -2}},
              {{"kind", "finish"}, {"distance", 90}}}}};
  // The walls stand at 104, 107.5 and so on up to 104 + 3.5 * 9 = 135.5. The first is beyond the
  // boss spot, 10 m after the finish at 90, and the 3.5 m gaps exceed the 2.0 m minimum. The track
  // is a little over 160 m long, so the last wall still has road under it.
  for (int i = 0; i < 10; ++i) {
    j["objects"].push_back({{"kind", "end_wall"}, {"distance", 104 + 3.5 * i}});
  }
  return j;
}

// The tags docs/levels.md gives each kind: what the player body and the end-of-run code test.
std::string DocumentedTag(ObjectKind kind) {
  // Kept apart from the level factories on purpose of comparison: the template test checks each
  // built object's tag against this table, so a changed tag must be changed in both places.
  static const std::map<ObjectKind, std::string> kTags = {
      {ObjectKind::Food, "Good"},    {ObjectKind::Bad, "Bad"},     {ObjectKind::Enemy, "Enemy"},
      {ObjectKind::Trap, "Trap"},    {ObjectKind::Spike, "Spike"}, {ObjectKind::Boost, "Boost"},
      {ObjectKind::Ramp, "Ramp"},    {ObjectKind::EndIt, "EndIt"}, {ObjectKind::EndWall, "Wall"},
      {ObjectKind::Finish, "Finish"},
  };
  // Kinds without an entry, such as the gates, gems and killer walls, are expected to carry
  // "Untagged".
  auto it = kTags.find(kind);
  return it == kTags.end() ? "Untagged" : it->second;
}

// Copies the objects to keep into a new array, which avoids erasing while iterating. The order of
// the rest is preserved, so in a BaseLevel the finish is still objects[5] afterwards and the edits
// that follow can rely on that index.
void DropEndWalls(json& j) {
  json kept = json::array();
  for (const json& o : j["objects"]) {
    if (o["kind"] != "end_wall") kept.push_back(o);
  }
  j["objects"] = kept;
}

// For texts that are expected to parse. It uses EXPECT because a fatal ASSERT needs a function
// returning void; after a failure the test goes on with whatever the level holds, and the parser's
// error is in the report.
gc::LevelFile ParseOrDie(const std::string& text) {
  gc::LevelFile level;
  std::string error;
  EXPECT_TRUE(gc::ParseLevelFile(text, level, &error)) << error;
  return level;
}

// ---------------------------------------------------------------------------------------------
// The shipped levels.

std::map<std::string, gc::LevelFile> ShippedLevels() {
  // Keyed by file name without the extension, such as "101". Directory iteration has no fixed
  // order, but the map sorts the keys, and with three-digit names text order is also number order.
  std::map<std::string, gc::LevelFile> levels;
  for (const auto& entry : std::filesystem::directory_iterator(kLevelsDir)) {
    if (entry.path().extension() != ".json") continue;
    gc::LevelFile level;
    std::string error;
    if (gc::ParseLevelFile(ReadFile(entry.path().string()), level, &error)) {
      levels[entry.path().stem().string()] = level;
    } else {
      // A file that does not parse fails the calling test and is left out of the map, so a later
      // levels.at() for it throws instead of judging a half-filled level.
      ADD_FAILURE() << entry.path().filename() << ": " << error;
    }
  }
  return levels;
}

int CountKind(const gc::LevelFile& l, ObjectKind kind) {
  int n = 0;
  for (const auto& o : l.objects) n += o.kind == kind ? 1 : 0;
  return n;
}

// Where the run ends: the finish, or an "EndIt" marker before it.
float EndOf(const gc::LevelFile& l) {
  // With neither kind of end the result stays infinite, and a harm density divided by it is 0.
  // With both, the nearer one counts: a marker at 80 and a finish at 90 give 80.
  float end = INFINITY;
  for (const auto& o : l.objects) {
    if (o.kind == ObjectKind::Finish || o.kind == ObjectKind::EndIt) end = std::min(end, o.distance);
  }
  return end;
}

TEST(ShippedLevels, TwentyFilesFrom101To120AllPassTheRules) {
  const auto levels = ShippedLevels();
  // The count and the loop work together. The loop proves that each id from 101 to 120 exists, and
  // the count of 20 then leaves no room for an extra file with another name.
  ASSERT_EQ(levels.size(), 20u);
  for (int id = 101; id <= 120; ++id) {
    const std::string name = std::to_string(id);
    auto it = levels.find(name);
    ASSERT_NE(it, levels.end()) << name << ".json is missing";
    // The name is passed in because CheckLevel also compares the id inside the file with the
    // file's own name.
    const auto problems = gc::CheckLevel(it->second, name);
    EXPECT_TRUE(problems.empty()) << name << ".json:" << Joined(problems);
  }
}

// The first level teaches growing with good gates and food, has nothing harmful, and pays: its
// gems are the coins of the first win.
TEST(ShippedLevels, FirstLevelTeachesWithGoodThingsOnlyAndPays) {
  const auto levels = ShippedLevels();
  const gc::LevelFile& first = levels.at("101");
  EXPECT_FALSE(first.carryBossEnd);
  EXPECT_GT(CountKind(first, ObjectKind::GateGood), 0);
  EXPECT_GT(CountKind(first, ObjectKind::Food), CountKind(first, ObjectKind::Gem));
  EXPECT_GT(CountKind(first, ObjectKind::Gem), 0) << "the first win would pay nothing";
  for (const auto& o : first.objects) {
    // A list of what is allowed, not of what is harmful, so a newly added object kind is refused
    // in level 101 until someone decides that it belongs there.
    const bool allowed = o.kind == ObjectKind::GateGood || o.kind == ObjectKind::Food ||
                         o.kind == ObjectKind::Gem || o.kind == ObjectKind::Finish ||
                         o.kind == ObjectKind::EndWall;
    EXPECT_TRUE(allowed) << "101 places a " << gc::KindName(o.kind) << " at " << o.distance;
  }
}

TEST(ShippedLevels, CarryTheBossLevelsHaveTenWallsAndNoBadObjects) {
  int carry = 0;
  for (const auto& [name, level] : ShippedLevels()) {
    if (!level.carryBossEnd) continue;
    ++carry;
    // Ten walls because the boss is finished by the tenth, and no "bad" objects because they would
    // be grabbed as the boss. The rule table further down checks the messages for both.
    EXPECT_EQ(CountKind(level, ObjectKind::EndWall), 10) << name;
    EXPECT_EQ(CountKind(level, ObjectKind::Bad), 0) << name;
  }
  EXPECT_GE(carry, 3);
}

TEST(ShippedLevels, LaterLevelsAreLongerFasterAndHarder) {
  const auto levels = ShippedLevels();
  // Harm per 100 m of run: bad gates, traps, spikes, "Bad" objects and killer walls.
  auto harmDensity = [&](const gc::LevelFile& l) {
    const int harm = CountKind(l, ObjectKind::GateBad) + CountKind(l, ObjectKind::Trap) +
                     CountKind(l, ObjectKind::Spike) + CountKind(l, ObjectKind::Bad) +
                     CountKind(l, ObjectKind::KillerWall);
    // For example, 6 harmful objects on a run that ends at 150 m give 100 * 6 / 150 = 4 per 100 m.
    // Dividing by the end of the run keeps a longer level from looking harder only because it has
    // room for more objects.
    return 100.0f * static_cast<float>(harm) / EndOf(l);
  };
  float previousSpeed = 0.0f;
  float previousFinish = 0.0f;
  for (int id = 101; id <= 120; ++id) {
    const gc::LevelFile& l = levels.at(std::to_string(id));
    // Strictly greater than the level before, for speed and for run length alike, so two
    // neighbouring levels may not share a value. The zero start values only require level 101 to
    // have positive ones.
    EXPECT_GT(l.maxSpeed, previousSpeed) << id;
    EXPECT_GT(EndOf(l), previousFinish) << id;
    previousSpeed = l.maxSpeed;
    previousFinish = EndOf(l);
  }
  // Bad gates and hazards grow from block to block of five levels.
  auto block = [&](int from, const std::function<float(const gc::LevelFile&)>& f) {
    // The mean over five consecutive levels. A single level may have fewer bad gates than its
    // predecessor, as long as its block as a whole has more than the block before it.
    float sum = 0.0f;
    for (int id = from; id < from + 5; ++id) sum += f(levels.at(std::to_string(id)));
    return sum / 5.0f;
  };
  auto badGates = [](const gc::LevelFile& l) {
    return static_cast<float>(CountKind(l, ObjectKind::GateBad));
  };
  auto hazards = [](const gc::LevelFile& l) {
    return static_cast<float>(CountKind(l, ObjectKind::Trap) + CountKind(l, ObjectKind::Spike));
  };
  // Compares 101 with 106, 106 with 111 and 111 with 116. The loop has to stop at 111, because the
  // last block starts at 116 and a further step would ask for level 121.
  for (int from = 101; from <= 111; from += 5) {
    EXPECT_LT(block(from, badGates), block(from + 5, badGates)) << "bad gates, block " << from;
    EXPECT_LT(block(from, hazards), block(from + 5, hazards)) << "hazards, block " << from;
    EXPECT_LT(block(from, harmDensity), block(from + 5, harmDensity)) << "density, block " << from;
  }
}

TEST(ShippedLevels, KillerWallsFromTheEarlyMiddleOnMoreLaterSomeAfterAGun) {
  const auto levels = ShippedLevels();
  int withWalls = 0;
  int wallAfterGun = 0;
  std::map<int, int> wallsPerBlock;  // first id of a block of five -> killer walls in it
  for (int id = 101; id <= 120; ++id) {
    const gc::LevelFile& l = levels.at(std::to_string(id));
    const int walls = CountKind(l, ObjectKind::KillerWall);
    if (id <= 105) {
      EXPECT_EQ(walls, 0) << id << ": the first levels teach without walls";
    }
    withWalls += walls > 0 ? 1 : 0;
    // Integer division maps an id to the first id of its block: 108 gives (108 - 101) / 5 = 1, so
    // 101 + 5 = 106, and 120 gives 101 + 15 = 116.
    wallsPerBlock[101 + (id - 101) / 5 * 5] += walls;
    // A gun gate 8..20 m before a wall: a gunned player can shoot it down.
    for (const auto& gun : l.objects) {
      if (gun.kind != ObjectKind::GunGate) continue;
      for (const auto& wall : l.objects) {
        // Negative when the wall stands before the gun gate, so the lower bound of 8 m also
        // rejects walls that the player has already passed.
        const float ahead = wall.distance - gun.distance;
        if (wall.kind == ObjectKind::KillerWall && ahead >= 8.0f && ahead <= 20.0f) {
          ++wallAfterGun;
          // Stops at the first wall in range, so the total counts gun gates that are followed by a
          // wall. A gate with two walls ahead adds one, not two.
          break;
        }
      }
    }
  }
  EXPECT_GE(withWalls, 10) << "a fair share of the levels can be lost on a wall";
  // Blocks 111 and 116 are each compared with 106 but not with each other, so the last block may
  // have fewer walls than the one before it.
  EXPECT_LT(wallsPerBlock[106], wallsPerBlock[111]);
  EXPECT_LT(wallsPerBlock[106], wallsPerBlock[116]);
  EXPECT_GE(wallAfterGun, 4);
}

TEST(ShippedLevels, SomeLevelsEndAtAMarkerInsteadOfTheBoss) {
  int markerEnds = 0;
  for (const auto& [name, level] : ShippedLevels()) {
    const int markers = CountKind(level, ObjectKind::EndIt);
    const int finishes = CountKind(level, ObjectKind::Finish);
    // Stricter than the rule check, which accepts a marker placed before a finish. A shipped level
    // must have exactly one of the two.
    EXPECT_EQ(markers + finishes, 1) << name << ": one end, the marker or the finish";
    if (markers == 0) continue;
    ++markerEnds;
    EXPECT_FALSE(level.carryBossEnd) << name;
    EXPECT_EQ(CountKind(level, ObjectKind::EndWall), 0) << name;
    // The marker is the last thing on the run.
    for (const auto& o : level.objects) EXPECT_LE(o.distance, EndOf(level)) << name;
  }
  EXPECT_GE(markerEnds, 3);
  for (const char* carry : {"105", "110", "115", "120"}) {
    EXPECT_TRUE(ShippedLevels().at(carry).carryBossEnd) << carry;
  }
}

TEST(ShippedLevels, NoTwoLevelsHaveTheSameMix) {
  // The share of each kind among what a level places on the run; two levels whose shares
  // differ by less than 0.2 in all (a tenth of the objects changing kind) feel the same.
  std::map<std::string, std::map<ObjectKind, float>> mixes;
  for (const auto& [name, level] : ShippedLevels()) {
    std::map<ObjectKind, float> mix;
    float n = 0.0f;
    for (const auto& o : level.objects) {
      // Skips the ends and end walls, which follow from the level type, and also eggs and keys.
      // Otherwise ten end walls alone could make two carry-the-boss levels look alike, or a marker
      // level look different from them.
      if (o.kind == ObjectKind::Finish || o.kind == ObjectKind::EndWall ||
          o.kind == ObjectKind::EndIt || o.kind == ObjectKind::Egg || o.kind == ObjectKind::Key)
        continue;
      mix[o.kind] += 1.0f;
      n += 1.0f;
    }
    // A level with nothing counted has an empty mix, so this loop does not run and there is no
    // division by zero.
    for (auto& [kind, share] : mix) share /= n;
    mixes[name] = mix;
  }
  for (auto a = mixes.begin(); a != mixes.end(); ++a) {
    for (auto b = std::next(a); b != mixes.end(); ++b) {
      float apart = 0.0f;
      // Goes over every kind, not just those in one of the mixes, so a kind that only one level
      // uses adds its full share. Half food and half gates against 0.4 food and 0.6 gates gives
      // 0.1 + 0.1 = 0.2, which just passes. Two levels with no kind in common reach 2.0.
      for (ObjectKind kind : gc::AllKinds()) {
        auto share = [kind](const std::map<ObjectKind, float>& m) {
          auto it = m.find(kind);
          return it == m.end() ? 0.0f : it->second;
        };
        apart += std::fabs(share(a->second) - share(b->second));
      }
      EXPECT_GE(apart, 0.2f) << a->first << " and " << b->first << " have the same mix";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The parser: a table of broken files and the line each gets.

struct ParseCase {
  // Each case edits a fresh BaseLevel, so faults do not carry over to the next case. These are
  // faults of form: missing or unknown fields, wrong types and values out of range. Faults of
  // layout that still parse belong in the RuleCase table.
  const char* what;
  std::function<void(json&)> edit;
  const char* expected;  // the error must contain this
};

TEST(LevelParser, BaseLevelParsesWithDefaultsAndNames) {
  const gc::LevelFile l = ParseOrDie(BaseLevel().dump());
  EXPECT_EQ(l.id, "150");
  EXPECT_EQ(l.sky, 1);
  EXPECT_TRUE(l.fog);  // fog on unless fogColor is 5
  EXPECT_TRUE(l.carryBossEnd);
  EXPECT_FALSE(l.track.anchorsOnly);
  // Six objects and ten end walls. This catches an accidental change to BaseLevel before the
  // index-based edits start to fail in confusing ways.
  ASSERT_EQ(l.objects.size(), 16u);
  // BaseLevel gives its gates no value, so +3 and -3 come from the parser's default for each kind.
  EXPECT_EQ(l.objects[1].value, 3);
  EXPECT_EQ(l.objects[2].value, -3);
  EXPECT_EQ(l.objects[3].gunType, gc::GunType::Jetpack);
  EXPECT_EQ(l.objects[0].name, "Food");
  // The walls have no names in the file either. The parser numbers them from 1, so objects[6] is
  // "Wall 1" and objects[14] is "Wall 9".
  EXPECT_EQ(l.objects[6].name, "Wall 1");
  EXPECT_EQ(l.objects[15].name, "Wall 10");

  json fogless = BaseLevel();
  fogless["details"]["fogColor"] = 5;
  EXPECT_FALSE(ParseOrDie(fogless.dump()).fog);
}

TEST(LevelParser, EndWallsAreNumberedInDistanceOrderNotFileOrder) {
  json j = BaseLevel();
  // After the swap, objects[6] stands at 135.5 m and objects[15] at 104 m. The names must follow
  // the distances because the rules pick out the key wall by the "9" in its name, while the
  // objects keep their file order.
  std::swap(j["objects"][6], j["objects"][15]);  // the last wall is listed first
  const gc::LevelFile l = ParseOrDie(j.dump());
  EXPECT_EQ(l.objects[6].name, "Wall 10");
  EXPECT_EQ(l.objects[15].name, "Wall 1");
}

TEST(LevelParser, BrokenFilesAreRefusedWithAPreciseMessage) {
  const std::vector<ParseCase> cases = {
      {"top level is an array", [](json& j) { j = json::array(); }, "the file must hold an object"},
      {"id missing", [](json& j) { j.erase("id"); }, "id: missing"},
      {"id not a number", [](json& j) { j["id"] = "level1"; }, "id: must be a level number"},
      {"id of the wrong type", [](json& j) { j["id"] = 101; }, "id: must be a string"},
      {"unknown top field", [](json& j) { j["speed"] = 3; }, "speed: unknown field"},
      {"details missing", [](json& j) { j.erase("details"); }, "details: missing"},
      {"sky out of range", [](json& j) { j["details"]["sky"] = 9; },
       "details.sky: must be 0..6, not 9"},
      {"cam not an integer", [](json& j) { j["details"]["cam"] = 0.5; },
       "details.cam: must be an integer"},
      {"fog not a boolean", [](json& j) { j["details"]["fog"] = 1; },
       "details.fog: must be true or false"},
      {"maxSpeed zero", [](json& j) { j["maxSpeed"] = 0; }, "maxSpeed: must be above 0"},
      {"maxSpeed a string", [](json& j) { j["maxSpeed"] = "fast"; },
       "maxSpeed: must be a number, not a string"},
      {"carryBossEnd a string", [](json& j) { j["carryBossEnd"] = "yes"; },
       "carryBossEnd: must be true or false"},
      {"points and anchors",
       [](json& j) {
         j["track"]["anchors"] = {{0, 0, 0}, {0, 0, 9}};
       },
       "track: give exactly one of"},
      {"neither points nor anchors", [](json& j) { j["track"].erase("points"); },
       "track: give exactly one of"},
      {"wrong point count", [](json& j) { j["track"]["points"].erase(6); },
       "track.points: an open path needs anchor, control, control, anchor"},
      {"point with two numbers",
       [](json& j) {
         j["track"]["points"][2] = {1, 2};
       },
       "track.points[2]: must be a point [x, y, z]"},
      {"a repeated anchor",
       [](json& j) {
         j["track"]["points"][3] = {0, 0, 0};
       },
       "track.points[3]: repeats the previous anchor"},
      {"controlSpacing with points", [](json& j) { j["track"]["controlSpacing"] = 0.4; },
       "track.controlSpacing: only applies to \"anchors\""},
      {"width zero", [](json& j) { j["track"]["width"] = 0; }, "track.width: must be above 0"},
      {"a huge track",
       [](json& j) {
         j["track"]["points"][6] = {10, 0, 9000};
       },
       "the track is too long"},
      {"objects not an array", [](json& j) { j["objects"] = json::object(); },
       "objects: must be an array, not an object"},
      {"unknown kind", [](json& j) { j["objects"][1]["kind"] = "gatee"; },
       "objects[1].kind: unknown kind \"gatee\""},
      {"distance missing", [](json& j) { j["objects"][0].erase("distance"); },
       "objects[0].distance: missing"},
      {"misspelt field", [](json& j) { j["objects"][0]["ofset"] = 1; },
       "objects[0].ofset: unknown field"},
      {"gun gate without a gun", [](json& j) { j["objects"][3].erase("gunType"); },
       "objects[3].gunType: missing"},
      {"unknown gun", [](json& j) { j["objects"][3]["gunType"] = "Laser"; },
       "objects[3].gunType: unknown gun \"Laser\""},
      {"gunType on food", [](json& j) { j["objects"][0]["gunType"] = "Bzooka"; },
       "objects[0].gunType: only gun gates carry a gunType"},
      {"value on food", [](json& j) { j["objects"][0]["value"] = 1; },
       "objects[0].value: only gates"},
      {"good gate worth 5", [](json& j) { j["objects"][1]["value"] = 5; },
       "objects[1].value: a good gate gives +3, not 5"},
      {"bad gate worth +3", [](json& j) { j["objects"][2]["value"] = 3; },
       "objects[2].value: a bad gate gives -3, not 3"},
      {"empty name", [](json& j) { j["objects"][0]["name"] = ""; },
       "objects[0].name: must not be empty"},
  };
  for (const ParseCase& c : cases) {
    json j = BaseLevel();
    c.edit(j);
    gc::LevelFile out;
    // A marker value. If the parser filled the output before it had accepted the whole file, this
    // id would be overwritten and the last check of the loop would see it.
    out.id = "untouched";
    std::string error;
    EXPECT_FALSE(gc::ParseLevelFile(j.dump(), out, &error)) << c.what;
    // The message must contain the path of the field as well as the reason, which is what lets a
    // level author find the faulty entry among many objects.
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << c.what << ": got \"" << error << "\", want \"" << c.expected << "\"";
    EXPECT_EQ(out.id, "untouched") << c.what << ": a refused file must leave the output alone";
  }
}

TEST(LevelParser, SyntaxErrorsNameTheLine) {
  gc::LevelFile out;
  std::string error;
  EXPECT_FALSE(gc::ParseLevelFile("{\n  \"id\": \"101\",\n  \"maxSpeed\": ,\n}", out, &error));
  EXPECT_NE(error.find("not valid JSON (line 3"), std::string::npos) << error;
}

TEST(LevelParser, NoPrefixOfAGoodFileCrashesOrPasses) {
  const std::string text = ReadFile(kLevelsDir + "/105.json");
  // Without this check, a missing file would read as empty text, the loop would not run and the
  // test would pass without testing anything.
  ASSERT_FALSE(text.empty());
  // Begins with the empty text and cuts the file at every fifth byte. It stops short of the last
  // characters, because a prefix that lacks only the final line break would still be a complete,
  // good file. Adding 2 to n, instead of subtracting it from the unsigned size, cannot wrap round
  // for a very short file.
  for (size_t n = 0; n + 2 < text.size(); n += 5) {
    gc::LevelFile out;
    std::string error;
    EXPECT_FALSE(gc::ParseLevelFile(text.substr(0, n), out, &error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

// ---------------------------------------------------------------------------------------------
// The rule check: a table of levels that parse but break a rule.

struct RuleCase {
  // These edits must leave a file that still parses; the fault lies in how the parts fit together.
  // The expected text often holds the object's index, kind and distance, so it depends on the
  // order of the objects in BaseLevel.
  const char* what;
  std::function<void(json&)> edit;
  const char* expected;  // one of the problem lines must contain this
};

// The baseline for the whole table: only because the unedited level gives no lines can a line in a
// case below be put down to its edit.
TEST(LevelRules, BaseLevelHasNoProblems) {
  const auto problems = gc::CheckLevel(ParseOrDie(BaseLevel().dump()), "150");
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(LevelRules, EachBrokenRuleIsReportedOnItsOwnLine) {
  // Some numbers follow from BaseLevel. Its road is 6 m wide, so an object may reach 3 m from the
  // centre. Food at offset 3 reaches 3.3, so it takes up 0.3 to each side. A gate at -2 reaches
  // 3.4, so it takes up 1.4, and at its usual -1.5 it reaches 2.9 and fits.
  const std::vector<RuleCase> cases = {
      {"id differs from the file name", [](json& j) { j["id"] = "151"; },
       "id \"151\" does not match the file name \"150.json\""},
      {"road too narrow", [](json& j) { j["track"]["width"] = 3; },
       "track.width: 3.0 m leaves no room to steer"},
      {"closed track",
       [](json& j) {
         j["track"]["closed"] = true;
         j["track"]["points"].erase(6);  // a closed path has 3 points per segment
       },
       "track.closed: a runner track must be open"},
      {"object beyond the end", [](json& j) { j["objects"][0]["distance"] = 400; },
       "objects[0] (food at 400.0 m): off the track"},
      {"object off the road", [](json& j) { j["objects"][0]["offset"] = 3; },
       "objects[0] (food at 20.0 m): offset 3.0 reaches 3.3 m from the centre"},
      {"gate hanging over the edge", [](json& j) { j["objects"][1]["offset"] = -2; },
       "objects[1] (gate_good at 40.0 m): offset -2.0 reaches 3.4 m"},
      {"two things on one spot",
       [](json& j) {
         j["objects"].push_back({{"kind", "gem"}, {"distance", 20.2}, {"offset", 1.2}});
       },
       "objects[0] (food at 20.0 m) and objects[16] (gem at 20.2 m) overlap"},
      {"no finish", [](json& j) { j["objects"].erase(5); }, "objects: no finish"},
      {"two finishes",
       [](json& j) {
         j["objects"].push_back({{"kind", "finish"}, {"distance", 95}});
       },
       "objects: 2 finishes"},
      {"finish off centre", [](json& j) { j["objects"][5]["offset"] = 0.5; },
       "the finish spans the road"},
      {"a gem after the finish",
       [](json& j) {
         j["objects"].push_back({{"kind", "gem"}, {"distance", 95}});
       },
       "objects[16] (gem at 95.0 m): lies after the finish (90.0 m); only end walls may follow"},
      {"an end wall before the boss", [](json& j) { j["objects"][6]["distance"] = 95; },
       "objects[6] (end_wall at 95.0 m): end walls stand beyond the boss"},
      {"end walls too close", [](json& j) { j["objects"][7]["distance"] = 105; },
       "less than 2.0 m after the previous end wall"},
      {"end wall off centre", [](json& j) { j["objects"][6]["offset"] = 1; },
       "end walls span the road"},
      {"carry-the-boss with nine walls", [](json& j) { j["objects"].erase(15); },
       "carryBossEnd: the boss is finished by the tenth wall, so the level needs 10 end walls, "
       "not 9"},
      {"two key walls", [](json& j) { j["objects"][6]["name"] = "Wall 19"; },
       "2 end walls are named with \"9\""},
      {"no key wall", [](json& j) { j["objects"][14]["name"] = "Wall Nine"; },
       "0 end walls are named with \"9\""},
      {"a Bad object in carry-the-boss",
       [](json& j) {
         j["objects"].push_back({{"kind", "bad"}, {"distance", 30}});
       },
       "objects[16] (bad at 30.0 m): \"bad\" objects would be grabbed as the boss"},
      {"finish inside the bend",
       [](json& j) {
         // The finish moves back by 40 m and the walls move with it, to 64 and beyond, so they
         // keep their distance from the boss. At 50 m the track is still in its first, curved
         // segment, which is what this case is about.
         j["objects"][5]["distance"] = 50;
         for (int i = 6; i < 16; ++i)
           j["objects"][i]["distance"] = j["objects"][i]["distance"].get<double>() - 40;
       },
       "track: from the finish on it must run straight along +Z"},
      {"end zone too short",
       [](json& j) {
         // The second segment now ends at z = 100, so the track is about 101 m long and leaves
         // roughly 11 m after the finish at 90. The end walls are dropped and carryBossEnd is
         // turned off because there is no road left for them.
         j["track"]["points"] = {{0, 0, 0},   {0, 0, 30},  {10, 0, 40}, {10, 0, 70},
                                 {10, 0, 80}, {10, 0, 90}, {10, 0, 100}};
         j["objects"] = {{{"kind", "food"}, {"distance", 20}},
                         {{"kind", "finish"}, {"distance", 90}}};
         j["carryBossEnd"] = false;
       },
       "m after the finish; the end zone (boss and end walls) needs at least 15.0 m"},
      {"a hairpin",
       [](json& j) {
         // Goes up to about z = 30, turns within a width of 8 m and comes straight back down. The
         // turn is too tight, although the rest of the track is straight.
         j["track"]["points"] = {{0, 0, 0},   {0, 0, 40},  {8, 0, 40},  {8, 0, 0},
                                 {8, 0, -40}, {8, 0, -80}, {8, 0, -120}};
       },
       "track: bends too sharply"},
      {"a track that crosses itself",
       [](json& j) {
         // A wide loop (no sharp bend) that comes back over its own start.
         j["track"].erase("points");
         // The track starts along x = 0 from z = 0 to 60, and its last legs run from x = 40 to x =
         // -60 at z = 20. It therefore cuts its own start near (0, 0, 20), while each turn stays
         // wide enough to pass the bend rule.
         j["track"]["anchors"] = {{0, 0, 0},   {0, 0, 60},   {40, 0, 100}, {80, 0, 60},
                                  {40, 0, 20}, {-20, 0, 20}, {-60, 0, 20}};
       },
       "track: comes within"},
      {"a killer wall across the whole road",
       [](json& j) {
         // Two walls side by side cover both halves of the road. The next case uses the same edit
         // to check the second line that this layout must give: one line names the wall, the other
         // says that no end can be reached.
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}, {"offset", -1.5}});
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}, {"offset", 1.5}});
       },
       "objects[16] (killer_wall at 82.0 m): no lane past it"},
      {"the same wall leaves no reachable end",
       [](json& j) {
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}, {"offset", -1.5}});
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}, {"offset", 1.5}});
       },
       "objects: no reachable end: objects[16] (killer_wall at 82.0 m) blocks the whole road "
       "before the first end (90.0 m)"},
      {"a centred killer wall: the player's 1.2 m cannot pass beside it",
       [](json& j) {
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}});
       },
       "objects[16] (killer_wall at 82.0 m): no lane past it"},
      {"walls on both halves too close along the track to weave between",
       [](json& j) {
         // Each half is open at one of the walls, but the player has only 3 m to cross from one
         // side to the other. The passing table has the same layout with 4 m between the walls.
         // The blame falls on objects[17], the wall at which the lanes run out.
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 80}, {"offset", -1.5}});
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 83}, {"offset", 1.5}});
       },
       "objects[17] (killer_wall at 83.0 m): no lane past it"},
      {"a wall just off centre leaves 0.1 m of offsets, too narrow a lane",
       [](json& j) {
         // The two case names that give a width fit one sum on this road: the free range of
         // offsets is the wall's own offset minus 0.1 m. Here 0.2 leaves 0.1, and in the passing
         // table 0.9 leaves 0.8. A centred wall leaves less than nothing.
         j["objects"].push_back({{"kind", "killer_wall"}, {"distance", 82}, {"offset", 0.2}});
       },
       "objects[16] (killer_wall at 82.0 m): no lane past it"},
      {"no finish and no marker: the run never ends",
       [](json& j) {
         j["carryBossEnd"] = false;
         // The end walls go as well, so that the missing end is the fault under test and not walls
         // without a finish. They come after index 5, so the finish is still there to be erased.
         DropEndWalls(j);
         j["objects"].erase(5);      // the finish
       },
       "objects: no finish (kind \"finish\") and no \"EndIt\" marker"},
      {"end walls without a finish",
       [](json& j) {
         // Puts the marker in the finish's place at the same index and distance, so the later
         // objects keep their indices and the first end wall is still objects[6].
         j["objects"][5] = {{"kind", "end_it"}, {"distance", 90}};
       },
       "objects[6] (end_wall at 104.0 m): end walls need a finish"},
      {"carry-the-boss without a finish",
       [](json& j) {
         j["objects"][5] = {{"kind", "end_it"}, {"distance", 90}};
       },
       "carryBossEnd: the boss is carried from the finish, and the level has none"},
      {"an EndIt marker off centre", [](json& j) {
         // A marker spans the road like the finish does: at offset 1 it reaches 4.0 m, so it takes
         // up 3 m to each side and fits a 6 m road only when centred.
         j["objects"].push_back({{"kind", "end_it"}, {"distance", 85}, {"offset", 1}});
       },
       "objects[16] (end_it at 85.0 m): offset 1.0 reaches 4.0 m"},
      {"a track too short to judge",
       [](json& j) {
         j["track"]["points"] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}, {0, 0, 20}};
       },
       "track: 20.0 m long; a level needs at least 30.0 m"},
  };
  for (const RuleCase& c : cases) {
    json j = BaseLevel();
    c.edit(j);
    gc::LevelFile level;
    std::string error;
    // Fatal, because a case that no longer parses tests nothing here. The rule check is meant for
    // levels that the parser has accepted.
    ASSERT_TRUE(gc::ParseLevelFile(j.dump(), level, &error)) << c.what << ": " << error;
    const auto problems = gc::CheckLevel(level, "150");
    EXPECT_TRUE(AnyContains(problems, c.expected))
        << c.what << ": want a line with \"" << c.expected << "\", got:" << Joined(problems);
  }
}

TEST(LevelRules, LevelsThatCanBeFinishedPass) {
  // The passing counterparts of the lane cases above. Together the two tables fix where the limit
  // lies, so a change to the lane rule should show up in one of them whether it becomes too strict
  // or too lenient.
  auto wall = [](double distance, double offset) {
    return json{{"kind", "killer_wall"}, {"distance", distance}, {"offset", offset}};
  };
  const std::vector<std::pair<const char*, std::function<void(json&)>>> cases = {
      {"a killer wall on one half: the other half is the lane",
       [&](json& j) { j["objects"].push_back(wall(82, 1.5)); }},
      {"a wall nearer the centre still leaves 0.8 m of offsets",
       [&](json& j) { j["objects"].push_back(wall(82, -0.9)); }},
      {"walls on alternate halves far enough apart to weave between",
       [&](json& j) {
         // The trap and gates of BaseLevel stay in place and cause no line, so they do not close a
         // lane. Only killer walls count as blocking in these cases.
         j["objects"].push_back(wall(78, -1.5));
         j["objects"].push_back(wall(82, 1.5));
       }},
      {"two walls on the same half, close together",
       [&](json& j) {
         // The walls are 1 m apart, closer than the failing pair on opposite halves. That does no
         // harm because the same lane stays open past both and the player need not change sides.
         j["objects"].push_back(wall(81, 1.5));
         j["objects"].push_back(wall(82, 1.5));
       }},
      {"a level that ends at an \"EndIt\" marker, with no finish",
       [&](json& j) {
         j["carryBossEnd"] = false;
         DropEndWalls(j);
         j["objects"][5] = {{"kind", "end_it"}, {"distance", 90}};
       }},
      {"a blocking wall beyond the marker is never met",
       [&](json& j) {
         j["carryBossEnd"] = false;
         DropEndWalls(j);
         j["objects"][5] = {{"kind", "end_it"}, {"distance", 80}};
         // At offset 0 this wall would block the road, as the centred case above shows. It passes
         // only because it stands at 90 m, after the run has ended at 80.
         j["objects"].push_back(wall(90, 0));
       }},
      {"an EndIt marker before the finish ends the run there",
       [&](json& j) {
         // The finish at 90 and its ten walls remain, so the level still meets the carry-the-boss
         // rules. The blocking wall at 85 lies between the two ends, and the nearer one decides
         // whether it matters.
         j["objects"].push_back({{"kind", "end_it"}, {"distance", 80}});
         j["objects"].push_back(wall(85, 0));
       }},
  };
  for (const auto& [what, edit] : cases) {
    json j = BaseLevel();
    edit(j);
    const auto problems = gc::CheckLevel(ParseOrDie(j.dump()), "150");
    EXPECT_TRUE(problems.empty()) << what << ":" << Joined(problems);
  }
}

TEST(LevelRules, SeveralFaultsGiveSeveralLines) {
  json j = BaseLevel();
  // One edit, two lines: the food is beyond the end of the track and also beyond the finish. With
  // the trap and the missing tenth wall that makes exactly four, so the check neither stops at the
  // first fault nor repeats one.
  j["objects"][0]["distance"] = 400;  // off the track (and after the finish)
  j["objects"][4]["offset"] = -2.9;   // trap past the edge
  // Removes the wall numbered 10. The one named "Wall 9" stays, so no line about the key wall is
  // added to the four.
  j["objects"].erase(15);             // nine walls
  const auto problems = gc::CheckLevel(ParseOrDie(j.dump()), "150");
  EXPECT_TRUE(AnyContains(problems, "objects[0] (food at 400.0 m): off the track"));
  EXPECT_TRUE(AnyContains(problems, "objects[0] (food at 400.0 m): lies after the finish"));
  EXPECT_TRUE(AnyContains(problems, "objects[4] (trap at 75.0 m): offset -2.9"));
  EXPECT_TRUE(AnyContains(problems, "needs 10 end walls, not 9"));
  EXPECT_EQ(problems.size(), 4u) << Joined(problems);
}

// ---------------------------------------------------------------------------------------------
// The loader and the level templates.

class LevelTemplateTest : public ::testing::Test {
 protected:
  // The asset root is global to the process. Without this reset, a later test that reads the
  // shipped levels through the loader would look in an earlier test's temporary folder.
  void TearDown() override { eng::Resources::SetRoot(savedRoot_); }

  // Makes `dir`/levels the asset folder for this test.
  void UseAssets(const TempDir& dir) {
    // The loader looks in "levels" below the root, so the folder must exist even for the test that
    // leaves it empty.
    std::filesystem::create_directories(dir.file("levels"));
    eng::Resources::SetRoot(dir.path());
  }

  // Accepts a path of several names separated by slashes, and returns null instead of failing when
  // a part is not found, so that callers can assert on the result.
  static eng::GameObject* Child(eng::GameObject* go, const std::string& path) {
    eng::Transform* t = go->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }

  // Read when the fixture is built, before a test body can change the root. Being a member
  // declared ahead of the engine, it is also set before the engine is constructed.
  std::string savedRoot_ = eng::Resources::root();
  eng::Engine engine;
};

TEST_F(LevelTemplateTest, RegistersGoodFilesAndLogsAndSkipsBadOnes) {
  TempDir dir("gs-levels");
  UseAssets(dir);
  WriteFile(dir.file("levels/150.json"), BaseLevel().dump(1));
  json mismatch = BaseLevel();
  // The file 151.json claims to be 152. This is the one bad file whose content is otherwise good,
  // so it shows that a mismatched id alone is enough to be refused.
  mismatch["id"] = "152";
  WriteFile(dir.file("levels/151.json"), mismatch.dump());
  WriteFile(dir.file("levels/153.json"), "{ \"id\": \"153\", ");
  json offTrack = BaseLevel();
  offTrack["id"] = "154";
  offTrack["objects"][0]["distance"] = 999;
  WriteFile(dir.file("levels/154.json"), offTrack.dump());

  const int errors = eng::Log::Count(eng::LogLevel::Error);
  // The result counts the templates registered, not the files found: one of four here.
  EXPECT_EQ(gc::RegisterLevelTemplates(), 1);
  // The level in 154.json breaks two rules at once, off the track and after the finish, yet it
  // adds a single log line. The count is per file and not per problem.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors + 3) << "one line per bad file";
  EXPECT_TRUE(eng::Templates::Find("150"));
  EXPECT_FALSE(eng::Templates::Find("152"));
  EXPECT_FALSE(eng::Templates::Find("153"));
  EXPECT_FALSE(eng::Templates::Find("154"));

  gc::LevelFile level;
  std::string error;
  // Loading a single file applies the rule check as well as the parser, and its errors begin with
  // the file's path below the asset root.
  EXPECT_FALSE(gc::LoadLevelFile("154", level, &error));
  EXPECT_NE(error.find("levels/154.json: objects[0] (food at 999.0 m): off the track"),
            std::string::npos)
      << error;
  EXPECT_FALSE(gc::LoadLevelFile("999", level, &error));
  EXPECT_NE(error.find("levels/999.json: missing"), std::string::npos) << error;
}

// What the game registers at start: every file gets a template, and a file is parsed and
// checked only when its level is first built. A bad one says so once, then the next good file
// is played in its place.
TEST_F(LevelTemplateTest, OnDemandTemplatesCheckAFileWhenItIsFirstBuilt) {
  TempDir dir("gs-levels");
  UseAssets(dir);
  WriteFile(dir.file("levels/160.json"), "{ \"id\": \"160\", ");
  json offTrack = BaseLevel();
  offTrack["id"] = "161";
  offTrack["objects"][0]["distance"] = 999;
  WriteFile(dir.file("levels/161.json"), offTrack.dump());
  json good = BaseLevel();
  good["id"] = "162";
  WriteFile(dir.file("levels/162.json"), good.dump());

  const int errors = eng::Log::Count(eng::LogLevel::Error);
  // Counts all three files, in contrast to RegisterLevelTemplates above, which leaves bad ones
  // out. An id in this registry is therefore no proof that its level is good.
  ASSERT_EQ(gc::RegisterLevelTemplatesOnDemand(), 3);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors) << "nothing is checked yet";

  // The good level is built first, while the bad ones are still unread. Had it come last, the
  // error count could not show that building one level leaves the other files alone.
  eng::GameObject* good162 = eng::Instantiate(eng::Templates::Find("162"));
  ASSERT_NE(good162, nullptr);
  EXPECT_NE(Child(good162, "pathWAY"), nullptr);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors) << "the other files are not read";

  struct Case {
    const char* id;
    int newErrors;  // the first build of a bad file says why, once
  };
  // Building 160 fails on its syntax, goes on to 161, which fails on its rules, and ends at 162:
  // two errors. Building 161 next logs no error because its fault has already been reported, and
  // 160 stays silent the second time for the same reason. Each of the three builds still warns
  // about the substitution, since the player gets a different level every time.
  for (const Case& c : {Case{"160", 2}, Case{"161", 0}, Case{"160", 0}}) {
    SCOPED_TRACE(c.id);
    const int before = eng::Log::Count(eng::LogLevel::Error);
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    eng::GameObject* root = eng::Instantiate(eng::Templates::Find(c.id));
    ASSERT_NE(root, nullptr) << "the next good file stands in";
    EXPECT_NE(Child(root, "pathWAY"), nullptr);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), before + c.newErrors);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1) << "which level is played";
  }
}

TEST_F(LevelTemplateTest, AnEmptyLevelFolderRegistersNothing) {
  TempDir dir("gs-levels");
  UseAssets(dir);
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  EXPECT_EQ(gc::RegisterLevelTemplates(), 0);
  // An empty folder is reported as an error, since a game without levels cannot be played;
  // returning 0 alone would be easy to overlook.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors + 1);
}

TEST_F(LevelTemplateTest, TemplateBuildsTheTreeTheRunnerNeeds) {
  TempDir dir("gs-levels");
  UseAssets(dir);
  WriteFile(dir.file("levels/150.json"), BaseLevel().dump());
  ASSERT_EQ(gc::RegisterLevelTemplates(), 1);

  // Spawned away from the origin: the track and the objects must move with the root.
  const eng::Vector3 at{100, 0, 50};
  eng::GameObject* root = eng::Instantiate(eng::Templates::Find("150"), at);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "150(Clone)");

  auto* details = root->GetComponent<Gorgostomp::LevelDetails>();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->sky, 1);
  EXPECT_EQ(details->fogColor, 2);
  EXPECT_TRUE(details->Fog);
  EXPECT_EQ(details->cam, 0);

  eng::GameObject* pathWay = Child(root, "pathWAY");
  ASSERT_NE(pathWay, nullptr);
  auto* creator = pathWay->GetComponent<eng::PathCreator>();
  ASSERT_NE(creator, nullptr);
  auto* road = pathWay->GetComponent<gc::RoadMeshCreator>();
  ASSERT_NE(road, nullptr);
  // The road mesh must be built once while the template is being instantiated: 0 would mean no
  // road, and 2 would mean wasted work on each level start.
  EXPECT_EQ(road->buildCount(), 1);
  EXPECT_FLOAT_EQ(road->roadWidth, 6.0f);
  const eng::VertexPath& path = creator->path();
  // The first anchor of the track is the origin, so in the world the path must begin exactly where
  // the root was placed.
  EXPECT_LT((path.GetPointAtDistance(0) - at).magnitude(), 1e-3f);

  // Parsed again from the same text to serve as the expected values. Comparing with the parsed
  // file also covers what the parser fills in, such as the wall names.
  const gc::LevelFile file = ParseOrDie(BaseLevel().dump());
  auto* info = root->GetComponent<gc::LevelInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->id, "150");
  EXPECT_TRUE(info->carryBossEnd);
  EXPECT_FLOAT_EQ(info->maxSpeed, 8.0f);
  EXPECT_NEAR(info->length, gc::TrackVertexPath(file.track).length(), 1e-3f);
  EXPECT_FLOAT_EQ(info->finishDistance, 90.0f);
  EXPECT_EQ(info->endWalls, 10);
  ASSERT_TRUE(info->bossPoint);
  // The boss stands 10 m beyond the finish, at 90 + 10 = 100. The track is straight along +Z
  // there, so facing back down it means a forward z close to -1.
  EXPECT_LT((info->bossPoint->position() - path.GetPointAtDistance(100)).magnitude(), 1e-3f);
  EXPECT_LT(info->bossPoint->forward().z, -0.99f) << "the boss faces back down the track";

  // Every placed object: its spot on the track, its tag, its trigger.
  eng::GameObject* objects = Child(root, "Objects");
  ASSERT_NE(objects, nullptr);
  // Fatal, because the loop pairs child i with object i of the file. The children must be in file
  // order and none may be missing or added.
  ASSERT_EQ(objects->transform()->childCount(), static_cast<int>(file.objects.size()));
  for (int i = 0; i < objects->transform()->childCount(); ++i) {
    eng::GameObject* go = objects->transform()->GetChild(i)->gameObject();
    const gc::LevelObject& o = file.objects[static_cast<size_t>(i)];
    SCOPED_TRACE(std::string(gc::KindName(o.kind)) + " at " + std::to_string(o.distance));
    EXPECT_EQ(go->name, o.name);
    EXPECT_EQ(go->tag, DocumentedTag(o.kind));
    auto* trigger = go->GetComponent<eng::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    // The spot: the track point plus the track's right times the offset. Factories may lift a
    // root above the ground, so compare on the road's plane.
    const eng::Quaternion r = path.GetRotationAtDistance(o.distance);
    // On the straight part the track's right is +X. The trap at 75 m with offset -2 should
    // therefore be at x = 100 for the root + 10 for the track - 2 = 108.
    const eng::Vector3 spot =
        path.GetPointAtDistance(o.distance) + (r * eng::Vector3::right()) * o.offset;
    const eng::Vector3 p = go->transform()->position();
    EXPECT_NEAR(p.x, spot.x, 1e-3f);
    EXPECT_NEAR(p.z, spot.z, 1e-3f);
  }
  // The food sits in the S-bend, where "right" is not +X: its offset must follow the track.
  const eng::Quaternion bend = path.GetRotationAtDistance(20);
  // Guards the test itself. If BaseLevel were straightened, an offset wrongly applied along the
  // world's X axis would pass the loop above, and this line would fail to say so.
  EXPECT_GT(std::fabs((bend * eng::Vector3::right()).z), 0.05f) << "the test needs a bend here";

  // The gun gate shows only the picture of its gun (Jetpack is entry 2).
  eng::GameObject* sprites =
      Child(objects->transform()->GetChild(3)->gameObject(), "DisablePart/GunSprites");
  ASSERT_NE(sprites, nullptr);
  ASSERT_EQ(sprites->transform()->childCount(), 4);
  // Checks all four pictures, not only the right one, since a gate that showed two guns at once
  // would mislead the player.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sprites->transform()->GetChild(i)->gameObject()->activeSelf(), i == 2) << i;
  }
  // The key wall: child 0 its key form (shown), child 1 its plain form (hidden).
  eng::GameObject* wall9 = objects->transform()->GetChild(14)->gameObject();
  EXPECT_EQ(wall9->name, "Wall 9");
  EXPECT_EQ(wall9->transform()->GetChild(0)->gameObject()->name, "KeyForm");
  EXPECT_TRUE(wall9->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(wall9->transform()->GetChild(1)->gameObject()->name, "PlainForm");
  EXPECT_FALSE(wall9->transform()->GetChild(1)->gameObject()->activeSelf());
  // An ordinary wall, here "Wall 1", begins with its "Face" and has no key and plain forms. Code
  // that switches forms through children 0 and 1 must therefore pick the key wall first.
  EXPECT_EQ(objects->transform()->GetChild(6)->GetChild(0)->gameObject()->name, "Face");

  // A second copy is a tree of its own.
  eng::GameObject* second = eng::Instantiate(eng::Templates::Find("150"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(Child(second, "pathWAY"), pathWay);
}

TEST_F(LevelTemplateTest, EveryShippedLevelBuildsWithItsSettings) {
  // No temporary folder is set here, so the loader uses the root that was in place when the
  // fixture was built and must find all twenty shipped levels there.
  ASSERT_EQ(gc::RegisterLevelTemplates(), 20);
  const auto files = ShippedLevels();
  for (const auto& [id, file] : files) {
    eng::GameObject* root = eng::Instantiate(eng::Templates::Find(id));
    ASSERT_NE(root, nullptr) << id;
    auto* info = root->GetComponent<gc::LevelInfo>();
    ASSERT_NE(info, nullptr) << id;
    EXPECT_EQ(info->id, id);
    EXPECT_EQ(info->carryBossEnd, file.carryBossEnd) << id;
    EXPECT_FLOAT_EQ(info->maxSpeed, file.maxSpeed) << id;
    EXPECT_EQ(info->endWalls, CountKind(file, ObjectKind::EndWall)) << id;
    EXPECT_NE(Child(root, "pathWAY"), nullptr) << id;
    EXPECT_EQ(Child(root, "Objects")->transform()->childCount(),
              static_cast<int>(file.objects.size()))
        << id;
    eng::Object::Destroy(root);
    // Runs a frame after each level is destroyed, so the engine gets a turn between builds and
    // does not go through twenty levels within one frame.
    engine.Frame(1.0 / 60.0);
  }
}

TEST_F(LevelTemplateTest, RoadWithoutAPathWarnsOnceAndBuildsNothing) {
  eng::GameObject* go = eng::GameObject::Create("NoPath");
  auto* road = go->AddComponent<gc::RoadMeshCreator>();
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  // The road has no path component beside it. The update is called twice on purpose: the warning
  // must come the first time only, or a road that updates often would flood the log.
  road->TriggerUpdate();
  road->TriggerUpdate();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  EXPECT_EQ(road->buildCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The linter binary (built once tools/levellint joins the build).

TEST(LevelLint, ExitsWithOneAndOneLinePerProblem) {
  // The folder with the built programs comes from the environment. The test is skipped, not
  // failed, when the variable is unset or the linter is not there, so the other tests can be run
  // by hand.
  const char* bin = std::getenv("GS_TEST_BINARY_DIR");
  if (!bin || !*bin) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  std::string exe;
  for (const char* rel : {"/tools/levellint/levellint", "/levellint"}) {
    // Tries two possible places below that folder. If both exist, the later entry in the list
    // wins.
    if (std::filesystem::exists(std::string(bin) + rel)) exe = std::string(bin) + rel;
  }
  if (exe.empty()) GTEST_SKIP() << "levellint is not built in " << bin;

  TempDir dir("gs-lint");
  WriteFile(dir.file("150.json"), BaseLevel().dump());
  json broken = BaseLevel();
  broken["id"] = "999";
  // A second, unrelated fault in the same file, to show that the linter prints a line for each
  // problem and does not stop at the id.
  broken["objects"][0]["offset"] = 5;
  WriteFile(dir.file("151.json"), broken.dump());

  auto run = [&](const std::string& args, std::string& output) {
    // Sends the error stream into the same pipe, so the checks hold whichever stream the linter
    // writes to. The call blocks until the program has closed its output.
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    // A line longer than the buffer arrives in several pieces, which are joined again in the
    // output string.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    // A program that was ended by a signal gives -1, so a crash cannot be taken for the exit code
    // 1 that means problems were found.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  // Takes the whole folder, in which one good file and one bad one give exit code 1. The calls
  // below pass a single file and the shipped folder, which must both give 0.
  EXPECT_EQ(run(dir.path(), out), 1) << out;
  EXPECT_NE(out.find("151.json: id \"999\" does not match the file name \"151.json\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("151.json: objects[0] (food at 20.0 m): offset 5.0"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("150.json"), std::string::npos) << "the good file has no lines:\n" << out;

  std::string good;
  EXPECT_EQ(run(dir.file("150.json"), good), 0) << good;
  std::string shipped;
  EXPECT_EQ(run(kLevelsDir, shipped), 0) << shipped;
}

}  // namespace
