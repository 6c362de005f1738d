// Transform level files: broken files are refused with the right message (parser and rule
// check, by table), the shipped levels pass and teach one form at a time, the loader registers
// good files only, levellint reads the transform folder, a built level has the road, markers,
// gates, boss and walls the run needs, the real player body lives through the side the rules
// call right (and dies on the other), and a built level draws in few calls.
#include "game/content/transform_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "game/content/levels.h"
#include "game/runner/transform/dt_boss.h"
#include "game/runner/transform/dt_game_manager.h"
#include "game/runner/transform/dt_gates.h"
#include "game/runner/transform/dt_world.h"
#include "tests/game/runner/transform/dt_scene.h"
#include "tests/support/offscreen_gl.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

namespace gc = gs::content;
using Gorgostomp::DTEType;
using Gorgostomp::DTERoadType;
using nlohmann::json;

// Built from the source folder given at compile time, so reads of the shipped files do not go
// through the resource root, which some tests below point at a temporary folder.
const std::string kLevelsDir = std::string(GS_SOURCE_DIR) + "/assets/levels/transform";

// A path that cannot be opened gives an empty string rather than an error. The parser refuses
// empty text, so a missing level file shows up as a parse failure in the calling test.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream is flushed and closed when the function returns, so
// a loader or a child process started afterwards reads the complete text. The parent folder has to
// exist already, since opening a stream does not create one.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A small level that passes: a swim, a rock wall, a climb, then the finish.
//   road: land [0,20) water [20,32) land [32,52) mountain [52,67) +3 m, land [67,97)
json BaseLevel() {
  // Tests edit these entries by index, so their order matters: gate pairs are objects 1, 3 and 5,
  // the rock wall is 4, the trap 6 and the finish 7, and an appended object becomes 8. The winning
  // forms are Aqua for the water (18 to 36 m), Rock for the wall (36 to 46 m) and climber for the
  // cliff at 52 m. Seventeen walls is the lowest count the rules accept, and the egg may lie 5 m
  // out although the road's edge is at 3 m.
  return json::parse(R"({
    "id": "150",
    "details": {"sky": 1, "fogColor": 2, "cam": 0},
    "walls": 17,
    "roads": [
      {"type": "land", "length": 20},
      {"type": "water", "length": 12},
      {"type": "land", "length": 20},
      {"type": "mountain", "length": 15, "height": 3},
      {"type": "land", "length": 30}
    ],
    "objects": [
      {"kind": "gem", "distance": 10, "offset": 1.5},
      {"kind": "gates", "distance": 18, "left": "Aqua", "right": "Default"},
      {"kind": "egg", "distance": 30, "offset": 5},
      {"kind": "gates", "distance": 36, "left": "Default", "right": "Rock"},
      {"kind": "rock_wall", "distance": 41},
      {"kind": "gates", "distance": 46, "left": "climber", "right": "Bird"},
      {"kind": "trap", "distance": 70, "offset": -1.5},
      {"kind": "finish", "distance": 80}
    ]
  })");
}

// Turns the edited object back into text first, so a test edit passes through the same text parser
// as a file on disk. A null error pointer is accepted by callers that do not need the message.
bool Parse(const json& j, gc::TransformLevelFile& out, std::string* error) {
  return gc::ParseTransformLevelFile(j.dump(), out, error);
}

// ---------------------------------------------------------------------------------------------
// The parser.

TEST(TransformLevelParser, BaseLevelParsesWithDefaults) {
  // The base level leaves out width, fog and most names, so the values checked here come from the
  // parser's defaults. The length is the sum of the pieces: 20 + 12 + 20 + 15 + 30 = 97 m.
  gc::TransformLevelFile level;
  std::string error;
  ASSERT_TRUE(Parse(BaseLevel(), level, &error)) << error;
  EXPECT_EQ(level.width, 6.0f);
  EXPECT_TRUE(level.fog) << "fog defaults to on unless fogColor is 5";
  ASSERT_EQ(level.roads.size(), 5u);
  EXPECT_EQ(level.roads[3].type, DTERoadType::Mountain);
  EXPECT_EQ(level.roads[3].height, 3.0f);
  ASSERT_EQ(level.objects.size(), 8u);
  EXPECT_EQ(level.objects[1].kind, gc::TransformKind::Gates);
  EXPECT_EQ(level.objects[1].left, DTEType::Aqua);
  EXPECT_EQ(level.objects[1].right, DTEType::Default);
  EXPECT_EQ(level.objects[1].name, "Gates");
  // The name "Gates" was filled in from the kind. This flag is what tells such a name from one
  // written in the file.
  EXPECT_FALSE(level.objects[1].hasName);
  EXPECT_EQ(gc::RoadLength(level), 97.0f);

  // Parses into the same level object as before, which still holds 17 walls from the first file.
  // Getting 18 therefore shows that a missing field is set to its default and that no old value is
  // kept.
  json noWalls = BaseLevel();
  noWalls.erase("walls");
  noWalls["comment"] = "notes are allowed";
  noWalls["objects"][0]["name"] = "FirstGem";
  ASSERT_TRUE(Parse(noWalls, level, &error)) << error;
  EXPECT_EQ(level.walls, 18);
  EXPECT_EQ(level.objects[0].name, "FirstGem");
}

TEST(TransformLevelParser, RoadQueriesFollowThePieces) {
  gc::TransformLevelFile level;
  ASSERT_TRUE(Parse(BaseLevel(), level, nullptr));
  struct Case {
    float distance;
    DTERoadType road;
    float height;
  };
  // Pieces are half-open ranges: 19.9 m is still land and 20 m is already water. A mountain has
  // its full height from its first metre, with no slope, and the land after it keeps that height.
  // A distance past the road's end, such as 500 m, answers with the last piece's type and height.
  for (const Case& c : {Case{0, DTERoadType::Land, 0}, Case{19.9f, DTERoadType::Land, 0},
                        Case{20, DTERoadType::Water, 0}, Case{51.9f, DTERoadType::Land, 0},
                        Case{52, DTERoadType::Mountain, 3}, Case{70, DTERoadType::Land, 3},
                        Case{500, DTERoadType::Land, 3}}) {
    EXPECT_EQ(gc::RoadAt(level, c.distance), c.road) << c.distance;
    EXPECT_EQ(gc::RoadHeightAt(level, c.distance), c.height) << c.distance;
  }
}

