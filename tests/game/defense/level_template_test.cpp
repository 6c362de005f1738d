// The dino-defence level files: the parser's error lines, the layout rules, the shipped files,
// the loader (sorted, skips bad files, falls back to the built-in level), and levellint.
#include "game/defense/level_template.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "engine/runtime/runtime.h"
#include "game/content/levels.h"
#include "game/content/transform_levels.h"
#include "tests/support/temp_dir.h"

namespace {

namespace dd = dino_defense;
using nlohmann::json;

// Follows a defence level from JSON text to a loaded list. ParseLevelTemplate turns text into a
// LevelTemplate or one error line, LintLevelTemplate returns a line for each broken layout rule,
// and LoadLevelTemplates runs over a folder and keeps what passes both. The parse and lint tables
// start from BaseLevel(), change one thing and compare the exact line, so the wording of the
// messages is part of what is tested. The loader tests point the resource root at a temporary
// folder, and the last test runs the levellint program as a separate process.
const std::string kLevelsDir = std::string(GS_SOURCE_DIR) + "/assets/levels";

// Creates the missing parent folders first, so a test can name a nested path directly. The stream
// is a temporary that closes at the end of the statement, so the text is on disk before the next
// read.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, which then shows up as a parse failure in
// the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts a list of problems into a failure message, one to a line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A good level with every field set; the cases below break one thing each.
json BaseLevel() {
  // The second gate leaves out its width on purpose, for the check of the default. The tables
  // address gates[0], gates[1] and both look lines by index and quote their numbers, so a change
  // here changes the expected lines.
  return json::parse(R"({
    "theme": "snow",
    "laneLength": 26,
    "laneHalfWidth": 5.5,
    "gates": [
      {"x": -2.5, "z": 10, "width": 3, "value": 2},
      {"x": 2.5, "z": 10, "value": 3}
    ],
    "lookLines": [
      {"z": 16, "side": "enemy", "target": {"x": 3, "z": 6}},
      {"z": 12, "side": "player", "target": {"x": 0, "z": 26}}
    ]
  })");
}

TEST(DefenseLevelParse, ReadsEveryFieldAndTheDefaults) {
  std::string error;
  // The id comes from the argument and not from the JSON, which has no such field.
  const auto level = dd::ParseLevelTemplate(BaseLevel().dump(), "D07", error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->id, "D07");
  EXPECT_EQ(level->theme, "snow");
  EXPECT_FLOAT_EQ(level->laneLength, 26.0f);
  ASSERT_EQ(level->gates.size(), 2u);
  EXPECT_FLOAT_EQ(level->gates[0].x, -2.5f);
  EXPECT_FLOAT_EQ(level->gates[0].z, 10.0f);
  EXPECT_EQ(level->gates[1].value, 3);
  EXPECT_FLOAT_EQ(level->gates[1].width, 3.0f) << "width defaults to 3";
  ASSERT_EQ(level->lookLines.size(), 2u);
  EXPECT_TRUE(level->lookLines[0].enemySide);
  EXPECT_FALSE(level->lookLines[1].enemySide);
  EXPECT_FLOAT_EQ(level->lookLines[0].targetX, 3.0f);
  EXPECT_FLOAT_EQ(level->lookLines[0].targetZ, 6.0f);
  // The base has to pass the layout rules as well, or the lint cases below would report more than
  // the one fault they introduce.
  EXPECT_TRUE(dd::LintLevelTemplate(*level).empty()) << Joined(dd::LintLevelTemplate(*level));

  // Only the theme is required: the lane keeps its default size and the lists stay empty.
  const auto bare = dd::ParseLevelTemplate(R"({"theme": "lava"})", "D08", error);
  ASSERT_TRUE(bare) << error;
  // Compared with a default-built LevelTemplate rather than with a number, so a changed default
  // needs no edit here.
  EXPECT_FLOAT_EQ(bare->laneLength, dd::LevelTemplate{}.laneLength);
  EXPECT_FLOAT_EQ(bare->laneHalfWidth, dd::LevelTemplate{}.laneHalfWidth);
  EXPECT_TRUE(bare->gates.empty());
  EXPECT_TRUE(bare->lookLines.empty());
}

