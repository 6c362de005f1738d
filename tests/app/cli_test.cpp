/*
 * Checks how command-line arguments become an Options value, how a run length turns into a frame
 * count, and how a preference's text is given a stored type. The tests are tables: each row goes
 * through the real function, and the parser rows pass through one helper that builds argv.
 * Accepted rows carry a callback that inspects the parsed Options, while rejected rows carry a
 * piece of text the error must contain. Options and error strings are fresh for every row, so rows
 * can be added or moved freely.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/prefs_command.h"
#include "app/run.h"

using gs::app::Command;
using gs::app::Options;
using gs::app::ParseArgs;
using gs::app::PrefsOp;
using gs::app::PrefsType;

namespace {

// Puts a program name in front, because the rows hold only what follows argv[0]. The pointers
// borrow the strings in args, so they are valid only while args lives, which covers the ParseArgs
// call. The array has no closing null pointer; its length is passed instead.
bool Parse(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::vector<const char*> argv = {"gorgostomp"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseArgs(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Labels a failing row with its command line. The separator depends on whether s is still empty,
// so {"prefs", "get"} gives "prefs get", and an empty argument after "--scene" shows only as a
// trailing space.
std::string Join(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

// The callback runs only after a successful parse, so it may dereference an optional such as
// o.frames when its own row passes that option.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};

TEST(AppCli, AcceptsTheDocumentedForms) {
  // The row with --help before --bogus expects Help, so a help request wins over an unknown option
  // that comes after it. Both "--name value" and "--name=value" spellings appear, and both must
  // fill the same fields.
  const std::vector<GoodCase> cases = {
      {{},
       [](const Options& o) {
         EXPECT_EQ(o.command, Command::Run);
         EXPECT_FALSE(o.headless);
         EXPECT_FALSE(o.seconds);
         EXPECT_FALSE(o.frames);
         EXPECT_DOUBLE_EQ(o.dt, 1.0 / 60.0);
         EXPECT_FALSE(o.seed);
         EXPECT_TRUE(o.dataDir.empty());
         EXPECT_TRUE(o.scene.empty());
         EXPECT_FALSE(o.stats);
       }},
      {{"--headless", "--stats", "--frames", "10"},
       [](const Options& o) {
         EXPECT_TRUE(o.stats);
         EXPECT_EQ(*o.frames, 10);
       }},
      {{"--headless", "--seconds", "3", "--trace", "t.jsonl", "--data-dir", "/tmp/x"},
       [](const Options& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_DOUBLE_EQ(*o.seconds, 3.0);
         EXPECT_EQ(o.traceFile, "t.jsonl");
         EXPECT_EQ(o.dataDir, "/tmp/x");
       }},
      {{"--headless", "--frames", "120", "--dt", "0.02", "--seed", "4294967295"},
       [](const Options& o) {
         EXPECT_EQ(*o.frames, 120);
         EXPECT_DOUBLE_EQ(o.dt, 0.02);
         EXPECT_TRUE(o.dtGiven);
         // This is 2^32 - 1, the largest seed accepted; the rejected table holds the next number,
         // 4294967296, to pin the other side of the limit.
         EXPECT_EQ(*o.seed, 4294967295u);
       }},
      {{"--seconds=2.5", "--seed=0", "--scene=Demo"},
       [](const Options& o) {
         EXPECT_FALSE(o.dtGiven) << "a windowed run without --dt follows the clock";
         EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
         EXPECT_EQ(*o.seed, 0u);
         EXPECT_EQ(o.scene, "Demo");
       }},
      {{"--set", "ads.fill_rate=0", "--set", "server_url=http://127.0.0.1:9/a=b", "--set",
        "empty="},
       [](const Options& o) {
         // Must be an ASSERT: the lines below index three entries, and a shorter vector would be
         // read out of bounds. Repeated --set options add up in the order given.
         ASSERT_EQ(o.sets.size(), 3u);
         EXPECT_EQ(o.sets[0], (std::pair<std::string, std::string>{"ads.fill_rate", "0"}));
         // Only the first '=' splits: URLs with queries keep theirs.
         EXPECT_EQ(o.sets[1].second, "http://127.0.0.1:9/a=b");
         EXPECT_EQ(o.sets[2].second, "");
       }},
      {{"--autoplay", "--script", "s.txt", "--config", "c.json", "--screenshot", "a.png", "--at",
        "1.5", "--opened-by-notification", "7"},
       [](const Options& o) {
         EXPECT_TRUE(o.autoplay);
         EXPECT_EQ(o.scriptFile, "s.txt");
         EXPECT_EQ(o.configFile, "c.json");
         EXPECT_EQ(o.screenshotFile, "a.png");
         EXPECT_DOUBLE_EQ(*o.screenshotAt, 1.5);
         EXPECT_EQ(o.openedByNotification, "7");
       }},
      {{"--seconds", "0"}, [](const Options& o) { EXPECT_DOUBLE_EQ(*o.seconds, 0.0); }},
      {{"--headless", "--help", "--bogus"},
       [](const Options& o) { EXPECT_EQ(o.command, Command::Help); }},
      {{"prefs", "list"},
       [](const Options& o) {
         EXPECT_EQ(o.command, Command::Prefs);
         EXPECT_EQ(o.prefsOp, PrefsOp::List);
       }},
      {{"prefs", "get", "coins", "--data-dir", "/d"},
       [](const Options& o) {
         EXPECT_EQ(o.prefsOp, PrefsOp::Get);
         EXPECT_EQ(o.prefsKey, "coins");
         // Options may follow the prefs operation and its key, or stand between prefs and the
         // operation as in the next row. Only prefs itself has to come first.
         EXPECT_EQ(o.dataDir, "/d");
       }},
      {{"prefs", "--data-dir", "/d", "set", "coins", "-5"},
       [](const Options& o) {
         EXPECT_EQ(o.prefsOp, PrefsOp::Set);
         EXPECT_EQ(o.prefsKey, "coins");
         EXPECT_EQ(o.prefsValue, "-5");  // a negative value is a value, not an option
         EXPECT_EQ(o.prefsType, PrefsType::Auto);
       }},
      {{"prefs", "set", "name", "42", "--string"},
       [](const Options& o) {
         EXPECT_EQ(o.prefsValue, "42");
         EXPECT_EQ(o.prefsType, PrefsType::String);
       }},
      {{"prefs", "set", "v", "", "--float", "--float"},
       [](const Options& o) {
         EXPECT_EQ(o.prefsValue, "");
         // Giving the same type flag twice is accepted. Two different ones, such as --int with
         // --string, are rejected in the other table.
         EXPECT_EQ(o.prefsType, PrefsType::Float);
       }},
      {{"prefs", "delete", "coins"},
       [](const Options& o) {
         EXPECT_EQ(o.prefsOp, PrefsOp::Delete);
         EXPECT_EQ(o.prefsKey, "coins");
       }},
      {{"prefs", "--help"}, [](const Options& o) { EXPECT_EQ(o.command, Command::Help); }},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(Join(c.args));
    Options o;
    std::string error;
    // ASSERT ends the whole test at the first row that fails to parse, so check is not called on
    // Options from a failed parse.
    ASSERT_TRUE(Parse(c.args, o, error)) << error;
    EXPECT_TRUE(error.empty());
    c.check(o);
  }
}

struct BadCase {
  std::vector<std::string> args;
  std::string mentions;  // the error names what is wrong
};

TEST(AppCli, RejectsMistakesWithAMessage) {
  // Some rows fail only as a combination. One second is a valid length, but with a step of 1e-300
  // it would need about 1e300 frames, far beyond a 64-bit count. Likewise --at is refused without
  // --screenshot, and --seconds cannot be joined with --frames.
  const std::vector<BadCase> cases = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"stray"}, "stray"},
      {{"--seconds"}, "--seconds needs a value"},
      {{"--headless", "--trace"}, "--trace needs a value"},
      {{"--set"}, "--set needs a value"},
      {{"--seconds", "abc"}, "abc"},
      {{"--seconds", "-1"}, "-1"},
      {{"--seconds", "3s"}, "3s"},
      {{"--seconds", "nan"}, "nan"},
      {{"--seconds", "inf"}, "inf"},
      {{"--seconds", "1e18"}, "1e18"},
      {{"--seconds", "1", "--dt", "1e-300"}, "more frames"},
      {{"--at", "1e10", "--screenshot", "a.png"}, "1e10"},
      {{"--frames", "1.5"}, "1.5"},
      {{"--frames", "-2"}, "-2"},
      {{"--frames", "99999999999999999999"}, "99999999999999999999"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "2"}, "--dt"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "4294967296"},
      {{"--at", "x", "--screenshot", "a.png"}, "--at"},
      {{"--seconds", "3", "--frames", "10"}, "not both"},
      {{"--at", "2"}, "--screenshot"},
      {{"--set", "novalue"}, "KEY=VALUE"},
      {{"--set", "=1"}, "KEY=VALUE"},
      {{"--scene", ""}, "--scene"},
      {{"--headless=yes"}, "takes no value"},
      {{"--stats=1"}, "--stats takes no value"},
      {{"--headless", "prefs", "list"}, "first"},
      {{"prefs"}, "list"},
      {{"prefs", "frobnicate"}, "frobnicate"},
      {{"prefs", "get"}, "KEY"},
      {{"prefs", "set", "coins"}, "VALUE"},
      {{"prefs", "get", "a", "b"}, "'b'"},
      {{"prefs", "list", "--int"}, "prefs set"},
      {{"prefs", "set", "k", "1", "--int", "--string"}, "only one"},
      {{"prefs", "list", "--data-dir"}, "--data-dir needs a value"},
      {{"prefs", "list", "--headless"}, "--headless"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(Join(c.args));
    Options o;
    std::string error;
    // EXPECT rather than ASSERT, so one wrongly accepted row still lets the remaining rows run.
    EXPECT_FALSE(Parse(c.args, o, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << "message: " << error;
  }
}

// Both parses share one Options object. The second must reset it, or headless and the a=1 entry
// from the first would still be there.
TEST(AppCli, ParseStartsFromCleanOptions) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless", "--set", "a=1"}, o, error));
  ASSERT_TRUE(Parse({"--frames", "1"}, o, error));
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.sets.empty());
}

// The count is seconds divided by dt, rounded up, but with room for floating-point noise: 0.05 /
// 0.02 is 2.5 and gives 3, while 180.00000000000003 must stay 180, where a bare ceil would give
// 181. An explicit frame count ignores dt, and with neither limit the result is empty, which
// differs from zero frames.
TEST(AppCli, FramesToRunRoundsSecondsUp) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int64_t> frames;
  };
  const std::vector<Case> cases = {
      {{"--seconds", "3"}, 180},  // 3 / (1/60) is 180.00000000000003 in doubles
      {{"--seconds", "1", "--dt", "0.1"}, 10},
      {{"--seconds", "0.05", "--dt", "0.02"}, 3},
      {{"--seconds", "0"}, 0},
      {{"--frames", "7", "--dt", "0.5"}, 7},
      {{"--headless"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    Options o;
    std::string error;
    ASSERT_TRUE(Parse(c.args, o, error)) << error;
    EXPECT_EQ(gs::app::FramesToRun(o), c.frames);
  }
}

// Auto tries the narrowest type first: an int that fits 32 bits, then a finite float, then a
// string. So 2147483648, one past the largest int, becomes a float, and 1e99, too large for a
// float, stays text. A type asked for by name has no such fallback: "1.5" as Int is an error.
TEST(AppPrefsCommand, ChoosesTheStoredType) {
  struct Case {
    PrefsType asked;
    std::string value;
    bool ok;
    // Compared only when ok is true; in the failing rows it is just a filler.
    PrefsType chosen;
  };
  const std::vector<Case> cases = {
      {PrefsType::Auto, "40", true, PrefsType::Int},
      {PrefsType::Auto, "-2147483648", true, PrefsType::Int},
      {PrefsType::Auto, "2147483648", true, PrefsType::Float},  // too big for an int
      {PrefsType::Auto, "0.5", true, PrefsType::Float},
      {PrefsType::Auto, "1e3", true, PrefsType::Float},
      {PrefsType::Auto, "nan", true, PrefsType::String},
      {PrefsType::Auto, "1e99", true, PrefsType::String},  // not a finite float
      {PrefsType::Auto, "Rex", true, PrefsType::String},
      {PrefsType::Auto, "", true, PrefsType::String},
      {PrefsType::Auto, " 4", true, PrefsType::String},
      {PrefsType::Int, "12", true, PrefsType::Int},
      {PrefsType::Int, "1.5", false, PrefsType::Int},
      {PrefsType::Int, "9999999999", false, PrefsType::Int},
      {PrefsType::Float, "3", true, PrefsType::Float},
      {PrefsType::Float, "inf", false, PrefsType::Float},
      {PrefsType::Float, "x", false, PrefsType::Float},
      {PrefsType::String, "12", true, PrefsType::String},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "' asked " + std::to_string(static_cast<int>(c.asked)));
    // No row expects Auto as the result, so a call that succeeds without setting chosen is caught.
    PrefsType chosen = PrefsType::Auto;
    std::string error;
    EXPECT_EQ(gs::app::ChoosePrefsType(c.asked, c.value, chosen, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(chosen, c.chosen);
    } else {
      EXPECT_NE(error.find(c.value), std::string::npos) << error;
    }
  }
}

}  // namespace