// One row of the parser table: an edit that breaks the base level in one place, and a piece of
// text the resulting error has to contain.
struct ParseCase {
  const char* what;
  std::function<void(json&)> edit;
  const char* message;
};

TEST(TransformLevelParser, BrokenFilesAreRefusedWithAPreciseMessage) {
  // Messages name the field by its path in the file, with array indices counted from zero, so an
  // edit to objects[4] must be reported as objects[4]. Changing the order of the base level's
  // entries means changing these rows as well.
  const std::vector<ParseCase> cases = {
      {"not an object", [](json& j) { j = json::array(); }, "the file must hold an object"},
      {"id missing", [](json& j) { j.erase("id"); }, "id: missing"},
      {"id not digits", [](json& j) { j["id"] = "l1"; }, "id: must be digits"},
      {"unknown top field", [](json& j) { j["speed"] = 3; }, "speed: unknown field"},
      {"details missing", [](json& j) { j.erase("details"); }, "details: missing"},
      {"sky out of range", [](json& j) { j["details"]["sky"] = 9; },
       "details.sky: must be 0..6, not 9"},
      {"cam out of range", [](json& j) { j["details"]["cam"] = 3; },
       "details.cam: must be 0..2, not 3"},
      {"fog not a boolean", [](json& j) { j["details"]["fog"] = 1; },
       "details.fog: must be true or false"},
      {"road too narrow", [](json& j) { j["width"] = 3; }, "width: must be 4..20 m, not 3"},
      {"no road pieces", [](json& j) { j["roads"] = json::array(); },
       "roads: needs at least one piece"},
      {"unknown road", [](json& j) { j["roads"][1]["type"] = "lava"; },
       "roads[1].type: unknown road \"lava\""},
      {"piece of no length", [](json& j) { j["roads"][0]["length"] = 0; },
       "roads[0].length: must be above 0"},
      {"mountain without height", [](json& j) { j["roads"][3].erase("height"); },
       "roads[3].height: missing"},
      {"mountain too high", [](json& j) { j["roads"][3]["height"] = 25; },
       "roads[3].height: must be above 0 and at most 20 m"},
      {"land with a height", [](json& j) { j["roads"][0]["height"] = 2; },
       "roads[0].height: only a mountain piece has a height"},
      {"road far too long", [](json& j) { j["roads"][4]["length"] = 5000; },
       "roads[4].length: the road is too long"},
      {"unknown kind", [](json& j) { j["objects"][0]["kind"] = "coin"; },
       "objects[0].kind: unknown kind \"coin\""},
      {"gates without a right side", [](json& j) { j["objects"][1].erase("right"); },
       "objects[1].right: missing"},
      {"unknown form", [](json& j) { j["objects"][1]["left"] = "Fish"; },
       "objects[1].left: unknown form \"Fish\""},
      {"a form on a gem", [](json& j) { j["objects"][0]["left"] = "Aqua"; },
       "objects[0].left: unknown field"},
      {"an offset on a road-wide kind", [](json& j) { j["objects"][4]["offset"] = 1; },
       "objects[4].offset: a rock_wall spans the road: no offset"},
      {"negative distance", [](json& j) { j["objects"][0]["distance"] = -1; },
       "objects[0].distance: must be 0..3000 m"},
      {"empty name", [](json& j) { j["objects"][0]["name"] = ""; },
       "objects[0].name: must not be empty"},
      {"walls not an integer", [](json& j) { j["walls"] = "many"; },
       "walls: must be an integer, not a string"},
      {"too many walls", [](json& j) { j["walls"] = 41; }, "walls: must be 0..40, not 41"},
  };
  // Each row starts from a fresh copy of the base level, which is known to parse, so the refusal
  // can come from nothing but that row's edit.
  for (const ParseCase& c : cases) {
    json j = BaseLevel();
    c.edit(j);
    gc::TransformLevelFile level;
    std::string error;
    EXPECT_FALSE(Parse(j, level, &error)) << c.what;
    // Looks for the wanted text anywhere in the error, so the parser may put more words around it
    // without breaking the table.
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.what << ": got \"" << error << "\", wanted \"" << c.message << "\"";
  }
}

