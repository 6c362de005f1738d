// Runs the real gorgostomp binary, as a player, CI or a tool would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

// Handed to posix_spawn, so the child sees variables that a test has set with setenv.
extern char** environ;

namespace {

using Json = nlohmann::json;

// A missing file reads as an empty string, which lets a test poll for a file that the binary has
// yet to create.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // binary starts.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Result {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// A run is Start() followed by Wait(), and RunBinary() does both. Each run of a test writes to the
// same two output files, so runs go one after another and a Result must be taken before the next
// Start().
class AppBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("GS_TEST_BINARY_DIR");
    // A skip in SetUp() also keeps the test body from running, so the tests may count on binary_
    // being executable.
    if (!dir || !*dir) GTEST_SKIP() << "GS_TEST_BINARY_DIR is not set (run through ctest)";
    binary_ = std::string(dir) + "/gorgostomp";
    if (access(binary_.c_str(), X_OK) != 0) GTEST_SKIP() << binary_ << " is not built";
  }

  // Starts the binary with its stdout and stderr going to files in the temp dir.
  pid_t Start(const std::vector<std::string>& args) {
    std::vector<char*> argv = {binary_.data()};
    // argv needs writable char pointers, which the const args cannot give. The copy is complete
    // before its pointers are taken, and it outlives the spawn.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to a file, emptied on each start. Unlike a pipe, a file cannot fill up and
    // stall the child while nobody reads.
    posix_spawn_file_actions_addopen(&actions, 1, outPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and it takes the path as given, without
    // searching PATH.
    int rc = posix_spawn(&pid, binary_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "posix_spawn failed";
    return rc == 0 ? pid : -1;
  }

  // A run that blocks (say, opening a FIFO) is killed after a generous while, so the test
  // fails on its exit code instead of hanging the suite; this is a guard, not a timing check.
  Result Wait(pid_t pid) {
    Result r;
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pid_t done = 0;
    // With WNOHANG, 0 means that the child is still running. The check on pid covers a failed
    // Start(), whose -1 would make waitpid take any child.
    while (pid > 0 && (done = waitpid(pid, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) {
        kill(pid, SIGKILL);
        // Reaps the killed child. done is still 0 here, so exitCode stays -1 and the caller's
        // check fails as well.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the run did not end; killed it";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == pid && WIFEXITED(status)) {
      r.exitCode = WEXITSTATUS(status);
    }
    r.out = ReadFile(outPath());
    r.err = ReadFile(errPath());
    return r;
  }

  Result RunBinary(const std::vector<std::string>& args) { return Wait(Start(args)); }

  // Every line of a trace, parsed; a line that is not a JSON object fails the test.
  std::vector<Json> ReadTrace(const std::string& path) {
    std::vector<Json> lines;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
      // Parsed without exceptions, so a broken line is reported with its text and the remaining
      // lines are still checked.
      Json j = Json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object()) << "not a JSON object: " << line;
      if (!j.is_object()) continue;
      EXPECT_TRUE(j.contains("t") && j["t"].is_number()) << line;
      EXPECT_TRUE(j.contains("frame") && j["frame"].is_number_integer()) << line;
      EXPECT_TRUE(j.contains("kind") && j["kind"].is_string()) << line;
      lines.push_back(std::move(j));
    }
    return lines;
  }

  std::string outPath() const { return tmp_.file("stdout.txt"); }
  std::string errPath() const { return tmp_.file("stderr.txt"); }

  std::string binary_;
  // googletest builds a new fixture object for each test, so no test sees another's data dir or
  // output.
  TempDir tmp_{"gs-app-bin"};
};

TEST_F(AppBinary, HeadlessRunTracesTheDemoSceneAndItsEvents) {
  const std::string trace = tmp_.file("t.jsonl");
  Result r = RunBinary({"--headless", "--seconds", "3", "--scene", "Demo", "--trace", trace,
                        "--data-dir", tmp_.file("data")});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::vector<Json> lines = ReadTrace(trace);
  int scenes = 0;
  std::vector<int64_t> ticks;
  std::vector<int64_t> gates;
  // Starts below zero so that a first line at time 0 passes.
  double lastT = -1.0;
  for (const Json& j : lines) {
    EXPECT_GE(j["t"].get<double>(), lastT) << "game time never goes back";
    lastT = j["t"].get<double>();
    if (j["kind"] == "scene") {
      ++scenes;
      EXPECT_EQ(j.value("name", ""), "Demo");
      // The fallback is 0, so a scene line without an index fails too.
      EXPECT_EQ(j.value("index", 0), -1) << "the demo is outside the build order";
    }
    if (j["kind"] == "game" && j.value("name", "") == "demo_tick") ticks.push_back(j["n"]);
    if (j["kind"] == "game" && j.value("name", "") == "demo_trigger") gates.push_back(j["count"]);
  }
  EXPECT_EQ(scenes, 1);
  ASSERT_FALSE(ticks.empty()) << "no game events in the trace";
  // The ticks must read 1, 2, 3 and so on, which catches a lost, repeated or reordered event.
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], static_cast<int64_t>(i + 1));
  // The player passes all five gates within 2.5 s, each entered once.
  EXPECT_EQ(gates, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  // The small margin allows for rounding when frame times are added up.
  EXPECT_LE(lastT, 3.0 + 1e-6) << "a 3 s run stays within 3 s of game time";
  EXPECT_TRUE(std::ifstream(tmp_.file("data/prefs.db")).good()) << "the data dir was not used";
}

