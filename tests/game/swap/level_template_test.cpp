// The dino-swap level files: the parser's error lines, the layout rules, the shipped files, the
// loader (sorted, skips bad files), and levellint on the swap folder.
#include "game/swap/level_template.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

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

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

namespace {

namespace ds = dino_swap;
using nlohmann::json;

// Points into the source tree, so the shipped files are found whatever the working directory or
// the Resources root is.
const std::string kSwapDir = std::string(GS_SOURCE_DIR) + "/assets/levels/swap";

// Creates the parent folders first, so a test can write a nested path into an empty temporary
// folder. The stream is a temporary that closes at the end of its statement, so the file is
// complete before a loader or another process reads it.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, which then shows up as a parse error in the
// caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Used for failure messages, to show all the problems and not just their number.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A small good level (the path is 100 long); the cases below break one thing each.
json BaseLevel() {
  // The numbers sit close to the limits that the cases cross: the path is 50 + 50 = 100 long, two
  // Dinos come before the level 2 Tank, one Bird before the level 1 Chopper, and the Spike at -4.5
  // with width 5 reaches exactly -7, the road's edge. The cases address entries by index, such as
  // items[3] for the Gem and enemies[2] for the Spike, so a new entry belongs at the end and a
  // changed number has to be followed through the expected lines.
  return json::parse(R"({
    "theme": "desert",
    "roadHalfWidth": 7,
    "path": [[0, 0, 0], [0, 0, 50], [0, 0, 100]],
    "items": [
      {"kind": "Dino", "d": 10, "x": 3},
      {"kind": "Dino", "d": 12, "x": 3},
      {"kind": "Bird", "d": 10, "x": -3, "y": 3},
      {"kind": "Gem", "d": 20, "x": 0, "y": 1}
    ],
    "enemies": [
      {"type": "Tank", "d": 30, "x": 3, "level": 2},
      {"type": "Chopper", "d": 32, "x": -3, "level": 1},
      {"type": "Spike", "d": 50, "x": -4.5, "width": 5},
      {"type": "Lava", "d": 60, "x": 4},
      {"type": "Ice", "d": 65, "x": 3, "width": 2}
    ],
    "blueAt": 80,
    "finishAt": 90,
    "bossGap": 5,
    "walls": [{"z": 5}, {"z": 12}, {"z": 30}]
  })");
}

TEST(SwapLevelParse, ReadsEveryFieldAndTheDefaults) {
  std::string error;
  // The id is the caller's argument; the JSON has no such field.
  const auto level = ds::ParseSwapLevelTemplate(BaseLevel().dump(), "104", error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->id, "104");
  EXPECT_EQ(level->theme, "desert");
  ASSERT_EQ(level->path.size(), 3u);
  EXPECT_FLOAT_EQ(level->path[2].z, 100.0f);
  ASSERT_EQ(level->items.size(), 4u);
  EXPECT_EQ(level->items[2].kind, "Bird");
  EXPECT_FLOAT_EQ(level->items[2].y, 3.0f);
  EXPECT_FLOAT_EQ(level->items[0].y, 0.0f) << "y defaults to the road";
  ASSERT_EQ(level->enemies.size(), 5u);
  EXPECT_EQ(level->enemies[0].type, ds::eEnemyType::Tank);
  EXPECT_EQ(level->enemies[0].level, 2);
  EXPECT_EQ(level->enemies[1].type, ds::eEnemyType::Chopper);
  EXPECT_EQ(level->enemies[2].type, ds::eEnemyType::Spike);
  EXPECT_FLOAT_EQ(level->enemies[2].width, 5.0f);
  EXPECT_EQ(level->enemies[3].type, ds::eEnemyType::Lava);
  EXPECT_FLOAT_EQ(level->enemies[3].width, 3.0f) << "width defaults to 3";
  EXPECT_EQ(level->enemies[4].type, ds::eEnemyType::Ice);
  EXPECT_FLOAT_EQ(level->blueAt, 80.0f);
  EXPECT_FLOAT_EQ(level->finishAt, 90.0f);
  EXPECT_FLOAT_EQ(level->bossGap, 5.0f);
  ASSERT_EQ(level->walls.size(), 3u);
  EXPECT_FLOAT_EQ(level->walls[1].z, 12.0f);
  // The lint table below expects exactly one problem per edit, which holds only while the unedited
  // level has none.
  EXPECT_TRUE(ds::LintSwapLevelTemplate(*level).empty())
      << Joined(ds::LintSwapLevelTemplate(*level));

  // The optional fields left out keep their defaults.
  json bare = BaseLevel();
  // Absent lists must come out empty, and the two numbers are compared with a default-constructed
  // template, so this test follows a changed default by itself.
  for (const char* key : {"roadHalfWidth", "items", "enemies", "bossGap"}) bare.erase(key);
  const auto minimal = ds::ParseSwapLevelTemplate(bare.dump(), "101", error);
  ASSERT_TRUE(minimal) << error;
  EXPECT_FLOAT_EQ(minimal->roadHalfWidth, ds::SwapLevelTemplate{}.roadHalfWidth);
  EXPECT_FLOAT_EQ(minimal->bossGap, ds::SwapLevelTemplate{}.bossGap);
  EXPECT_TRUE(minimal->items.empty());
  EXPECT_TRUE(minimal->enemies.empty());
}