TEST(DefenseLevelParse, EachFaultNamesItsField) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;  // applied to BaseLevel()
    const char* error;                // the whole expected line
  };
  // Errors give the path to the field, with list indices counted from zero. Wrong types, missing
  // fields, unknown names and values out of range each have their own wording.
  const std::vector<Case> cases = {
      {"no theme", [](json& j) { j.erase("theme"); }, "theme: missing"},
      {"unknown theme", [](json& j) { j["theme"] = "moon"; },
       "theme: unknown theme \"moon\" (meadow, desert, snow, lava or jungle)"},
      {"unknown top field", [](json& j) { j["gate"] = json::array(); }, "gate: unknown field"},
      {"lane too short", [](json& j) { j["laneLength"] = 5; }, "laneLength: must be 10..100, not 5"},
      {"lane as text", [](json& j) { j["laneLength"] = "26"; },
       "laneLength: must be a number, not a string"},
      {"lane too narrow", [](json& j) { j["laneHalfWidth"] = 1; },
       "laneHalfWidth: must be 2..15, not 1"},
      {"gates not a list", [](json& j) { j["gates"] = json::object(); },
       "gates: must be an array, not an object"},
      {"gate not an object", [](json& j) { j["gates"][1] = 4; },
       "gates[1]: must be an object, not an integer"},
      {"gate without z", [](json& j) { j["gates"][1].erase("z"); }, "gates[1].z: missing"},
      {"gate value with a fraction", [](json& j) { j["gates"][0]["value"] = 2.5; },
       "gates[0].value: must be an integer, not a number with a fraction"},
      {"gate without value", [](json& j) { j["gates"][0].erase("value"); },
       "gates[0].value: missing"},
      {"gate of no width", [](json& j) { j["gates"][0]["width"] = 0; },
       "gates[0].width: must be above 0, not 0"},
      {"gate typo", [](json& j) { j["gates"][0]["vlaue"] = 2; }, "gates[0].vlaue: unknown field"},
      {"too many gates",
       [](json& j) {
         // The base has 2 gates, so 12 more make 14 and pass the limit of 12.
         for (int i = 0; i < 12; ++i) j["gates"].push_back(j["gates"][0]);
       },
       "gates: more than 12 entries"},
      {"unknown side", [](json& j) { j["lookLines"][0]["side"] = "both"; },
       "lookLines[0].side: unknown side \"both\" (enemy or player)"},
      {"no target", [](json& j) { j["lookLines"][1].erase("target"); },
       "lookLines[1].target: missing"},
      {"target as a list", [](json& j) { j["lookLines"][1]["target"] = json::array({0, 1}); },
       "lookLines[1].target: must be an object, not an array"},
      {"target without z", [](json& j) { j["lookLines"][0]["target"].erase("z"); },
       "lookLines[0].target.z: missing"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so one edit never carries over into the next.
    json j = BaseLevel();
    c.edit(j);
    std::string error;
    EXPECT_FALSE(dd::ParseLevelTemplate(j.dump(), "D01", error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  std::string error;
  // Text that breaks off is told apart from valid JSON of the wrong kind, such as the list below.
  EXPECT_FALSE(dd::ParseLevelTemplate("{\"theme\": ", "D01", error));
  EXPECT_EQ(error, "not valid JSON");
  EXPECT_FALSE(dd::ParseLevelTemplate("[1, 2]", "D01", error));
  EXPECT_EQ(error, "the file must hold an object, not an array");
}

TEST(DefenseLevelLint, EachRuleBreakIsOneLine) {
  struct Case {
    const char* what;
    std::function<void(dd::LevelTemplate&)> edit;  // applied to the parsed BaseLevel()
    const char* problem;                            // the whole expected line
  };
  // The numbers follow from the base. A gate at x 4.5 and 3 wide reaches 4.5 + 1.5 = 6, past the
  // lane's 5.5. The z range 2..24 leaves 2 free at each end of a lane of 26. Moved to x 0, the
  // second gate spans -1.5..1.5 and cuts into the first, which spans -4..-1 at the same z.
  const std::vector<Case> cases = {
      {"gate past the lane's edge", [](dd::LevelTemplate& l) { l.gates[1].x = 4.5f; },
       "gates[1] (x 4.5, z 10): reaches outside the lane (|x| + width/2 = 6, the lane is +-5.5)"},
      {"gate on the player's spawner", [](dd::LevelTemplate& l) { l.gates[0].z = 1.0f; },
       "gates[0] (x -2.5, z 1): z must be 2..24 (clear of both spawners)"},
      {"gate on the enemy's spawner", [](dd::LevelTemplate& l) { l.gates[0].z = 25.0f; },
       "gates[0] (x -2.5, z 25): z must be 2..24 (clear of both spawners)"},
      {"gate too narrow", [](dd::LevelTemplate& l) { l.gates[0].width = 0.5f; },
       "gates[0] (x -2.5, z 10): width 0.5 is narrower than 1"},
      {"value 0", [](dd::LevelTemplate& l) { l.gates[0].value = 0; },
       "gates[0] (x -2.5, z 10): value 0 must be 1..10"},
      {"value 11", [](dd::LevelTemplate& l) { l.gates[1].value = 11; },
       "gates[1] (x 2.5, z 10): value 11 must be 1..10"},
      {"gates overlapping", [](dd::LevelTemplate& l) { l.gates[1].x = 0.0f; },
       "gates[1] (x 0, z 10): overlaps gates[0]"},
      {"look line behind the player's spawner",
       [](dd::LevelTemplate& l) { l.lookLines[0].z = 0.0f; },
       "lookLines[0] (z 0): z must lie inside the lane (0..26)"},
      {"look line target off to the side",
       [](dd::LevelTemplate& l) { l.lookLines[1].targetX = -6.0f; },
       "lookLines[1] (z 12): target (-6, 26) lies outside the lane"},
      {"look line target past the enemy's spawner",
       [](dd::LevelTemplate& l) { l.lookLines[0].targetZ = 27.0f; },
       "lookLines[0] (z 16): target (3, 27) lies outside the lane"},
  };
  std::string error;
  const auto base = dd::ParseLevelTemplate(BaseLevel().dump(), "D01", error);
  ASSERT_TRUE(base) << error;
  for (const Case& c : cases) {
    // A copy for each case, so the parsed base stays unchanged.
    dd::LevelTemplate level = *base;
    c.edit(level);
    const std::vector<std::string> problems = dd::LintLevelTemplate(level);
    // Exactly one line: an edit must not set off a second rule. It is fatal because problems[0] is
    // read next.
    ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << Joined(problems);
    EXPECT_EQ(problems[0], c.problem) << c.what;
  }

  // Edges that are fine: a gate touching the lane's edge, gates side by side that just touch,
  // gates in one column but a gate's depth apart, the extreme values.
  dd::LevelTemplate edges = *base;
  // The first gate spans -5.5..-2.5 and touches the lane's edge, and the second spans -2.5..0.5
  // and touches the first. The third shares the first's column at z 3 instead of 2. The last ends
  // at 4.5 + 1 = 5.5 and stands on the upper limit of z. Values 1 and 10 are both allowed.
  edges.gates = {{.x = -4.0f, .z = 2.0f, .width = 3.0f, .value = 1},
                 {.x = -1.0f, .z = 2.0f, .width = 3.0f, .value = 10},
                 {.x = -4.0f, .z = 3.0f, .width = 3.0f, .value = 5},
                 {.x = 4.5f, .z = 24.0f, .width = 2.0f, .value = 2}};
  EXPECT_TRUE(dd::LintLevelTemplate(edges).empty()) << Joined(dd::LintLevelTemplate(edges));
}

TEST(DefenseLevelLint, TheBuiltInLevelIsClean) {
  const dd::LevelTemplate level = dd::BuiltInLevelTemplate();
  // A level without gates would pass the gate rules trivially, so this is checked first.
  EXPECT_FALSE(level.gates.empty());
  EXPECT_TRUE(dd::LintLevelTemplate(level).empty()) << Joined(dd::LintLevelTemplate(level));
}

// The shipped files are good, and between them they vary what the issue asks of a field.
TEST(DefenseLevelFiles, ShippedLevelsAreGoodAndVaried) {
  std::set<size_t> gateCounts;
  std::set<int> values;
  std::set<std::string> themes;
  int files = 0;
  bool bendsTheEnemy = false;
  for (const auto& entry : std::filesystem::directory_iterator(kLevelsDir + "/defense")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    // The file name without its extension becomes the id: D01.json gives D01.
    const std::string id = entry.path().stem().string();
    std::string error;
    const auto level = dd::ParseLevelTemplate(ReadFile(entry.path().string()), id, error);
    // Fatal, since the level is dereferenced right after.
    ASSERT_TRUE(level) << id << ": " << error;
    EXPECT_TRUE(dd::LintLevelTemplate(*level).empty())
        << id << ":\n" << Joined(dd::LintLevelTemplate(*level));
    gateCounts.insert(level->gates.size());
    for (const dd::GateSpec& g : level->gates) values.insert(g.value);
    themes.insert(level->theme);
    // Once set by a look line for the enemy's side in some file, the flag stays set.
    for (const dd::LookLineSpec& l : level->lookLines) bendsTheEnemy |= l.enemySide;
  }
  EXPECT_GE(files, 5);
  EXPECT_TRUE(gateCounts.count(1) && gateCounts.count(4)) << "from one gate up to four";
  EXPECT_TRUE(values.count(2) && values.count(5)) << "values from 2 up to 5";
  // The parser accepts five theme names, so five different ones mean that each is in use.
  EXPECT_GE(themes.size(), 5u) << "a theme each";
  EXPECT_TRUE(bendsTheEnemy);
}

// ---------------------------------------------------------------------------------------------
// The loader, against a throw-away asset root.

class DefenseLevelLoadTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so savedRoot_ already holds the real root when it is
  // replaced.
  void SetUp() override { eng::Resources::SetRoot(dir_.path()); }
  // The root is shared by the whole process, so it is put back for the tests that follow.
  void TearDown() override { eng::Resources::SetRoot(savedRoot_); }

  std::string file(const std::string& name) const { return dir_.file("levels/defense/" + name); }

  static std::vector<std::string> Ids(const std::vector<dd::LevelTemplate>& levels) {
    std::vector<std::string> ids;
    for (const auto& l : levels) ids.push_back(l.id);
    return ids;
  }

  std::string savedRoot_ = eng::Resources::root();
  // Members are destroyed in reverse order, so the engine goes before the temporary folder does.
  TempDir dir_{"gs-defense-levels"};
  eng::Engine engine_;
};

TEST_F(DefenseLevelLoadTest, LoadsSortedAndSkipsEachBadFileWithOneWarning) {
  // Written before D01, so the sorted result cannot simply be the order of writing.
  WriteFile(file("D03.json"), BaseLevel().dump());
  WriteFile(file("D01.json"), R"({"theme": "desert"})");
  WriteFile(file("D02.json"), R"({"theme": "desert", )");  // does not parse
  json offLane = BaseLevel();
  // The gate is 3 wide, so at x 9 it reaches 10.5 in a lane of 5.5.
  offLane["gates"][0]["x"] = 9;
  WriteFile(file("D04.json"), offLane.dump());  // parses, breaks a rule

  // The log's counter is not reset here, so the test compares the difference: one warning for D02
  // and one for D04.
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  const std::vector<dd::LevelTemplate> levels = dd::LoadLevelTemplates();
  EXPECT_EQ(Ids(levels), (std::vector<std::string>{"D01", "D03"}));
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 2) << "one line per bad file";
  // The comparison of ids above does not stop the test, so the size is asserted before indexing.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].theme, "desert");
  EXPECT_EQ(levels[1].gates.size(), 2u);
}

TEST_F(DefenseLevelLoadTest, FallsBackToTheBuiltInLevelWhenNoneIsLeft) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int warnings;  // the bad files' lines and the fallback's
  };
  // With no folder there is just the fallback's warning. With two bad files there are 2 + 1 = 3:
  // one fails as JSON and the other for its unknown theme.
  const std::vector<Case> cases = {
      {"no folder", {}, 1},
      {"only bad files", {{"D01.json", "nope"}, {"D02.json", R"({"theme": "moon"})"}}, 3},
  };
  for (const Case& c : cases) {
    // Clears what an earlier case wrote, as its files would otherwise still be loaded. Removing a
    // folder that does not exist is no error.
    std::filesystem::remove_all(dir_.file("levels"));
    for (const auto& [name, text] : c.files) WriteFile(file(name), text);
    eng::Resources::UnloadUnusedAssets();
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    const std::vector<dd::LevelTemplate> levels = dd::LoadLevelTemplates();
    EXPECT_EQ(Ids(levels), (std::vector<std::string>{"builtin"})) << c.what;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + c.warnings) << c.what;
  }
}