TEST(TransformLevelParser, NoPrefixOfAGoodFileCrashesOrPasses) {
  // The text ends with the brace that closes the top object. Any shorter prefix is thus incomplete
  // JSON, including the empty one at n = 0, and must be refused with a message. Steps of 7
  // characters make the cuts fall inside keys, numbers and strings without trying every length.
  const std::string text = BaseLevel().dump(1);
  for (size_t n = 0; n < text.size(); n += 7) {
    gc::TransformLevelFile level;
    std::string error;
    EXPECT_FALSE(gc::ParseTransformLevelFile(text.substr(0, n), level, &error)) << n;
    EXPECT_FALSE(error.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// The rules.

std::vector<std::string> Check(const json& j) {
  // The rules work on a parsed level, so an edit used with this helper must still be valid for the
  // parser. The name "150" stands for the file name, which means the id rule stays quiet unless an
  // edit changes the id.
  gc::TransformLevelFile level;
  std::string error;
  EXPECT_TRUE(Parse(j, level, &error)) << error;
  return gc::CheckTransformLevel(level, "150");
}

// Puts each problem on its own indented line below the assertion's message. An empty list gives an
// empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// The baseline for the table below: as the unedited level reports nothing, a problem found after
// an edit was caused by that edit.
TEST(TransformLevelRules, BaseLevelHasNoProblems) {
  EXPECT_TRUE(Check(BaseLevel()).empty()) << Joined(Check(BaseLevel()));
}

// Same shape as the parser's rows, but here the edited level still parses and the message is
// expected from the rule check.
struct RuleCase {
  const char* what;
  std::function<void(json&)> edit;
  const char* message;
};

TEST(TransformLevelRules, EachBrokenRuleIsReported) {
  const std::vector<RuleCase> cases = {
      {"id differs from the file name", [](json& j) { j["id"] = "151"; },
       "id \"151\" differs from the file name \"150\""},
      {"a pair where both sides survive", [](json& j) { j["objects"].erase(4); },
       "objects[3] (gates at 36.0 m): both Default and Rock survive the road to 46.0 m"},
      {"a pair where neither side survives",
       [](json& j) { j["objects"][3]["right"] = "Bird"; },
       "objects[3] (gates at 36.0 m): neither side survives the road to 46.0 m (Default dies at "
       "a rock wall at 41.0 m, Bird at a rock wall at 41.0 m)"},
      {"a swimmer gate on land, before the water it was meant for",
       [](json& j) { j["objects"][1]["distance"] = 14; },
       "neither side survives the road to 36.0 m (Aqua dies at a swimmer gate on land at 14.0 m, "
       "Default at water at 20.0 m)"},
      {"both sides the same form", [](json& j) { j["objects"][5]["right"] = "climber"; },
       "objects[5] (gates at 46.0 m): both sides give climber"},
      {"a cliff before any pair",
       [](json& j) {
         // The new 5 m cliff piece goes in front and the first land piece, now at index 1, shrinks
         // from 20 to 15 m. The two add up to the old 20 m, so later pieces and objects keep their
         // distances and the cliff before the first pair at 18 m is what changes.
         j["roads"].insert(j["roads"].begin(),
                           json::object({{"type", "mountain"}, {"length", 5}, {"height", 1}}));
         j["roads"][1]["length"] = 15;
       },
       "a cliff at 0.0 m comes before the first gate pair"},
      {"spikes before any pair",
       [](json& j) {
         // Appended after the finish in the list although it stands at 5 m: the rules go by
         // distance and not by the order of the entries.
         j["objects"].push_back({{"kind", "spikes"}, {"distance", 5}});
       },
       "spikes at 5.0 m comes before the first gate pair"},
      {"a hazard right after its pair", [](json& j) { j["objects"][4]["distance"] = 38; },
       "objects[3] (gates at 36.0 m): a rock wall at 38.0 m is closer than 3.0 m"},
      {"a ramp right after a pair",
       [](json& j) {
         // 47.5 - 46 = 1.5 m behind the pair, under the 3 m that must stay free. A ramp is
         // reported under its own index, while a hazard too close is reported under the pair's.
         j["objects"].push_back({{"kind", "ramp"}, {"distance", 47.5}});
       },
       "objects[8] (ramp at 47.5 m): closer than 3.0 m after the gate pair at 46.0 m"},
      {"a cliff right after its pair", [](json& j) { j["objects"][5]["distance"] = 50; },
       "a cliff at 52.0 m is closer than 3.0 m"},
      {"a trap row with no lane",
       [](json& j) {
         // With the trap already at -1.5 m this makes three traps within 2 m of road, which count
         // as one row. A trap reaches 0.6 m to either side, so the gaps are 0.3 m between traps
         // and 0.9 m from the outer ones to the road's edge at 3 m. None of these is wide enough
         // to count as a lane.
         j["objects"].push_back({{"kind", "trap"}, {"distance", 71}, {"offset", 0}});
         j["objects"].push_back({{"kind", "trap"}, {"distance", 72}, {"offset", 1.5}});
       },
       "objects[6] (trap at 70.0 m): no lane past the traps here"},
      {"too few walls", [](json& j) { j["walls"] = 16; },
       "walls: 16 boss walls, at least 17"},
      {"no finish", [](json& j) { j["objects"].erase(7); }, "no finish"},
      {"two finishes",
       [](json& j) {
         // The second finish stands at 84 m, still 13 m before the road's end, so it keeps the
         // distance rule and the count is what is wrong.
         j["objects"].push_back({{"kind", "finish"}, {"distance", 84}});
       },
       "2 finishes (exactly one)"},
      {"finish too near the road's end", [](json& j) { j["objects"][7]["distance"] = 90; },
       "objects[7] (finish at 90.0 m): less than 10.0 m before the road's end (97.0 m)"},
      {"a hazard after the finish",
       [](json& j) {
         j["objects"].push_back({{"kind", "spikes"}, {"distance", 85}});
       },
       "objects[7] (finish at 80.0 m): spikes at 85.0 m lies on or after the finish"},
      {"water in the finish zone",
       [](json& j) {
         // The last land piece now ends at 67 + 20 = 87 m and 10 m of water follow. The road stays
         // 97 m long, so the finish at 80 m keeps its distance to the end and the water behind it
         // is the problem.
         j["roads"][4]["length"] = 20;
         j["roads"].push_back({{"type", "water"}, {"length", 10}});
       },
       "water at 87.0 m lies on or after the finish"},
      {"a trap off the road", [](json& j) { j["objects"][6]["offset"] = -2.8; },
       "objects[6] (trap at 70.0 m): offset -2.8 m reaches 3.4 m from the centre, past the "
       "road's edge (3.0 m)"},
      {"two objects on one spot",
       [](json& j) {
         // The two gems are 0.2 m apart along the road and 0.1 m across it. The overlap is
         // reported once under the earlier entry, which names the later one.
         j["objects"].push_back({{"kind", "gem"}, {"distance", 10.2}, {"offset", 1.4}});
       },
       "objects[0] (gem at 10.0 m): overlaps objects[8] (gem at 10.2 m)"},
      {"an object past the road's end",
       [](json& j) {
         j["objects"].push_back({{"kind", "gem"}, {"distance", 120}});
       },
       "objects[8] (gem at 120.0 m): beyond the road's end (97.0 m)"},
  };
  // An edit may break more than one rule, so the wanted message has to be among the problems but
  // need not be the only one.
  for (const RuleCase& c : cases) {
    json j = BaseLevel();
    c.edit(j);
    const std::vector<std::string> problems = Check(j);
    bool found = false;
    for (const std::string& p : problems) found = found || p.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": wanted \"" << c.message << "\", got" << Joined(problems);
  }
}

TEST(TransformLevelRules, HazardsBetweenListsWhatEachSideMeets) {
  // The window covers the whole road, so the result lists hazards from pieces (water, cliff), from
  // objects (rock wall, trap) and from a gate itself. The Aqua gate at 18 m adds no entry because
  // water begins 2 m behind it, whereas the one put at 36 m has land behind it.
  gc::TransformLevelFile level;
  json j = BaseLevel();
  j["objects"][3]["left"] = "Aqua";  // a swimmer gate on land at 36
  ASSERT_TRUE(Parse(j, level, nullptr));
  const std::vector<gc::Hazard> all = gc::HazardsBetween(level, 0.0f, 97.0f);
  std::vector<std::string> seen;
  for (const gc::Hazard& h : all) {
    // Packs a hazard into text such as "kind@36L": the kind's number, the distance cut to whole
    // metres, and L or R when it threatens one side of the pair. Comparing lists of such strings
    // checks content and order at once and prints readably on failure.
    seen.push_back(std::to_string(static_cast<int>(h.hazard)) + "@" +
                   std::to_string(static_cast<int>(h.distance)) + (h.leftOnly ? "L" : "") +
                   (h.rightOnly ? "R" : ""));
  }
  using Gorgostomp::DTHazard;
  // Builds the expected text from the enum in the same way, so the test does not depend on the
  // numbers behind the names. Leaving out the side means the hazard meets both forms.
  auto tag = [](DTHazard h, int d, const char* side = "") {
    return std::to_string(static_cast<int>(h)) + "@" + std::to_string(d) + side;
  };
  // In distance order; the trap keeps its lane.
  EXPECT_EQ(seen, (std::vector<std::string>{tag(DTHazard::Water, 20), tag(DTHazard::LandGate, 36, "L"),
                                            tag(DTHazard::RockWall, 41), tag(DTHazard::Climb, 52),
                                            tag(DTHazard::Trap, 70)}));
  EXPECT_EQ(all.back().offset, -1.5f);
  // A window that starts inside the water meets it where the window starts.
  const std::vector<gc::Hazard> late = gc::HazardsBetween(level, 25.0f, 30.0f);
  // The water runs from 20 to 32 m and the window from 25 to 30 m. The part inside the window is
  // reported at 25 m, not at 20 m where the piece begins.
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].distance, 25.0f);
}

// ---------------------------------------------------------------------------------------------
// The shipped levels.

std::vector<gc::TransformLevelFile> ShippedLevels() {
  // A level is added even when its file does not parse, after recording the failure, so index i
  // stays level 101 + i for the tests that pick levels by position.
  std::vector<gc::TransformLevelFile> out;
  for (int id = 101; id <= 115; ++id) {
    gc::TransformLevelFile level;
    std::string error;
    const std::string text = ReadFile(kLevelsDir + "/" + std::to_string(id) + ".json");
    EXPECT_TRUE(gc::ParseTransformLevelFile(text, level, &error)) << id << ": " << error;
    out.push_back(level);
  }
  return out;
}

std::set<DTEType> RightForms(const gc::TransformLevelFile& level) {
  // The side that survives is the right one; the checker guarantees there is exactly one.
  std::set<DTEType> out;
  for (const gc::TransformObject& o : level.objects) {
    if (o.kind != gc::TransformKind::Gates) continue;
    // The stretch a pair must answer for ends at the nearest later pair or finish, wherever that
    // stands in the list. In the base level the stretches are 18 to 36, 36 to 46 and 46 to 80 m.
    // The huge start value remains if nothing follows.
    float to = 1e9f;
    for (const gc::TransformObject& p : level.objects) {
      if ((p.kind == gc::TransformKind::Gates || p.kind == gc::TransformKind::Finish) &&
          p.distance > o.distance) {
        to = std::min(to, p.distance);
      }
    }
    const auto hazards = gc::HazardsBetween(level, o.distance, to);
    bool leftLives = true;
    for (const gc::Hazard& h : hazards) {
      // Traps are left out because a player avoids them by changing lane, not by form. Hazards
      // that concern the right side alone do not count against the left one either.
      if (h.hazard != Gorgostomp::DTHazard::Trap && !h.rightOnly &&
          !Gorgostomp::FormSurvives(o.left, h.hazard)) {
        leftLives = false;
      }
    }
    // The right form is taken as soon as the left one dies, without being tested itself, so the
    // answer holds only for levels that pass the rule check.
    out.insert(leftLives ? o.left : o.right);
  }
  return out;
}

TEST(ShippedTransformLevels, FifteenFilesPassTheRulesAndTeachOneFormAtATime) {
  const std::vector<gc::TransformLevelFile> levels = ShippedLevels();
  ASSERT_EQ(levels.size(), 15u);
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string id = std::to_string(101 + i);
    EXPECT_EQ(levels[i].id, id);
    EXPECT_TRUE(gc::CheckTransformLevel(levels[i], id).empty())
        << id << Joined(gc::CheckTransformLevel(levels[i], id));
  }
  // 101 swims and flies, 102 adds the rock form, 103 the climber, 104 the breaker.
  EXPECT_EQ(RightForms(levels[0]), (std::set<DTEType>{DTEType::Aqua, DTEType::Bird}));
  // Exact sets for the first two levels, then single lookups: later levels may reuse earlier forms
  // freely, so what counts is that climber is there in 103 and not in 102, and Obsticle in 104 and
  // not in 103.
  EXPECT_EQ(RightForms(levels[1]), (std::set<DTEType>{DTEType::Aqua, DTEType::Bird, DTEType::Rock}));
  EXPECT_TRUE(RightForms(levels[2]).count(DTEType::climber));
  EXPECT_FALSE(RightForms(levels[1]).count(DTEType::climber));
  EXPECT_TRUE(RightForms(levels[3]).count(DTEType::Obsticle));
  EXPECT_FALSE(RightForms(levels[2]).count(DTEType::Obsticle));
  // Longer later, with more pairs.
  EXPECT_LT(gc::RoadLength(levels.front()), 170.0f);
  EXPECT_GT(gc::RoadLength(levels.back()), 2.0f * gc::RoadLength(levels.front()));
  // Counts the gate pairs by adding each comparison as 0 or 1.
  auto pairs = [](const gc::TransformLevelFile& l) {
    int n = 0;
    for (const auto& o : l.objects) n += o.kind == gc::TransformKind::Gates;
    return n;
  };
  EXPECT_GT(pairs(levels.back()), 3 * pairs(levels.front()));
}