// The parser checks the shape of the file: required and unknown fields, JSON types, list sizes and
// fixed ranges. It answers with one line that starts with the path of the field, and the whole
// line is compared, so rewording a message means editing this table. Rules that relate one field
// to another, such as walls in rising order, are left to the lint.
TEST(SwapLevelParse, EachFaultNamesItsField) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;  // applied to BaseLevel()
    const char* error;                // the whole expected line
  };
  const std::vector<Case> cases = {
      {"no theme", [](json& j) { j.erase("theme"); }, "theme: missing"},
      {"unknown theme", [](json& j) { j["theme"] = "moon"; },
       "theme: unknown theme \"moon\" (meadow, desert, snow, lava or jungle)"},
      {"unknown top field", [](json& j) { j["wall"] = 1; }, "wall: unknown field"},
      {"no path", [](json& j) { j.erase("path"); }, "path: missing"},
      {"path not a list", [](json& j) { j["path"] = "straight"; },
       "path: must be an array, not a string"},
      {"one point", [](json& j) { j["path"] = json::array({json::array({0, 0, 0})}); },
       "path: must hold 2..64 points, not 1"},
      {"a point of two numbers", [](json& j) { j["path"][1] = json::array({0, 50}); },
       "path[1]: must be an array of 3 numbers [x, y, z], not 2 entries"},
      {"a point as an object", [](json& j) { j["path"][0] = json::object(); },
       "path[0]: must be an array of 3 numbers [x, y, z], not an object"},
      {"a coordinate as text", [](json& j) { j["path"][2][1] = "up"; },
       "path[2][1]: must be a number, not a string"},
      {"a coordinate far away", [](json& j) { j["path"][2][2] = 1e7; },
       "path[2][2]: must be within +-5000, not 1e+07"},
      {"road too narrow", [](json& j) { j["roadHalfWidth"] = 2; },
       "roadHalfWidth: must be 3..15, not 2"},
      {"no finish", [](json& j) { j.erase("finishAt"); }, "finishAt: missing"},
      {"blueAt as text", [](json& j) { j["blueAt"] = "80"; },
       "blueAt: must be a number, not a string"},
      {"boss too close", [](json& j) { j["bossGap"] = 1; }, "bossGap: must be 2..30, not 1"},
      {"no walls", [](json& j) { j.erase("walls"); }, "walls: missing"},
      {"too many walls",
       [](json& j) {
         // Three walls plus eight copies make 11, one over the limit. The copies share one z,
         // which is no matter here because the order of walls is not the parser's concern.
         for (int i = 0; i < 8; ++i) j["walls"].push_back(j["walls"][0]);
       },
       "walls: more than 10 entries"},
      {"wall without z", [](json& j) { j["walls"][2] = json::object(); }, "walls[2].z: missing"},
      {"items not a list", [](json& j) { j["items"] = json::object(); },
       "items: must be an array, not an object"},
      {"unknown item kind", [](json& j) { j["items"][1]["kind"] = "Egg"; },
       "items[1].kind: unknown kind \"Egg\" (Bird, Dino or Gem)"},
      {"item without d", [](json& j) { j["items"][3].erase("d"); }, "items[3].d: missing"},
      {"item with an unknown field", [](json& j) { j["items"][0]["z"] = 4; },
       "items[0].z: unknown field"},
      {"enemy not an object", [](json& j) { j["enemies"][4] = 7; },
       "enemies[4]: must be an object, not an integer"},
      {"enemy kind without behaviour", [](json& j) { j["enemies"][0]["type"] = "ShieldGuy"; },
       "enemies[0].type: unknown type \"ShieldGuy\" (Tank, Chopper, Spike, Ice or Lava)"},
      {"tank without level", [](json& j) { j["enemies"][0].erase("level"); },
       "enemies[0].level: missing"},
      {"chopper level with a fraction", [](json& j) { j["enemies"][1]["level"] = 1.5; },
       "enemies[1].level: must be an integer, not a number with a fraction"},
      {"tank with a width", [](json& j) { j["enemies"][0]["width"] = 2; },
       "enemies[0].width: only for Spike, Ice or Lava"},
      {"spike with a level", [](json& j) { j["enemies"][2]["level"] = 2; },
       "enemies[2].level: only for Tank or Chopper"},
      {"lava of no width", [](json& j) { j["enemies"][3]["width"] = 0; },
       "enemies[3].width: must be above 0, not 0"},
  };
  for (const Case& c : cases) {
    // A fresh level for each case, so one edit cannot leak into the next.
    json j = BaseLevel();
    c.edit(j);
    std::string error;
    EXPECT_FALSE(ds::ParseSwapLevelTemplate(j.dump(), "101", error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  std::string error;
  // These two inputs are given as text: a cut-off document cannot be had by editing a JSON value,
  // and the other has the wrong type at its root.
  EXPECT_FALSE(ds::ParseSwapLevelTemplate("{\"theme\": ", "101", error));
  EXPECT_EQ(error, "not valid JSON");
  EXPECT_FALSE(ds::ParseSwapLevelTemplate("[1, 2]", "101", error));
  EXPECT_EQ(error, "the file must hold an object, not an array");
}

// The lint works on a parsed template and returns a list of problems instead of stopping at the
// first. An edit must therefore break one rule only, without side effects on the others. Several
// cases sit right on a limit to fix which side it belongs to: blueAt equal to finishAt is refused,
// and so are an item at blueAt and a wall at z 0.
TEST(SwapLevelLint, EachRuleBreakIsOneLine) {
  struct Case {
    const char* what;
    std::function<void(ds::SwapLevelTemplate&)> edit;  // applied to the parsed BaseLevel()
    const char* problem;                                // the whole expected line
  };
  const std::vector<Case> cases = {
      {"finish past the path's end", [](ds::SwapLevelTemplate& l) { l.finishAt = 101.0f; },
       "finishAt 101 lies past the end of the path (100 long)"},
      {"blue after the finish", [](ds::SwapLevelTemplate& l) { l.blueAt = 90.0f; },
       "blueAt 90 must lie between 0 and finishAt (90)"},
      {"blue at the start",
       [](ds::SwapLevelTemplate& l) {
         // With blueAt at 0 every item and enemy would lie past it and add a line of its own, so
         // both lists are emptied to leave the one problem.
         l.blueAt = 0.0f;
         l.items.clear();
         l.enemies.clear();
       },
       "blueAt 0 must lie between 0 and finishAt (90)"},
      {"item past blue", [](ds::SwapLevelTemplate& l) { l.items[3].d = 80.0f; },
       "items[3] (Gem at 80): d must be 0..80 (before blueAt)"},
      {"item behind the start", [](ds::SwapLevelTemplate& l) { l.items[3].d = -1.0f; },
       "items[3] (Gem at -1): d must be 0..80 (before blueAt)"},
      {"item off the road", [](ds::SwapLevelTemplate& l) { l.items[2].x = -7.5f; },
       "items[2] (Bird at 10): x -7.5 lies off the road (+-7)"},
      {"item in the sky", [](ds::SwapLevelTemplate& l) { l.items[2].y = 11.0f; },
       "items[2] (Bird at 10): y must be 0..10, not 11"},
      {"enemy past blue", [](ds::SwapLevelTemplate& l) { l.enemies[4].d = 85.0f; },
       "enemies[4] (Ice at 85): d must lie between 0 and blueAt (80)"},
      {"tank off the road", [](ds::SwapLevelTemplate& l) { l.enemies[0].x = 8.0f; },
       "enemies[0] (Tank at 30): x 8 lies off the road (+-7)"},
      {"tank of level 0", [](ds::SwapLevelTemplate& l) { l.enemies[0].level = 0; },
       "enemies[0] (Tank at 30): level 0 must be 1..200"},
      // Two dinos before the tank: level 3 cannot be reached by then.
      {"tank out of reach", [](ds::SwapLevelTemplate& l) { l.enemies[0].level = 3; },
       "enemies[0] (Tank at 30): level 3 is out of reach (at most 2 by then: every Dino and "
       "Tank before it)"},
      // Birds count for choppers only: one bird, so level 2 is out of reach.
      {"chopper out of reach", [](ds::SwapLevelTemplate& l) { l.enemies[1].level = 2; },
       "enemies[1] (Chopper at 32): level 2 is out of reach (at most 1 by then: every Bird and "
       "Chopper before it)"},
      {"spike off the road", [](ds::SwapLevelTemplate& l) { l.enemies[2].x = -5.0f; },
       "enemies[2] (Spike at 50): reaches off the road (|x| + width/2 = 7.5, the road is +-7)"},
      // A second spike beside the first closes the row: from -7 to 6.5, only 6 .. 6.5 is free
      // of the heroes' -6 .. 6.
      {"spike row with no way through",
       [](ds::SwapLevelTemplate& l) {
         // The first spike covers -7 to -2 and this one -2.5 to 6.5, so together they close all of
         // -6..6 and the widest hole is 0. They are 0.5 apart along the path and still count as
         // one row, which is reported once, under its first spike.
         l.enemies.push_back({.type = ds::eEnemyType::Spike, .d = 50.5f, .x = 2.0f, .width = 9.0f});
       },
       "enemies[2] (Spike at 50): its row of spikes leaves no hole 2 wide in the heroes' range "
       "-6..6 (the widest is 0)"},
      {"thin ice", [](ds::SwapLevelTemplate& l) { l.enemies[4].width = 0.5f; },
       "enemies[4] (Ice at 65): width 0.5 is narrower than 1"},
      {"wall at the boss", [](ds::SwapLevelTemplate& l) { l.walls[0].z = 0.0f; },
       "walls[0] (z 0): z must be above 0 and at most 30"},
      {"wall beyond the knock-back", [](ds::SwapLevelTemplate& l) { l.walls[2].z = 31.0f; },
       "walls[2] (z 31): z must be above 0 and at most 30"},
      {"walls out of order", [](ds::SwapLevelTemplate& l) { l.walls[1].z = 5.0f; },
       "walls[1] (z 5): must lie past the wall before it"},
  };
  std::string error;
  // Parsed once and copied for each case, so the edits start from the same good level.
  const auto base = ds::ParseSwapLevelTemplate(BaseLevel().dump(), "101", error);
  ASSERT_TRUE(base) << error;
  for (const Case& c : cases) {
    ds::SwapLevelTemplate level = *base;
    c.edit(level);
    const std::vector<std::string> problems = ds::LintSwapLevelTemplate(level);
    // The check for exactly one problem also guards the access to problems[0] below.
    ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << Joined(problems);
    EXPECT_EQ(problems[0], c.problem) << c.what;
  }

  // Edges that are fine: a beaten tank's level counts towards the next tank, the finish right
  // at the path's end, a patch touching the road's edge, an item at d 0, a wall at 30.
  ds::SwapLevelTemplate edges = *base;
  // Level 4 is just within reach: two Dinos plus the 2 levels of the Tank at 30. It becomes
  // enemies[5], which the last check relies on, so the spikes have to be added after it.
  edges.enemies.push_back({.type = ds::eEnemyType::Tank, .d = 40.0f, .x = 3.0f, .level = 4});
  edges.finishAt = 100.0f;
  edges.enemies[2].x = -4.5f;
  edges.enemies[2].width = 5.0f;
  edges.items[0].d = 0.0f;
  // A row with a hole of exactly 2 (from -1 to 1), and a spike a row's depth away that is not
  // part of it.
  edges.enemies.push_back({.type = ds::eEnemyType::Spike, .d = 50.0f, .x = 4.0f, .width = 6.0f});
  // This spike now covers -7 to -1 and the one just added 1 to 7, which leaves the hole from -1 to
  // 1.
  edges.enemies[2].x = -4.0f;
  edges.enemies[2].width = 6.0f;
  // It covers -1 to 1 and would plug that hole if it counted as part of the row at d 50; at a
  // distance of 1 it does not.
  edges.enemies.push_back({.type = ds::eEnemyType::Spike, .d = 51.0f, .x = 0.0f, .width = 2.0f});
  EXPECT_TRUE(ds::LintSwapLevelTemplate(edges).empty()) << Joined(ds::LintSwapLevelTemplate(edges));
  // ... but a chopper's level does not help a tank.
  edges.enemies[5].level = 5;  // the second tank
  // The Tank can count on 2 + 2 = 4. Level 5 would pass if the Chopper's 1 were added, so this one
  // problem shows that the two sums are kept apart.
  EXPECT_EQ(ds::LintSwapLevelTemplate(edges).size(), 1u);
}

// The built-in level is what the level pick falls back to when there are no templates, so it has
// to keep the same rules as a file. The lint judges the entries that are there, hence the separate
// checks that it has items and walls at all.
TEST(SwapLevelLint, TheBuiltInLevelIsClean) {
  const ds::SwapLevelTemplate level = ds::BuiltInSwapLevelTemplate();
  EXPECT_FALSE(level.items.empty());
  EXPECT_FALSE(level.walls.empty());
  EXPECT_TRUE(ds::LintSwapLevelTemplate(level).empty()) << Joined(ds::LintSwapLevelTemplate(level));
}

// The shipped files are good, and they are laid out as the level design asks: the flyer's
// birds high on its side, the walker's dinos low on its side, lava only where the walker runs,
// spikes in both lanes, 3..6 walls, a path that bends and climbs, each level longer than the one
// before.
TEST(SwapLevelFiles, ShippedLevelsAreGoodAndLaidOutForTheirHeroes) {
  // Carried from file to file, so the ids below must stay in playing order. The comparison is
  // strict: two levels with an equal finish fail.
  float lastFinish = 0.0f;
  for (const char* id : {"101", "102", "103", "104", "105"}) {
    // Puts the id into every failure message of this round, as most checks below do not name the
    // file.
    SCOPED_TRACE(id);
    std::string error;
    const auto level =
        ds::ParseSwapLevelTemplate(ReadFile(kSwapDir + "/" + id + ".json"), id, error);
    // Has to be fatal, because the level is dereferenced from here on.
    ASSERT_TRUE(level) << error;
    EXPECT_TRUE(ds::LintSwapLevelTemplate(*level).empty())
        << Joined(ds::LintSwapLevelTemplate(*level));
    std::set<std::string> kinds;
    for (const ds::ItemSpec& it : level->items) {
      kinds.insert(it.kind);
      if (it.kind == "Bird") {
        EXPECT_TRUE(it.x < 0.0f && it.y >= 2.0f) << it.d;
      } else if (it.kind == "Dino") {
        EXPECT_TRUE(it.x > 0.0f && it.y < 1.0f) << it.d;
      }
    }
    // The parser admits only Bird, Dino and Gem, so three different kinds means that each of them
    // occurs.
    EXPECT_EQ(kinds.size(), 3u);
    bool spikeLeft = false, spikeRight = false, lava = false, tank = false, chopper = false;
    for (const ds::EnemySpec& en : level->enemies) {
      if (en.type == ds::eEnemyType::Lava) {
        lava = true;
        // The patch's left edge is what counts, not its centre: x 4 with width 3 starts at 2.5 and
        // is fine, while x 1 with the same width would start at -0.5, on the flyer's side.
        EXPECT_GE(en.x - en.width * 0.5f, 0.0f) << "lava at " << en.d << " reaches the flyer";
      }
      if (en.type == ds::eEnemyType::Spike) {
        // The flags gather over all enemies, and the edges decide the side. One spike across x = 0
        // sets both: x 0 with width 2 reaches from -1 to 1.
        spikeLeft |= en.x - en.width * 0.5f < 0.0f;
        spikeRight |= en.x + en.width * 0.5f > 0.0f;
      }
      tank |= en.type == ds::eEnemyType::Tank;
      chopper |= en.type == ds::eEnemyType::Chopper;
    }
    EXPECT_TRUE(spikeLeft && spikeRight && tank && chopper);
    // The first level may do without lava; the spikes, Tank and Chopper checked above are asked of
    // all five.
    if (std::string(id) != "101") {
      EXPECT_TRUE(lava) << "lava from the second level on";
    }
    EXPECT_GE(level->walls.size(), 3u);
    EXPECT_LE(level->walls.size(), 6u);
    // The extremes start from 0 and not from the first point, so x = 0 always counts in the spread
    // and the climb is measured from y = 0. A path between x -2 and 4 has a spread of 6, enough
    // for the 5 asked.
    float minX = 0, maxX = 0, maxY = 0;
    for (const eng::Vector3& p : level->path) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_GT(maxX - minX, 5.0f) << "the path bends";
    EXPECT_GT(maxY, 0.5f) << "the path climbs";
    EXPECT_GT(level->finishAt, lastFinish) << "each level is longer";
    lastFinish = level->finishAt;
  }
}

// ---------------------------------------------------------------------------------------------
// The loader, against a throw-away asset root.

class SwapLevelLoadTest : public ::testing::Test {
 protected:
  // The loader reads through Resources, so moving the root is enough to give it a folder of the
  // test's own. The root is shared by the whole process and must be put back, or later tests would
  // look for their assets in the temporary folder.
  void SetUp() override { eng::Resources::SetRoot(dir_.path()); }
  void TearDown() override { eng::Resources::SetRoot(savedRoot_); }

  std::string file(const std::string& name) const { return dir_.file("levels/swap/" + name); }

  // The order of these members matters. The old root is read while the fixture is being built,
  // before SetUp replaces it, and the engine comes last so that it is destroyed first, while the
  // folder object still exists.
  std::string savedRoot_ = eng::Resources::root();
  TempDir dir_{"gs-swap-levels"};
  eng::Engine engine_;
};

// 103 is written before 101, so the expected order comes from sorting and not from the order of
// creation. The differing themes show that each id is paired with its own file's content. The
// loader drops a file that fails the lint just as it drops one that fails to parse.
TEST_F(SwapLevelLoadTest, LoadsSortedAndSkipsEachBadFileWithOneWarning) {
  WriteFile(file("103.json"), BaseLevel().dump());
  json other = BaseLevel();
  other["theme"] = "snow";
  WriteFile(file("101.json"), other.dump());
  WriteFile(file("102.json"), R"({"theme": "desert", )");  // does not parse
  json late = BaseLevel();
  late["finishAt"] = 150;
  WriteFile(file("104.json"), late.dump());  // parses, breaks a rule
  // The runner's folder beside it is not read.
  WriteFile(dir_.file("levels/105.json"), BaseLevel().dump());

  // The log's counter keeps running, so only the difference is compared. A difference of 2 also
  // shows that the file one folder up caused no warning.
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  const std::vector<ds::SwapLevelTemplate> levels = ds::LoadSwapLevelTemplates();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].id, "101");
  EXPECT_EQ(levels[0].theme, "snow");
  EXPECT_EQ(levels[1].id, "103");
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 2) << "one line per bad file";
}