// The runner's two loaders read only the files directly in their folders: the defence folder
// next to them is neither a runner level nor a transform level.
TEST_F(DefenseLevelLoadTest, RunnerLoadersLeaveTheDefenceFolderAlone) {
  // The shipped files are used because each loader has to accept its own file for the counts below
  // to be 1.
  WriteFile(dir_.file("levels/101.json"), ReadFile(kLevelsDir + "/101.json"));
  WriteFile(dir_.file("levels/transform/101.json"), ReadFile(kLevelsDir + "/transform/101.json"));
  WriteFile(file("D01.json"), ReadFile(kLevelsDir + "/defense/D01.json"));
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  // A loader that went down into subfolders would meet the other two files and return a different
  // count or log an error.
  EXPECT_EQ(gs::content::RegisterLevelTemplates(), 1);
  EXPECT_EQ(gs::content::RegisterTransformLevelTemplates(), 1);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors);
  // The other direction holds too: the defence loader sees neither of the 101 files.
  EXPECT_EQ(Ids(dd::LoadLevelTemplates()), (std::vector<std::string>{"D01"}));
}

// ---------------------------------------------------------------------------------------------
// levellint checks the defence folder too.

TEST(DefenseLevelLint, LevellintChecksTheDefenceFolder) {
  const char* bin = std::getenv("GS_TEST_BINARY_DIR");
  // The null test comes before the dereference, and an empty value counts as unset. GTEST_SKIP
  // leaves the test at once, so exe is never built from a missing path.
  if (!bin || !*bin) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
  const std::string exe = std::string(bin) + "/tools/levellint/levellint";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "levellint is not built in " << bin;

  TempDir dir("gs-defense-lint");
  // A valid runner level at the top of the folder. It adds to the number of files but not to the
  // number of problems.
  WriteFile(dir.file("101.json"), ReadFile(kLevelsDir + "/101.json"));
  WriteFile(dir.file("defense/D01.json"), BaseLevel().dump());
  json broken = BaseLevel();
  // Two faults in one file that still parses: 12 is above the limit of 10, and x 7 lies outside
  // the lane's 5.5. Both have to be reported, not just the first.
  broken["gates"][1]["value"] = 12;
  broken["lookLines"][0]["target"]["x"] = 7;
  WriteFile(dir.file("defense/D02.json"), broken.dump());
  WriteFile(dir.file("defense/D03.json"), R"({"theme": 3})");

  // Appends what the program prints to output and returns its exit code, or -1 if it could not be
  // started or did not exit normally.
  auto run = [&](const std::string& args, std::string& output) {
    // The redirect joins the error stream to the normal one, so a message is found whichever of
    // the two it went to.
    FILE* p = popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    // pclose returns a wait status and not the exit code; the code may be taken out only after a
    // normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  // Exit code 1 stands for problems found, against 0 for the good file below.
  EXPECT_EQ(run(dir.path(), out), 1) << out;
  EXPECT_NE(out.find("defense/D02.json: gates[1] (x 2.5, z 10): value 12 must be 1..10\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("defense/D02.json: lookLines[0] (z 16): target (7, 6) lies outside the lane"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("defense/D03.json: theme: must be a string, not an integer"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("D01.json"), std::string::npos) << "the good file has no lines:\n" << out;
  // Two problems in D02 and one in D03 make 3. The 4 files are the runner level and D01 to D03, so
  // the good ones are counted too.
  EXPECT_NE(out.find("levellint: 3 problem(s) in 4 file(s)"), std::string::npos) << out;

  // A second string, because run appends and would mix this output with the first.
  std::string one;
  // A single file can be given instead of a folder, and it is still checked by the defence rules.
  EXPECT_EQ(run(dir.file("defense/D01.json"), one), 0) << one;
}

}  // namespace