// ---------------------------------------------------------------------------------------------
// The loader and the built level.

class TransformTemplateTest : public ::testing::Test {
 protected:
  // The resource root is global, so it is put back even when a test stops early on a failed
  // assertion. Otherwise later tests would look for their assets in a deleted temporary folder.
  void TearDown() override { eng::Resources::SetRoot(savedRoot_); }

  // Makes the folder first, then moves the resource root there. The caller must keep the TempDir
  // alive for as long as levels are loaded from it.
  void UseAssets(const TempDir& dir) {
    std::filesystem::create_directories(dir.file("levels/transform"));
    eng::Resources::SetRoot(dir.path());
  }

  // Gives null when no child has that path, so callers can assert on the result before they use
  // it.
  static eng::GameObject* Child(eng::GameObject* go, const std::string& path) {
    eng::Transform* t = go->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }

  // The world box of a trigger or solid BoxCollider.
  static void Extent(eng::GameObject* go, float& bottom, float& top, float& z) {
    // Takes the box's centre to world space and scales its height, which is exact as long as the
    // object is not tilted. The assertion needs a function returning void, hence the output
    // references. When it fails it leaves this helper alone, with the outputs unchanged, and the
    // caller goes on.
    auto* box = go->GetComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr) << go->name;
    const eng::Vector3 c = go->transform()->TransformPoint(box->center);
    const float h = box->size.y * go->transform()->lossyScale().y;
    bottom = c.y - h * 0.5f;
    top = c.y + h * 0.5f;
    z = c.z;
  }

  // Read while the fixture is being constructed, before a test body can change the root.
  std::string savedRoot_ = eng::Resources::root();
  eng::Engine engine;
};

