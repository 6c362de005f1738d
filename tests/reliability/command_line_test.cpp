// Bad command lines: every mistake stops the real binary with exit code 2 and one line that says
// why, before anything runs (no window, no frames, no log lines). A parse mistake may add the
// usage hint "Run 'gorgostomp --help' for the options." as a second line; nothing else is allowed.
// None of them may wait: a FIFO given as a file is refused, not opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/reliability_util.h"
#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"

namespace {

// Compared with whole output lines for equality, so if the binary's hint changes by even one
// character, it counts as a second reason and breaks the rows that print it.
constexpr const char* kHint = "Run 'gorgostomp --help' for the options.";

// One row of the table: name becomes the test's name through CaseName, args becomes the command
// line after substitution, and says is searched for in the single reason line.
struct BadLine {
  // Must stay unique after CaseName turns punctuation and spaces into underscores, because gtest
  // refuses duplicate test names in one suite.
  const char* name;
  std::vector<std::string> args;  // "{tmp}" stands for the case's temp folder
  // Matched as a case-sensitive substring, so it should hold the words that tell this mistake from
  // the others.
  const char* says;               // a part of the one line
};

// Each row should hold a single mistake, since the test accepts just one reason line. Paths under
// {tmp} refer to entries the test body creates (file, dir, fifo and three JSON files); the none
// paths are left uncreated on purpose. A row that needs another entry must have it created there
// too.
const BadLine kCases[] = {
    // Flags and their values.
    {"unknown flag", {"--bogus"}, "unknown option '--bogus'"},
    {"stray word", {"--headless", "extra"}, "unexpected argument 'extra'"},
    {"value given to a switch", {"--headless=1"}, "--headless takes no value"},
    {"missing value at the end", {"--headless", "--seconds"}, "--seconds needs a value"},
    {"empty value", {"--seconds="}, "--seconds needs a number"},
    {"empty data dir", {"--data-dir", ""}, "--data-dir needs a value"},
    {"empty notification id", {"--opened-by-notification", ""}, "needs a value"},
    {"--set without KEY=", {"--set", "nokey"}, "--set needs KEY=VALUE"},
    // Numbers.
    {"non-numeric --seconds", {"--seconds", "abc"}, "not 'abc'"},
    {"negative --seconds", {"--seconds", "-1"}, "not '-1'"},
    {"huge --seconds", {"--seconds", "1e18"}, "not '1e18'"},
    {"NaN --seconds", {"--seconds", "nan"}, "not 'nan'"},
    {"infinite --seconds", {"--seconds", "inf"}, "not 'inf'"},
    {"--seconds and --frames", {"--seconds", "1", "--frames", "10"}, "not both"},
    {"negative --frames", {"--frames", "-3"}, "--frames needs a whole number"},
    {"fractional --frames", {"--frames", "1e3"}, "--frames needs a whole number"},
    {"zero --dt", {"--dt", "0"}, "--dt needs a frame time"},
    {"--dt over a second", {"--dt", "2"}, "--dt needs a frame time"},
    {"more frames than a run counts", {"--seconds", "1e9", "--dt", "1e-7"}, "more frames"},
    {"--seed over 32 bits", {"--seed", "99999999999"}, "--seed needs a whole number"},
    {"--at without --screenshot", {"--at", "5"}, "--at goes with --screenshot"},
    {"non-numeric --at", {"--screenshot", "{tmp}/x.png", "--at", "abc"}, "not 'abc'"},
    {"negative --at", {"--screenshot", "{tmp}/x.png", "--at", "-1"}, "not '-1'"},
    {"huge --at", {"--screenshot", "{tmp}/x.png", "--at", "1e10"}, "not '1e10'"},
    {"NaN --at", {"--screenshot", "{tmp}/x.png", "--at", "nan"}, "not 'nan'"},
    // Files and folders the run is given.
    {"--script of a directory", {"--headless", "--script", "{tmp}/dir"}, "it is a directory"},
    {"--script of a missing file", {"--headless", "--script", "{tmp}/none.txt"}, "No such file"},
    {"--script of a FIFO", {"--headless", "--script", "{tmp}/fifo"}, "it is a FIFO"},
    {"--trace into a missing folder",
     {"--headless", "--trace", "{tmp}/none/t.jsonl"},
     "cannot write the trace file"},
    {"--trace of a directory", {"--headless", "--trace", "{tmp}/dir"}, "cannot write the trace"},
    {"--trace of a FIFO nobody reads", {"--headless", "--trace", "{tmp}/fifo"}, "FIFO"},
    {"--screenshot under a file",
     {"--seconds", "1", "--screenshot", "{tmp}/file/x.png"},
     "cannot write the screenshot"},
    {"--screenshot of a directory",
     {"--seconds", "1", "--screenshot", "{tmp}/dir"},
     "it is a folder"},
    {"--config missing", {"--headless", "--config", "{tmp}/none.json"}, "No such file"},
    {"--config of a directory", {"--headless", "--config", "{tmp}/dir"}, "it is a directory"},
    {"--config of a FIFO", {"--headless", "--config", "{tmp}/fifo"}, "it is a FIFO"},
    {"--config not JSON", {"--headless", "--config", "{tmp}/broken.json"}, "is not valid JSON"},
    {"--config not an object", {"--headless", "--config", "{tmp}/array.json"}, "one JSON object"},
    {"--config with a key twice", {"--headless", "--config", "{tmp}/twice.json"}, "given twice"},
    {"--data-dir of a file", {"--headless", "--data-dir", "{tmp}/file"}, "it is not a folder"},
    {"--data-dir that cannot be made",
     {"--headless", "--data-dir", "{tmp}/file/sub"},
     "cannot be created"},
    {"unknown scene", {"--headless", "--scene", "NoSuch"}, "unknown scene 'NoSuch'"},
    // The prefs subcommand.
    {"prefs without a command", {"prefs"}, "prefs needs a command"},
    {"unknown prefs command", {"prefs", "frob"}, "unknown prefs command 'frob'"},
    {"prefs get without a key", {"prefs", "get"}, "prefs get needs a KEY"},
    {"prefs set without a value", {"prefs", "set", "k"}, "needs a KEY and a VALUE"},
    {"prefs get with an extra word", {"prefs", "get", "a", "b"}, "unexpected 'b'"},
    {"prefs type flag outside set", {"prefs", "list", "--int"}, "go with prefs set only"},
    {"prefs after a flag", {"--headless", "prefs", "list"}, "'prefs' must come first"},
    {"prefs set --int of a word", {"prefs", "set", "k", "abc", "--int"}, "not a 32-bit integer"},
    {"prefs set --int beyond 32 bits",
     {"prefs", "set", "k", "99999999999", "--int"},
     "not a 32-bit integer"},
    {"prefs set --float of a word", {"prefs", "set", "k", "x", "--float"}, "not a finite"},
    {"prefs on a data dir that is a file",
     {"prefs", "list", "--data-dir", "{tmp}/file"},
     "it is not a folder"},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BadLine.
// Without it, failures would show the parameter as raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

void Write(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the binary is started.
  std::ofstream(path) << text;
}

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, ExitsTwoWithOneLine) {
  const std::string binary = GameBinary();
  if (binary.empty()) GTEST_SKIP() << "the gorgostomp binary is not built";
  // If a window is opened after all, it is an offscreen one and the run still ends.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The final 1 overwrites a value already set by the user's shell. The setting stays in this
  // process for the tests that run after it.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir tmp("gs-cli");
  // Serves two kinds of row: a file where a folder is expected, and a parent such as file/sub,
  // under which nothing can be created.
  Write(tmp.file("file"), "x");
  Write(tmp.file("broken.json"), "{");
  Write(tmp.file("array.json"), "[1]");
  // Well-formed JSON syntax with a repeated key, so it gets past a pure syntax check, unlike
  // broken.json.
  Write(tmp.file("twice.json"), "{\"a\": 1, \"a\": 2}");
  mkdir(tmp.file("dir").c_str(), 0755);
  // Checked because without the FIFO its rows would meet a missing path and test a different
  // mistake. No other process opens it, so a plain blocking open would hang until the time limit.
  ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0644), 0);

  const BadLine& c = GetParam();
  std::vector<std::string> args;
  bool hasDataDir = false;
  // Taken by value because the substitution edits it, while the table row is const.
  for (std::string a : c.args) {
    // The 5 is the length of "{tmp}". With a temp folder /tmp/a, "{tmp}/file/sub" becomes
    // "/tmp/a/file/sub". Only the first marker in an argument is replaced.
    if (const size_t at = a.find("{tmp}"); at != std::string::npos) a.replace(at, 5, tmp.path());
    // Only the separate-word form is recognised; a row written as --data-dir=X would be given a
    // second folder below.
    hasDataDir = hasDataDir || a == "--data-dir";
    args.push_back(a);
  }
  if (!hasDataDir) {
    // After "prefs ..." (it must come first), else in front, so a flag left without its value
    // stays the last word.
    const auto at = !args.empty() && args[0] == "prefs" ? args.end() : args.begin();
    // {"--headless", "--seconds"} becomes --data-dir, folder, --headless, --seconds, so --seconds
    // still lacks its value. {"prefs", "get"} gets the pair at its end. The row that starts with
    // --headless and then prefs takes the front branch, which keeps prefs out of first place.
    args.insert(at, {"--data-dir", tmp.file("data")});
  }
  const gs::reliability::Finished f =
      gs::reliability::RunBinary(binary, args, tmp.file("out.txt"), std::chrono::seconds(30));
  // Fatal, because the exit code and output of a run that had to be cut off say nothing about the
  // mistake.
  ASSERT_FALSE(f.timedOut) << "the binary was still running after 30 s";
  EXPECT_EQ(f.exitCode, 2) << f.output;
  std::istringstream in(f.output);
  std::vector<std::string> reasons;
  for (std::string line; std::getline(in, line);) {
    // The hint is dropped wherever it appears and is never required, so rows need not state
    // whether their mistake prints it.
    if (line.empty() || line == kHint) continue;
    reasons.push_back(line);
  }
  // Fatal, because the checks below index the first element. Any stray log line also lands in this
  // list and raises the count.
  ASSERT_EQ(reasons.size(), 1u) << "want one line, got:\n" << f.output;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  EXPECT_EQ(reasons[0].rfind("gorgostomp: ", 0), 0u) << reasons[0];
  EXPECT_NE(reasons[0].find(c.says), std::string::npos) << reasons[0];
}

// gtest allows only letters, digits and underscores here: "--dt over a second" becomes
// "__dt_over_a_second".
std::string CaseName(const ::testing::TestParamInfo<BadLine>& info) {
  std::string out;
  for (const char* p = info.param.name; *p; ++p) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return out;
}

// The names come out as Table/BadCommandLine.ExitsTwoWithOneLine/unknown_flag, which lets a filter
// run a single row.
INSTANTIATE_TEST_SUITE_P(Table, BadCommandLine, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
