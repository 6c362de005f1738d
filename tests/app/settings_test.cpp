/*
 * Checks how settings JSON becomes flat dotted keys, how those keys reach the process-wide
 * eng::Settings store, and how a data folder is resolved. FlattenSettingsJson fills a map owned by
 * the caller, so its tests need no fixture. LoadSettings writes the shared store, so its tests use
 * a fixture that clears the store after each one. The shipped settings file is loaded once to
 * check its default values, and flattened once so that its keys can be compared in both directions
 * with the tables in docs/settings.md.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/log.h"
#include "game/services/networking.h"
#include "tests/support/temp_dir.h"

using gs::app::FlattenSettingsJson;
using gs::app::LoadSettings;

namespace {

// The unnamed stream is closed at the end of the statement, so the text is written out before the
// caller's next line reads the file.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(AppSettings, FlattensNestedObjectsIntoDottedText) {
  std::map<std::string, std::string> out;
  std::string error;
  ASSERT_TRUE(FlattenSettingsJson(R"({
      "server_url": "http://127.0.0.1:8787/",
      "ads": {"fill_rate": 1, "load_delay_seconds": 0.25, "watch_to_end": true,
              "deep": {"er": "x"}},
      "debug_keys": false,
      "count": -3,
      "nothing": null,
      "list": [1, "a"],
      "empty": {}
    })",
                                  "test", out, error))
      << error;
  // The whole map is compared, so an extra key fails too. The empty object leaves no entry at all,
  // while null keeps its key with empty text. An array is not flattened: it stays one value as
  // compact JSON, so [1, "a"] loses its space.
  const std::map<std::string, std::string> want = {
      {"server_url", "http://127.0.0.1:8787/"},
      {"ads.fill_rate", "1"},
      {"ads.load_delay_seconds", "0.25"},
      {"ads.watch_to_end", "true"},
      {"ads.deep.er", "x"},
      {"debug_keys", "false"},
      {"count", "-3"},
      {"nothing", ""},
      {"list", R"([1,"a"])"},
  };
  EXPECT_EQ(out, want);
}

TEST(AppSettings, RejectsFilesItCannotTrust) {
  struct Case {
    std::string text;
    std::string mentions;
  };
  // A clash between a dotted key and a nested one shows only after flattening, so its message
  // carries the full path 'ads.fill_rate'. A key repeated inside one object is reported by its
  // bare name, 'fill_rate', even when the object is nested or sits in a list.
  const std::vector<Case> cases = {
      {"", "not valid JSON"},
      {"{\"a\": 1,}", "not valid JSON"},
      {"{\"a\": 1} trailing", "not valid JSON"},
      {"[1, 2]", "one JSON object"},
      {"\"text\"", "one JSON object"},
      {R"({"": 1})", "empty key"},
      {R"({"ads": {"": 1}})", "inside 'ads'"},
      {R"({"ads.fill_rate": 1, "ads": {"fill_rate": 0}})", "'ads.fill_rate' is given twice"},
      // The same key twice in one object: the parser alone would keep the last quietly.
      {R"({"server_url": "a", "server_url": "b"})", "'server_url' is given twice"},
      {R"({"ads": {"fill_rate": 1, "fill_rate": 0}})", "'fill_rate' is given twice"},
      {R"({"list": [{"k": 1, "k": 2}]})", "'k' is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The seeded entry makes both kinds of damage visible in the size check below: a cleared map
    // would have size 0, and one with a partial result added would have 2 or more.
    std::map<std::string, std::string> out = {{"kept", "1"}};
    std::string error;
    EXPECT_FALSE(FlattenSettingsJson(c.text, "the settings file 'x.json'", out, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_NE(error.find("x.json"), std::string::npos) << error;
    EXPECT_EQ(out.size(), 1u) << "a failed parse leaves the output alone";
  }
}

// The store outlives a test, so without the clearing, keys set by one test would be seen by the
// next. gtest builds a new fixture object per test, so each test also gets its own TempDir.
class AppSettingsFile : public ::testing::Test {
 protected:
  void TearDown() override { eng::Settings::Clear(); }
  TempDir dir_{"gs-app-settings"};
};

TEST_F(AppSettingsFile, SetOverridesTheFileInOrderAndReplacesOldValues) {
  const std::string path = dir_.file("settings.json");
  WriteFile(path, R"({"ads": {"fill_rate": 1.0}, "server_url": "http://127.0.0.1:8787/"})");
  // This key is in neither the file nor the overrides, so its absence afterwards shows that a load
  // replaces the store instead of merging into it.
  eng::Settings::Set("stale.key", "from an earlier load");
  std::string error;
  // The overrides are applied after the file and in list order: ads.fill_rate goes from 1.0 to 0.5
  // to 0, and the last one wins. The fallback 9.0 below matches none of these, so a missing key
  // cannot pass.
  ASSERT_TRUE(LoadSettings(
      path, {{"ads.fill_rate", "0.5"}, {"new.key", "x"}, {"ads.fill_rate", "0"}}, error))
      << error;
  EXPECT_DOUBLE_EQ(eng::Settings::GetFloat("ads.fill_rate", 9.0), 0.0);
  EXPECT_EQ(eng::Settings::GetString("server_url"), "http://127.0.0.1:8787/");
  EXPECT_EQ(eng::Settings::GetString("new.key"), "x");
  EXPECT_FALSE(eng::Settings::Has("stale.key"));
}

// A settings file without server_url still reaches the documented local server.
TEST_F(AppSettingsFile, TheCodeDefaultOfServerUrlIsTheDocumentedOne) {
  // An absent key and a key set to empty text are separate cases: the first falls back to the
  // local link, the second must give an empty link and not the fallback.
  eng::Settings::Clear();
  EXPECT_EQ(Morvik::Networking::ServerLinkFromSettings(), "http://127.0.0.1:8787/megastompapp/");
  eng::Settings::Set("server_url", "");
  EXPECT_EQ(Morvik::Networking::ServerLinkFromSettings(), "") << "set empty: reports are off";
}

TEST_F(AppSettingsFile, AFailedLoadChangesNothing) {
  eng::Settings::Set("kept", "yes");
  std::string error;
  // The override is passed along with a file that cannot be read. The Has("a") check at the end
  // shows that overrides are not stored when the file fails.
  EXPECT_FALSE(LoadSettings(dir_.file("missing.json"), {{"a", "b"}}, error));
  EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  WriteFile(dir_.file("bad.json"), "{\"a\": ");
  EXPECT_FALSE(LoadSettings(dir_.file("bad.json"), {}, error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << "says where it broke: " << error;

  // Opening a folder for reading can succeed on Linux and fail only at the read, so this case is
  // not covered by the missing file above.
  EXPECT_FALSE(LoadSettings(dir_.path(), {}, error)) << "a folder is not a settings file";
  EXPECT_EQ(eng::Settings::GetString("kept"), "yes");
  EXPECT_FALSE(eng::Settings::Has("a"));
}

// The shipped file is the one every run reads: it must load and hold the documented defaults.
TEST_F(AppSettingsFile, TheShippedFileHoldsTheDefaults) {
  std::string error;
  ASSERT_TRUE(LoadSettings(gs::app::DefaultSettingsPath(), {}, error)) << error;
  EXPECT_EQ(eng::Settings::GetString("server_url"), "http://127.0.0.1:8787/");
  EXPECT_EQ(eng::Settings::GetString("remote_config_url", "unset"),
            "http://127.0.0.1:8787/megastompapp/remote_config");
  EXPECT_EQ(eng::Settings::GetString("app.identifier"), "com.morvik.gorgostomp");
  EXPECT_EQ(eng::Settings::GetString("app.version"), "1.0.0");
  // Here and in the lookups below that take a fallback, the fallback differs from the expected
  // value, so a key dropped from the shipped file fails instead of passing by default.
  EXPECT_FALSE(eng::Settings::GetBool("debug_keys", true));
  EXPECT_DOUBLE_EQ(eng::Settings::GetFloat("autoplay.skill", 0.0), 0.75);
  EXPECT_FALSE(eng::Settings::GetBool("autoplay.watch_ads", true));
  EXPECT_EQ(eng::Settings::GetInt("autoplay.spin_zone", 0), 3);
  EXPECT_EQ(eng::Settings::GetString("firebase.dependency_check"), "ok");
  for (const auto& [key, value] : eng::Settings::All()) {
    // rfind with position 0 tests only the start of the key, so this picks the keys that begin
    // with "device.".
    if (key.rfind("device.", 0) == 0) {
      EXPECT_EQ(value, "") << key << " overrides nothing by default";
    }
  }
}

// docs/settings.md lists exactly the keys of the shipped file: a key nothing reads is neither
// shipped nor documented, and a new key cannot go undocumented.
TEST_F(AppSettingsFile, TheDocsListExactlyTheKeysOfTheShippedFile) {
  const std::string file = gs::app::DefaultSettingsPath();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::map<std::string, std::string> shipped;
  std::string error;
  ASSERT_TRUE(FlattenSettingsJson(text.str(), file, shipped, error)) << error;

  // Swaps the tail of the path, so <root>/config/settings.json gives <root>/docs/settings.md. If
  // the tail is not found, substr keeps the whole path, and the check that the docs opened stops
  // the test and prints it.
  const std::string docsPath =
      file.substr(0, file.rfind("/config/settings.json")) + "/docs/settings.md";
  std::ifstream docs(docsPath);
  ASSERT_TRUE(docs.good()) << docsPath;
  std::set<std::string> documented;
  for (std::string line; std::getline(docs, line);) {
    if (line.rfind("## Set at run time", 0) == 0) break;  // those keys are not in the file
    // Only table rows whose first cell opens with a backtick count, which skips headings and
    // separator rows. The key starts at index 3: in "| `ads.fill_rate` |" the closing backtick is
    // at 16, so 13 characters are taken.
    if (line.rfind("| `", 0) != 0) continue;
    const size_t end = line.find('`', 3);
    if (end != std::string::npos) documented.insert(line.substr(3, end - 3));
  }
  for (const auto& [key, value] : shipped) {
    EXPECT_TRUE(documented.count(key)) << key << " is shipped but not documented";
  }
  for (const std::string& key : documented) {
    EXPECT_TRUE(shipped.count(key)) << key << " is documented but not in the shipped file";
  }
}

TEST(AppDataDir, CreatesAGivenFolderAndRefusesAFile) {
  TempDir dir("gs-app-datadir");
  std::string out;
  std::string error;
  // Neither a nor a/b exists yet, so both levels must be created. The trailing slash is dropped
  // from the result.
  ASSERT_TRUE(gs::app::ResolveDataDir(dir.file("a/b/"), out, error)) << error;
  EXPECT_EQ(out, dir.file("a/b"));
  struct stat st = {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  WriteFile(dir.file("plain"), "x");
  EXPECT_FALSE(gs::app::ResolveDataDir(dir.file("plain"), out, error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  // The parent here is a plain file, so the folder cannot be created, and the error must name the
  // path that was asked for.
  EXPECT_FALSE(gs::app::ResolveDataDir(dir.file("plain/sub"), out, error));
  EXPECT_NE(error.find("plain/sub"), std::string::npos) << error;
}

}  // namespace