TEST_F(TransformTemplateTest, RegistersGoodFilesAndSkipsBadOnesWithOneLineEach) {
  // Three files for three outcomes: 150 is good, 151 parses but breaks a rule, and 152 is cut off
  // in the middle of its JSON.
  TempDir dir("gs-dtlevels");
  UseAssets(dir);
  WriteFile(dir.file("levels/transform/150.json"), BaseLevel().dump());
  json unfair = BaseLevel();
  unfair["id"] = "151";
  unfair["objects"].erase(4);  // both sides of a pair survive
  WriteFile(dir.file("levels/transform/151.json"), unfair.dump());
  WriteFile(dir.file("levels/transform/152.json"), "{\"id\": ");

  // The log's counter keeps running, so the test compares against its value just before the call.
  // Two bad files must add exactly two errors, one each.
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  EXPECT_EQ(gc::RegisterTransformLevelTemplates(), 1);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors + 2);
  EXPECT_TRUE(eng::Templates::Find(Gorgostomp::TransformTemplateName("150")));
  EXPECT_FALSE(eng::Templates::Find(Gorgostomp::TransformTemplateName("151")));

  gc::TransformLevelFile level;
  std::string error;
  // Loading a single file applies the rules as well as the parser, and its error starts with the
  // path below the resource root.
  EXPECT_FALSE(gc::LoadTransformLevelFile("151", level, &error));
  EXPECT_NE(error.find("levels/transform/151.json: objects[3] (gates at 36.0 m): both"),
            std::string::npos)
      << error;
  EXPECT_TRUE(gc::LoadTransformLevelFile("150", level, &error)) << error;
  // The runner's own loader does not take the transform folder for a level.
  EXPECT_EQ(gc::RegisterLevelTemplates(), 0);
}