TEST_F(AppBinary, ADefaultRunBootsThroughTheLoaderIntoTheRunner) {
  const std::string trace = tmp_.file("boot.jsonl");
  Result r = RunBinary(
      {"--headless", "--seconds", "4", "--trace", trace, "--data-dir", tmp_.file("data")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::pair<std::string, double>> scenes;
  for (const Json& j : ReadTrace(trace)) {
    if (j["kind"] == "scene") scenes.emplace_back(j.value("name", ""), j["t"].get<double>());
  }
  // Fatal, because the lines below index both entries. The four-second run leaves a second after
  // the expected scene change at 3.
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].first, "Loader");
  EXPECT_EQ(scenes[1].first, "Gorgostomp");
  EXPECT_NEAR(scenes[1].second, 3.0, 0.05) << "the loading bar runs for three seconds";
}

TEST_F(AppBinary, SameSeedSameTrace) {
  // Fresh data dirs and only the simulation's own lines: wall-clock stamps and HTTP timing in
  // the service reports differ from run to run by design.
  auto simLines = [](const std::vector<Json>& lines) {
    std::vector<std::string> out;
    for (const Json& j : lines)
      if (j["kind"] == "game" || j["kind"] == "scene") out.push_back(j.dump());
    // dump() writes the keys of a plain nlohmann::json in sorted order, so equal events give equal
    // text.
    return out;
  };
  std::vector<std::string> runs[2];
  // Each run has its own data dir, so the second cannot start from what the first one saved.
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    // No remote-config fetch: when its answer (or failure) lands depends on the wall clock.
    ASSERT_EQ(RunBinary({"--headless", "--frames", "150", "--seed", "7", "--set",
                         "remote_config_url=", "--data-dir", tmp_.file("data" + n), "--trace",
                         tmp_.file(n + ".jsonl")})
                  .exitCode,
              0);
    runs[i] = simLines(ReadTrace(tmp_.file(n + ".jsonl")));
  }
  // Without this, two traces with no simulation lines at all would compare equal.
  EXPECT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(AppBinary, SetupMistakesExitTwoAndSayWhy) {
  WriteFile(tmp_.file("bad.json"), "{\"ads\": {\"fill_rate\": }");
  // The first line is valid and the second is not, so the expected "bad_script.txt:2" also checks
  // that the error names the right line, counted from one.
  WriteFile(tmp_.file("bad_script.txt"), "{\"t\":1.0,\"tap\":[1,2]}\n{\"t\": oops}\n");
  // An ordinary file, passed below as the data dir.
  WriteFile(tmp_.file("plain"), "x");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Each case pairs a command line with text that its error must contain, usually the offending
  // argument, so that an exit with 2 for some other reason does not pass.
  const std::vector<Case> cases = {
      {{"--headless", "--bogus"}, "--bogus"},
      {{"--headless", "--seconds", "soon"}, "soon"},
      {{"--headless", "--frames", "1", "--config", tmp_.file("bad.json")}, "bad.json"},
      {{"--headless", "--frames", "1", "--config", tmp_.file("none.json")}, "none.json"},
      {{"--headless", "--frames", "1", "--scene", "Nowhere"}, "Nowhere"},
      {{"--headless", "--frames", "1", "--set", "oops"}, "KEY=VALUE"},
      {{"--headless", "--frames", "1", "--script", tmp_.file("bad_script.txt")},
       "bad_script.txt:2"},
      {{"--headless", "--frames", "1", "--data-dir", tmp_.file("plain")}, "plain"},
      {{"--headless", "--frames", "1", "--trace", tmp_.file("no/such/dir/t.jsonl")}, "t.jsonl"},
      {{"prefs", "set", "coins", "lots", "--int"}, "lots"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // A case that brings its own data dir keeps it; the others get one inside the temp dir.
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
      args.insert(args.end(), {"--data-dir", tmp_.file("data")});
    }
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    Result r = RunBinary(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("gorgostomp: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

// The lines of stderr, without the usage hint that follows a command-line mistake.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    // Only the usage hint and empty lines are dropped, so tests that expect exactly one line
    // notice any extra message.
    if (!line.empty() && line.rfind("Run 'gorgostomp --help'", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Makes `path` into something that is not a regular file.
void MakeNotAFile(const std::string& kind, const std::string& path) {
  if (kind == "a directory") {
    std::filesystem::create_directory(path);
  } else if (kind == "a FIFO") {
    // A fatal assertion in a helper leaves only the helper: the test is marked as failed, but its
    // body goes on.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  } else {
    // Any other kind ends up here. Nothing creates the ".gone" target beforehand, so the link
    // dangles when the binary starts.
    std::filesystem::create_symlink(path + ".gone", path);
  }
}

// The first text selects the branch in MakeNotAFile and must match it exactly; the second is the
// reason expected on stderr.
const std::vector<std::pair<std::string, std::string>> kNotAFile = {
    {"a directory", "it is a directory"},
    {"a FIFO", "it is a FIFO"},
    {"a dangling link", "it is a link to nothing"},
};

TEST_F(AppBinary, ScriptOrConfigThatIsNotAFileExitsTwoWithOneLine) {
  for (const char* flag : {"--script", "--config"}) {
    for (const auto& [kind, reason] : kNotAFile) {
      SCOPED_TRACE(std::string(flag) + " " + kind);
      // The reason's length gives each kind its own path: 17 for the directory, 12 for the FIFO
      // and 23 for the link, hence "script-17". Adding 2 to flag skips the dashes.
      const std::string path = tmp_.file(std::string(flag + 2) + "-" + std::to_string(reason.size()));
      MakeNotAFile(kind, path);
      // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
      // binary that tried would be killed by Wait() and fail the exit code check.
      Result r = RunBinary({"--headless", "--frames", "1", flag, path, "--data-dir",
                            tmp_.file("data")});
      EXPECT_EQ(r.exitCode, 2);
      const std::vector<std::string> lines = ErrorLines(r.err);
      // Fatal because lines[0] is read next. It ends the whole test, not just this combination.
      ASSERT_EQ(lines.size(), 1u) << r.err;
      EXPECT_EQ(lines[0].rfind("gorgostomp: ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
    }
  }
}

TEST_F(AppBinary, OutOfRangeNumbersAndAnUnwritableTraceExitTwoWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // Several values sit just past a limit: 9223372036854775808 is INT64_MAX plus one, and
  // 4294967296 is one more than 32 bits hold. 1e-400 is too small for a double, whereas 1e-300 is
  // a valid one that would ask for about 1e300 frames in a second.
  const std::vector<Case> cases = {
      {{"--seconds", "1e18"}, "1e18"},  // once overflowed to 0 frames and exited 0
      {{"--seconds", "1000000001"}, "--seconds"},
      {{"--seconds", "1", "--dt", "1e-300"}, "more frames"},
      {{"--frames", "9223372036854775808"}, "9223372036854775808"},
      {{"--dt", "1e-400"}, "--dt"},
      {{"--dt", "1.0000001"}, "--dt"},
      {{"--at", "1e18", "--screenshot", "x.png"}, "--at"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "1e3"}, "--seed"},
      {{"--trace", "/nonexistent/x"}, "/nonexistent/x"},
  };
  for (const Case& c : cases) {
    // The shared flags go around those of the case, so the cases list only what is wrong.
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--data-dir", tmp_.file("data")});
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    Result r = RunBinary(args);
    EXPECT_EQ(r.exitCode, 2);
    const std::vector<std::string> lines = ErrorLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("gorgostomp: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
  }
}

// Files of the data dir replaced by something that is not a file: the game logs, falls back and
// plays on; none of them may block the start (a FIFO used to).
TEST_F(AppBinary, DataDirFilesThatAreNotFilesDoNotStopTheGame) {
  for (const char* file : {"eventsvault.json", "analytics.jsonl", "remote_config.json",
                           "device_id"}) {
    for (const auto& [kind, reason] : kNotAFile) {
      SCOPED_TRACE(std::string(file) + " as " + kind);
      // Every combination gets a fresh data dir, such as "data-device_id-12" for the FIFO, so
      // nothing left by an earlier run can help or hinder it.
      const std::string data = tmp_.file(std::string("data-") + file + "-" +
                                         std::to_string(reason.size()));
      std::filesystem::create_directories(data);
      MakeNotAFile(kind, data + "/" + file);
      Result r = RunBinary({"--headless", "--autoplay", "--seconds", "3", "--data-dir", data});
      // A run that hangs on one of these files is killed by Wait() and shows up here as -1.
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
  }
}

TEST_F(AppBinary, HelpPrintsTheUsage) {
  Result r = RunBinary({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("usage: gorgostomp"), std::string::npos);
  EXPECT_NE(r.out.find("prefs list"), std::string::npos);
}

TEST_F(AppBinary, ScriptAndNotificationFlagsRun) {
  // The script mixes a comment, a blank line, a tap and a key press. Both events fall within the
  // 1.5 seconds of the run, so they come due before it ends.
  WriteFile(tmp_.file("taps.txt"),
            "# two taps\n{\"t\":0.5,\"tap\":[360,640]}\n\n"
            "{\"t\":1.0,\"key\":\"Space\"}\n");
  Result r =
      RunBinary({"--headless", "--seconds", "1.5", "--script", tmp_.file("taps.txt"),
                 "--opened-by-notification", "3", "--autoplay", "--data-dir", tmp_.file("data")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(AppBinary, WindowedRunWritesAScreenshotOffscreen) {
  // CI has no display: SDL's offscreen driver gives the same GL frames without one.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Set in the test process itself and inherited by the child through environ. Both settings stay
  // in force for later tests in the same process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string shot = tmp_.file("shot.png");
  Result r = RunBinary({"--frames", "30", "--screenshot", shot, "--at", "0.1", "--data-dir",
                        tmp_.file("data")});
  // Only a setup failure that mentions the window counts as a machine without graphics; any other
  // failure still fails the test.
  if (r.exitCode == 2 && r.err.find("window") != std::string::npos) {
    GTEST_SKIP() << "no GL context on this machine: " << r.err;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string png = ReadFile(shot);
  // Guards the reads below, which go up to byte 23.
  ASSERT_GT(png.size(), 24u);
  // The PNG signature starts with a non-text byte, so the letters are at positions 1 to 3.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The IHDR chunk holds the size, big-endian, at bytes 16..23.
  auto be32 = [&](size_t at) {
    // Each byte goes through unsigned char first, because a signed char of 0x80 or more would set
    // the upper bits. The width 720 is stored as 00 00 02 D0, that is 2 * 256 + 208.
    return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 720u);
  EXPECT_EQ(be32(20), 1280u);
}

TEST_F(AppBinary, SigtermEndsAnOpenEndedRunCleanly) {
  const std::string trace = tmp_.file("t.jsonl");
  // Neither --seconds nor --frames is given, so the run has no end of its own and stops on the
  // signal.
  pid_t pid =
      Start({"--headless", "--scene", "Demo", "--trace", trace, "--data-dir", tmp_.file("data")});
  // Must be fatal: Start() answers -1 on failure, and kill(-1, SIGTERM) would signal every process
  // that the user may signal.
  ASSERT_GT(pid, 0);
  // The trace shows the first finished frame (its tick lines come a second of game time in);
  // by then the handlers are in place.
  bool running = false;
  // Polls for at least 30 seconds, 3000 rounds of 10 ms, and stops as soon as the tick appears.
  for (int i = 0; i < 3000 && !running; ++i) {
    running = ReadFile(trace).find("demo_tick") != std::string::npos;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(running) << "the run never got going";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  Result r = Wait(pid);
  // Exit code 0 shows that the signal was handled. The default action of SIGTERM would kill the
  // process, and Wait() would report -1.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string text = ReadFile(trace);
  // back() on an empty string is undefined, so this check has to come first and be fatal.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "the trace ends with a whole line";
  // Called for its checks alone: every line, the last included, must be a complete JSON object.
  ReadTrace(trace);
}

TEST_F(AppBinary, PrefsRoundTripThroughTheBinary) {
  const std::string data = tmp_.file("data");
  // Each call is a process of its own, so a value read back must have gone through the data dir.
  // args is taken by value because the lambda adds to it.
  auto prefs = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "prefs");
    args.insert(args.end(), {"--data-dir", data});
    return RunBinary(args);
  };
  // Without a type flag the type follows from the text, as the listing below shows: 40 becomes an
  // int, 0.5 a float and "Rex the Third" a string. --string keeps 42 a string.
  EXPECT_EQ(prefs({"set", "coins", "40"}).exitCode, 0);
  EXPECT_EQ(prefs({"set", "volume", "0.5"}).exitCode, 0);
  EXPECT_EQ(prefs({"set", "name", "42", "--string"}).exitCode, 0);
  EXPECT_EQ(prefs({"set", "dino", "Rex the Third"}).exitCode, 0);
  // The value starts with a dash and must not be mistaken for an option.
  EXPECT_EQ(prefs({"set", "debt", "-7"}).exitCode, 0);

  Result got = prefs({"get", "coins"});
  EXPECT_EQ(got.exitCode, 0);
  EXPECT_EQ(got.out, "40\n");
  EXPECT_EQ(prefs({"get", "dino"}).out, "Rex the Third\n");

  Result list = prefs({"list"});
  EXPECT_EQ(list.exitCode, 0);
  // The whole output is compared, which fixes the tab-separated format and the order: by key, not
  // in the order of the set calls above.
  EXPECT_EQ(list.out,
            "coins\tint\t40\n"
            "debt\tint\t-7\n"
            "dino\tstring\tRex the Third\n"
            "name\tstring\t42\n"
            "volume\tfloat\t0.5\n");

  // A tab or newline inside a key or value would break the line format: they are escaped.
  EXPECT_EQ(prefs({"set", "tab\tkey", "two\nlines\\", "--string"}).exitCode, 0);
  Result escaped = prefs({"list"});
  // In the expected text, the tab inside the key is a backslash and a t, while the tabs between
  // the columns are real.
  EXPECT_NE(escaped.out.find("tab\\tkey\tstring\ttwo\\nlines\\\\\n"), std::string::npos)
      << escaped.out;
  // The delete takes the key as it was set, with a real tab, not in the escaped form that the list
  // prints.
  EXPECT_EQ(prefs({"delete", "tab\tkey"}).exitCode, 0);

  // Setting an existing key replaces its value.
  EXPECT_EQ(prefs({"set", "coins", "41"}).exitCode, 0);
  EXPECT_EQ(prefs({"get", "coins"}).out, "41\n");

  EXPECT_EQ(prefs({"delete", "coins"}).exitCode, 0);
  Result gone = prefs({"get", "coins"});
  // A missing key exits with 1, apart from the 2 used for command-line mistakes, and leaves stdout
  // empty, so a script cannot take the message for a value.
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_NE(gone.err.find("no such key"), std::string::npos) << gone.err;
  Result again = prefs({"delete", "coins"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("no such key"), std::string::npos) << again.err;
  EXPECT_EQ(prefs({"list"}).out.find("coins"), std::string::npos);
}

}  // namespace