// An unusable file and a missing folder give the same empty list, so a caller needs only one
// fallback for both; the warning is what tells of the bad file.
TEST_F(SwapLevelLoadTest, NoUsableFileAnswersNone) {
  WriteFile(file("101.json"), "nonsense");
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_TRUE(ds::LoadSwapLevelTemplates().empty());
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  std::filesystem::remove_all(dir_.file("levels"));
  // Lets go of what Resources may still hold from the first load, so that the second one has to
  // deal with the missing folder.
  eng::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(ds::LoadSwapLevelTemplates().empty()) << "no folder at all";
}

// ---------------------------------------------------------------------------------------------
// levellint checks the swap folder too.

TEST(SwapLevelLint, LevellintChecksTheSwapFolder) {
  // The tool runs as a separate program, so the test needs the build folder from the environment.
  // An unset or empty variable, or a tool that was not built, skips the test instead of failing
  // it.
  const char* bin = std::getenv("GS_TEST_BINARY_DIR");
  if (!bin || !*bin) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  const std::string exe = std::string(bin) + "/tools/levellint/levellint";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "levellint is not built in " << bin;

  TempDir dir("gs-swap-lint");
  WriteFile(dir.file("swap/101.json"), BaseLevel().dump());
  json broken = BaseLevel();
  // Two faults in one file, to see that the tool lists them all: level 9 where 2 is the most that
  // can be reached, and a second wall at 2, before the first at 5. Both pass the parser and are
  // found by the lint.
  broken["enemies"][0]["level"] = 9;
  broken["walls"][1]["z"] = 2;
  WriteFile(dir.file("swap/102.json"), broken.dump());
  // Fails in the parser, which reports the number of points before it looks at the point itself,
  // so this file adds one line: 2 + 1 = 3 problems in all.
  WriteFile(dir.file("swap/103.json"), R"({"theme": "snow", "path": [[0, 0]]})");

  // Appends the tool's output to the given string, with stderr merged in so that messages are
  // caught on either stream. It returns -1 if the tool could not be started or did not exit
  // normally, a value that cannot be mistaken for the exit codes 0 and 1 checked below.
  auto run = [&](const std::string& args, std::string& output) {
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    // Comes after the output is read to its end, so the tool is not cut off while writing. The
    // result is a wait status, not yet the exit code, hence the two macros.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  // The argument is the folder above "swap", so the tool has to find the subfolder by itself. One
  // bad file is enough for exit code 1.
  EXPECT_EQ(run(dir.path(), out), 1) << out;
  EXPECT_NE(out.find("swap/102.json: enemies[0] (Tank at 30): level 9 is out of reach"),
            std::string::npos)
      << out;
  // The newline is part of the text searched for, so the message must end there; the search before
  // it stops in mid-line and leaves the rest open.
  EXPECT_NE(out.find("swap/102.json: walls[1] (z 2): must lie past the wall before it\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("swap/103.json: path: must hold 2..64 points, not 1"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("101.json"), std::string::npos) << "the good file has no lines:\n" << out;
  EXPECT_NE(out.find("levellint: 3 problem(s) in 3 file(s)"), std::string::npos) << out;

  // A separate string, as run only appends. A single file can be given in place of a folder, and
  // one without problems gives exit code 0.
  std::string one;
  EXPECT_EQ(run(dir.file("swap/101.json"), one), 0) << one;
}

}  // namespace