TEST_F(TransformTemplateTest, BuiltLevelHasTheRoadMarkersGatesBossAndWalls) {
  gc::TransformLevelFile level;
  std::string error;
  ASSERT_TRUE(Parse(BaseLevel(), level, &error)) << error;
  eng::GameObject* root = gc::BuildTransformLevel(level);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "150");
  auto* details = root->GetComponent<Gorgostomp::DTLevelDetails>();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->sky, 1);
  EXPECT_EQ(details->fogColor, 2);
  auto* info = root->GetComponent<gc::TransformLevelInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->finishDistance, 80.0f);
  EXPECT_EQ(info->walls, 17);

  // The road: one solid box per piece (plus the land to the end of the wall zone).
  eng::GameObject* road = Child(root, "Road");
  ASSERT_NE(road, nullptr);
  // Children follow the order of the pieces, five from the file and a sixth added by the builder.
  // Index 1 is therefore the water and index 3 the mountain.
  ASSERT_EQ(road->transform()->childCount(), 6);
  for (int i = 0; i < road->transform()->childCount(); ++i) {
    eng::GameObject* piece = road->transform()->GetChild(i)->gameObject();
    auto* box = piece->GetComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr) << piece->name;
    EXPECT_FALSE(box->isTrigger) << piece->name;
    EXPECT_EQ(piece->tag, i == 1 ? "Water" : "Untagged") << piece->name;
  }
  // The surface is where the road's height says, solid under a raycast that skips triggers.
  eng::Physics::SyncTransforms();
  // The probe at 26 m checks that water is solid and tagged, the one at 60 m the raised mountain
  // top, and the one at 150 m the added piece, which lies past the file's 97 m and must continue
  // at the plateau's 3 m.
  struct Probe {
    float z;
    float surface;
    const char* tag;
  };
  for (const Probe& p : {Probe{10, 0, "Untagged"}, Probe{26, 0, "Water"}, Probe{60, 3, "Untagged"},
                         Probe{150, 3, "Untagged"}}) {
    eng::RaycastHit hit;
    // The ray starts 20 m up, above the plateau, and points straight down. Ignoring triggers
    // matters because the markers and gates are trigger boxes, which could otherwise be hit before
    // the road.
    ASSERT_TRUE(eng::Physics::Raycast({0.5f, 20.0f, p.z}, {0, -1, 0}, hit, 100.0f,
                                      eng::Physics::AllLayers,
                                      eng::QueryTriggerInteraction::Ignore))
        << p.z;
    EXPECT_NEAR(hit.point.y, p.surface, 0.01f) << p.z;
    EXPECT_EQ(hit.collider->gameObject()->tag, p.tag) << p.z;
  }

  // The climb's markers at the cliff (z 52, from 0 up to 3 m).
  eng::GameObject* mountain = road->transform()->GetChild(3)->gameObject();
  struct MarkerCase {
    const char* name;
    float bottom, z;
  };
  // Copy and Blast stand 0.7 m in front of the cliff at 52 m, and Walk stands 1 m past its edge at
  // plateau height. Copy covers the foot of the cliff from 0 to 1.5 m, while Blast begins 1.65 m
  // above the 3 m edge, so a climbing body meets them at different heights.
  for (const MarkerCase& m : {MarkerCase{"Copy", 0.0f, 51.3f}, MarkerCase{"Blast", 4.65f, 51.3f},
                              MarkerCase{"Walk", 3.0f, 53.0f}}) {
    eng::GameObject* marker = Child(mountain, m.name);
    ASSERT_NE(marker, nullptr) << m.name;
    EXPECT_EQ(marker->tag, m.name);
    EXPECT_TRUE(marker->GetComponent<eng::BoxCollider>()->isTrigger);
    float bottom = 0, top = 0, z = 0;
    Extent(marker, bottom, top, z);
    EXPECT_NEAR(bottom, m.bottom, 0.01f) << m.name;
    EXPECT_NEAR(z, m.z, 0.01f) << m.name;
    if (std::string(m.name) == "Copy") {
      EXPECT_NEAR(top, 1.5f, 0.01f);
    }
  }

  // Gates: each side's road is the road just behind the pair.
  eng::GameObject* objects = Child(root, "Objects");
  ASSERT_NE(objects, nullptr);
  // One child per object in file order, so the child indices used below are the indices of the
  // base level's list.
  ASSERT_EQ(objects->transform()->childCount(), 8);
  struct GateCase {
    int child;
    DTEType left, right;
    DTERoadType road;
    float height;
  };
  // The pair at 18 m stands on land that lasts until 20 m, yet its road type has to be Water,
  // since the gate cares about what comes behind it. The pair at 46 m is 6 m before the cliff,
  // which is too far, so it gets Land.
  for (const GateCase& g : {GateCase{1, DTEType::Aqua, DTEType::Default, DTERoadType::Water, 0},
                            GateCase{3, DTEType::Default, DTEType::Rock, DTERoadType::Land, 0},
                            GateCase{5, DTEType::climber, DTEType::Bird, DTERoadType::Land, 0}}) {
    eng::GameObject* pair = objects->transform()->GetChild(g.child)->gameObject();
    auto* main = pair->GetComponent<Gorgostomp::DTMainGate>();
    ASSERT_NE(main, nullptr) << g.child;
    ASSERT_TRUE(main->Gate1 && main->Gate2);
    EXPECT_EQ(main->Gate1->GateType, static_cast<int>(g.left));
    EXPECT_EQ(main->Gate2->GateType, static_cast<int>(g.right));
    EXPECT_EQ(main->Gate1->RoadType, static_cast<int>(g.road));
    // Gate1 is the left side at negative x and Gate2 the right side. The play test below relies on
    // this when it moves a level sideways.
    EXPECT_LT(main->Gate1->transform()->position().x, 0.0f);
    EXPECT_GT(main->Gate2->transform()->position().x, 0.0f);
    ASSERT_EQ(main->Gate1->EvolveModelSprites.size(), 6u);
    for (const auto& icon : main->Gate1->EvolveModelSprites) {
      EXPECT_EQ(icon->transform()->childCount(), 3) << icon->name;
    }
    ASSERT_TRUE(main->Gate1->_collider);
    EXPECT_EQ(main->Gate1->_collider->tag, "Gate");
    EXPECT_TRUE(main->Gate1->_gateProperties);
  }
  EXPECT_EQ(objects->transform()->GetChild(4)->gameObject()->tag, "WallSolo");
  EXPECT_EQ(objects->transform()->GetChild(6)->gameObject()->tag, "Trap");
  // The trap's distance of 70 m lies behind the mountain, which ends at 67 m, so it has to be
  // lifted by the 3 m climbed there.
  EXPECT_NEAR(objects->transform()->GetChild(6)->position().y, 3.0f, 0.01f)
      << "objects stand on the plateau";
  eng::GameObject* finish = objects->transform()->GetChild(7)->gameObject();
  EXPECT_EQ(finish->tag, "Finish");

  // The boss beyond the finish, facing back down the road, and the walls after it.
  eng::GameObject* boss = Child(root, "Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->tag, "Boss");
  auto* dtBoss = boss->GetComponent<Gorgostomp::DTBoss>();
  ASSERT_NE(dtBoss, nullptr);
  EXPECT_TRUE(dtBoss->HitFX);
  EXPECT_TRUE(dtBoss->BossCam);
  EXPECT_TRUE(boss->GetComponent<eng::BoxCollider>()->isTrigger);
  EXPECT_TRUE(boss->GetComponent<eng::Rigidbody>()->isKinematic);
  // The boss is placed from the finish at 80 m, not from the road's end at 97 m. A forward z close
  // to -1 means it looks towards the oncoming player.
  EXPECT_NEAR(boss->transform()->position().z, 80.0f + gc::kBossAfterFinish, 0.01f);
  EXPECT_LT(boss->transform()->forward().z, -0.99f);
  eng::GameObject* grip = Child(boss, "Grip");
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->tag, "Bad");

  eng::GameObject* walls = Child(root, "Walls");
  ASSERT_NE(walls, nullptr);
  ASSERT_EQ(walls->transform()->childCount(), 17);
  // Walls stand at even spacing: wall 0 at the boss plus the first gap, wall 16 sixteen spacings
  // further on. They lie beyond the file's road pieces and still stand at the plateau's 3 m.
  for (int i = 0; i < 17; ++i) {
    eng::GameObject* wall = walls->transform()->GetChild(i)->gameObject();
    EXPECT_EQ(wall->tag, "Wall");
    EXPECT_NE(wall->GetComponent<Gorgostomp::DTWall>(), nullptr);
    EXPECT_NEAR(wall->transform()->position().z,
                80.0f + gc::kBossAfterFinish + gc::kFirstWallAfterBoss + gc::kWallSpacing * i,
                0.01f);
    EXPECT_NEAR(wall->transform()->position().y, 3.0f, 0.01f);
  }
  // The level's length has to reach at least 20 m past the last wall; the 0.01 allows for
  // rounding.
  EXPECT_GE(info->length, walls->transform()->GetChild(16)->position().z + 20.0f - 0.01f);
}

TEST_F(TransformTemplateTest, EveryShippedLevelBuilds) {
  for (int id = 101; id <= 115; ++id) {
    gc::TransformLevelFile level;
    std::string error;
    // Parsing is asserted, not just expected, because the builder needs a complete level to work
    // on.
    ASSERT_TRUE(gc::ParseTransformLevelFile(
        ReadFile(kLevelsDir + "/" + std::to_string(id) + ".json"), level, &error))
        << error;
    eng::GameObject* root = gc::BuildTransformLevel(level);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Child(root, "Walls")->transform()->childCount(), level.walls);
    // Removes the tree before the next round, since the fifteen levels share the fixture's one
    // engine.
    eng::Object::Destroy(root);
  }
}

}  // namespace

TEST(TransformLevelLint, ChecksTheTransformFolderBesideTheRunnerLevels) {
  // The tool is a separate program, found through an environment variable. Without the variable or
  // the built program the test is skipped, so running this binary by hand does not fail.
  const char* bin = std::getenv("GS_TEST_BINARY_DIR");
  if (!bin || !*bin) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  const std::string exe = std::string(bin) + "/tools/levellint/levellint";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "levellint is not built in " << bin;

  TempDir dir("gs-dtlint");
  std::filesystem::create_directories(dir.file("transform"));
  WriteFile(dir.file("transform/150.json"), BaseLevel().dump());
  json unfair = BaseLevel();
  unfair["id"] = "151";
  unfair["objects"][3]["right"] = "Bird";  // neither side lives past the rock wall
  WriteFile(dir.file("transform/151.json"), unfair.dump());

  // Runs the tool in a shell, adds its output to the given string and returns its exit code. Error
  // output is merged in, so a message is found whichever stream it was printed to. A tool that
  // cannot be started or ends by a signal gives -1, which matches neither expected code.
  auto run = [&](const std::string& args, std::string& output) {
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  // The folder given is the parent of "transform", so the tool has to find the subfolder by
  // itself. One bad file is enough for exit code 1, and the good file must not be mentioned in the
  // output.
  EXPECT_EQ(run(dir.path(), out), 1) << out;
  EXPECT_NE(out.find("transform/151.json: objects[3] (gates at 36.0 m): neither side survives"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("150.json"), std::string::npos) << out;
  std::string good;
  EXPECT_EQ(run(dir.file("transform/150.json"), good), 0) << good;
}

// What the rules say of one side of the level's first pair, up to the road's end.
bool SideSurvivesForTest(const gc::TransformLevelFile& level, bool left) {
  // Expects the pair to be the level's first object and the only pair, because the window runs on
  // to the road's end instead of stopping at a next pair. Hazards marked for the other side are
  // skipped, and the first deadly one decides.
  const gc::TransformObject& pair = level.objects.front();
  for (const gc::Hazard& h : gc::HazardsBetween(level, pair.distance, gc::RoadLength(level))) {
    if ((h.leftOnly && !left) || (h.rightOnly && left)) continue;
    if (!Gorgostomp::FormSurvives(left ? pair.left : pair.right, h.hazard)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Built pieces played by the real player body (the mini transform scene): running through the
// side a level's rules call right, the body lives past the hazard; through the other, it dies.
// The level is moved sideways so the chosen side stands on the player's line.

class TransformLevelPlay : public ::testing::Test {
 protected:
  void TearDown() override { gs::testing::ResetDTState(); }
};

TEST_F(TransformLevelPlay, TheRightSideOfEachPairLivesAndTheOtherDies) {
  // One pair and one hazard, played once through each side. An empty hazard means plain land,
  // where the swimmer gate itself is the danger.
  struct Case {
    const char* what;
    DTEType left, right;
    const char* hazard;  // an object kind, or "cliff"
  };
  const std::vector<Case> cases = {
      {"rock wall", DTEType::Rock, DTEType::Default, "rock_wall"},
      {"boulders", DTEType::Rock, DTEType::Bird, "rock"},
      {"spikes", DTEType::Bird, DTEType::climber, "spikes"},
      {"a cliff", DTEType::climber, DTEType::Obsticle, "cliff"},
      {"a swimmer gate on land", DTEType::Obsticle, DTEType::Aqua, ""},
      {"water to swim", DTEType::Aqua, DTEType::Default, "water"},
      {"water to fly over", DTEType::Rock, DTEType::Bird, "water"},
  };
  for (const Case& c : cases) {
    for (const bool takeLeft : {true, false}) {
      const DTEType form = takeLeft ? c.left : c.right;
      SCOPED_TRACE(std::string(c.what) + " as " + std::string(Gorgostomp::FormName(form)));
      gc::TransformLevelFile level;
      level.id = "150";
      // The level is filled in directly, without parser or rule check, so it can do without a
      // finish and be just 27 m long. The hazard at 7 m lies 4.5 m behind the pair at 2.5 m.
      level.roads = {{.type = DTERoadType::Land, .length = 7.0f}};
      if (std::string(c.hazard) == "water") {
        // Water needs a shorter run-up: it starts at 4 m, 1.5 m behind the pair, so that an Aqua
        // gate there opens onto water and not onto land. The road still adds up to 27 m.
        level.roads = {{.type = DTERoadType::Land, .length = 4.0f},
                       {.type = DTERoadType::Water, .length = 10.0f},
                       {.type = DTERoadType::Land, .length = 13.0f}};
      } else if (std::string(c.hazard) == "cliff") {
        level.roads.push_back({.type = DTERoadType::Mountain, .length = 20.0f, .height = 2.0f});
      } else {
        level.roads.push_back({.type = DTERoadType::Land, .length = 20.0f});
      }
      gc::TransformObject pair;
      pair.kind = gc::TransformKind::Gates;
      pair.distance = 2.5f;
      pair.left = c.left;
      pair.right = c.right;
      level.objects.push_back(pair);
      if (std::string(c.hazard) == "rock_wall") {
        level.objects.push_back({.kind = gc::TransformKind::RockWall, .distance = 7.0f});
      } else if (std::string(c.hazard) == "rock") {
        level.objects.push_back({.kind = gc::TransformKind::Rock, .distance = 7.0f});
      } else if (std::string(c.hazard) == "spikes") {
        level.objects.push_back({.kind = gc::TransformKind::Spikes, .distance = 7.0f});
      }
      // The expectation comes from the level rules. The simulation below then has to agree with
      // it, which ties the rule check to what really happens to the body.
      const bool lives = SideSurvivesForTest(level, takeLeft);

      Sim sim;
      gs::testing::DTScene scene(sim);
      eng::GameObject* root = gc::BuildTransformLevel(level);
      // The left gate stands at negative x, so moving the level by plus kGateSide brings it to the
      // player's line at x = 0, and the minus sign does the same for the right gate. No steering
      // is needed. It has to happen before the scene starts.
      root->transform()->SetPosition({takeLeft ? gc::kGateSide : -gc::kGateSide, 0.0f, 0.0f});
      scene.Start();
      // 12 m lies past the hazards and the cliff edge at 7 m, and well inside the water, which
      // runs from 4 to 14 m. The extra half second lets the outcome settle before it is checked.
      scene.RunTo(12.0f, 20.0);
      sim.RunSeconds(0.5);
      // Checked for both outcomes: the body must have taken the chosen gate's form, so that a
      // death is known to have happened in that form and not before the gate worked.
      EXPECT_EQ(scene.body()->_etype, form);
      EXPECT_EQ(scene.body()->dead(), !lives);
      EXPECT_EQ(scene.gm()->GameOver, !lives);
      // Being alive is not enough at a cliff, as a body could survive at its foot. A height above
      // the 2 m plateau shows that it went up.
      if (lives && std::string(c.hazard) == "cliff") {
        EXPECT_GT(scene.body()->transform()->position().y, 2.0f) << "up on the plateau";
      }
      // Clears the shared state between passes, while this pass's sim and scene still exist; both
      // are destroyed at the end of the loop body.
      gs::testing::ResetDTState();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A built level drawn by the GL renderer: chase views at the first pair, the first cliff, the
// first water and the boss of the climbing level draw in few calls (shared materials,
// instanced copies). With GS_SCREENSHOT_DIR set the frames are kept to look at.

namespace {

TEST(TransformLevelRender, ChaseViewsDrawInFewCalls) {
  Sim sim;
  OffscreenGl gl;
  std::string why;
  if (!gl.Open(0, 0, &why)) GTEST_SKIP() << why;
  gc::TransformLevelFile level;
  std::string error;
  ASSERT_TRUE(gc::ParseTransformLevelFile(ReadFile(kLevelsDir + "/103.json"), level, &error))
      << error;
  // The returned root is not needed here: the built tree belongs to the scene and is drawn from
  // there.
  gc::BuildTransformLevel(level);
  eng::GameObject* sun = eng::GameObject::Create("Sun");
  sun->AddComponent<eng::Light>();
  sun->transform()->SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  eng::GameObject* eye = eng::GameObject::Create("Eye");
  eye->tag = "MainCamera";
  auto* camera = eye->AddComponent<eng::Camera>();
  camera->farClipPlane = 300.0f;
  sim.Step(2);  // the gates show their icons when they start

  // Zero means "not found yet", so the first match is kept and later ones are passed over.
  float firstPair = 0.0f;
  float firstCliff = 0.0f;
  float firstWater = 0.0f;
  for (const gc::TransformObject& o : level.objects) {
    if (o.kind == gc::TransformKind::Gates && firstPair == 0.0f) firstPair = o.distance;
  }
  // Pieces store just their lengths, so the running sum gives where each one begins. For the base
  // level this would find the water at 20 m and the cliff at 52 m.
  float start = 0.0f;
  for (const gc::TransformRoad& r : level.roads) {
    if (r.type == DTERoadType::Mountain && firstCliff == 0.0f) firstCliff = start;
    if (r.type == DTERoadType::Water && firstWater == 0.0f) firstWater = start;
    start += r.length;
  }
  // Without these checks a level lacking a cliff or water would leave the value at zero, and the
  // view would be taken from before the start of the road.
  ASSERT_GT(firstCliff, 0.0f);
  ASSERT_GT(firstWater, 0.0f);
  struct View {
    const char* name;
    float z;
  };
  for (const View& v : {View{"pair", firstPair - 9.0f}, View{"cliff", firstCliff - 10.0f},
                        View{"water", firstWater - 6.0f},
                        View{"boss", gc::RoadLength(level) - 24.0f}}) {
    // The camera stands 5 m above the road at its own distance, so on a plateau it rises with the
    // ground and does not end up inside the mountain.
    const float h = gc::RoadHeightAt(level, v.z);
    eye->transform()->SetPosition({0.0f, h + 5.0f, v.z});
    eye->transform()->SetLocalEulerAngles({18.0f, 0.0f, 0.0f});
    gl.RenderAndRead();
    gl.SaveIfAsked(std::string("transform_103_") + v.name);
    // The two limits work together: few draw calls could also mean that little was in view, while
    // more instances than calls shows that at least one call drew several copies.
    EXPECT_LT(gl.renderer().stats().drawCalls, 60) << v.name;
    EXPECT_GT(gl.renderer().stats().instances, gl.renderer().stats().drawCalls) << v.name;
  }
}

}  // namespace
