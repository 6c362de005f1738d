// Full and read-only disks: the real binary on a data dir that is a small tmpfs, filled to the
// last byte or remounted read-only. The player keeps their level and coins in view, the game
// says once that progress will not be saved, plays, and exits 0; the store is never damaged.
//
// Mounting needs root; otherwise (or when the mount fails, as in a container without the
// capability) each case skips and says why.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(needle) != std::string::npos) ++n;
  }
  return n;
}

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = GameBinary();
    if (binary_.empty()) GTEST_SKIP() << "the game binary is not built";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root; not running as root";
    ::mkdir(mount_.c_str(), 0755);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=2m") != 0) {
      GTEST_SKIP() << "cannot mount a 2 MB tmpfs on " << mount_ << ": " << std::strerror(errno);
    }
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_ && ::umount2(mount_.c_str(), MNT_DETACH) != 0) {
      ADD_FAILURE() << "cannot unmount " << mount_ << ": " << std::strerror(errno);
    }
  }

  // Runs the binary with `args`; the exit code, its stdout in `stdout_` and both streams in
  // `output_`.
  int Game(const std::string& args) {
    const std::string out = dir_.file("out.txt");
    const std::string err = dir_.file("err.txt");
    const int status = std::system(
        (Quote(binary_) + " " + args + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    stdout_ = ReadAll(out);
    output_ = stdout_ + ReadAll(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool SetPref(const std::string& key, const std::string& value) {
    return Game("prefs set " + Quote(key) + " " + Quote(value) + " --data-dir " + Quote(data_)) ==
           0;
  }

  std::string GetPref(const std::string& key) {
    if (Game("prefs get " + Quote(key) + " --data-dir " + Quote(data_)) != 0) return "<missing>";
    std::string v = stdout_;
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  }

  // One headless run of the bot; the trace lives outside the small disk.
  Trace Play(double seconds) {
    const std::string trace = dir_.file("trace.jsonl");
    std::remove(trace.c_str());
    exitCode_ = Game("--headless --autoplay --seconds " + std::to_string(seconds) + " --trace " +
                     Quote(trace) + " --data-dir " + Quote(data_) + " --set autoplay.skill=1");
    return gs::testing::ReadTrace(trace);
  }

  // Writes zeros until the disk is full.
  void Fill() {
    std::FILE* f = std::fopen((mount_ + "/fill").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> block(64 * 1024, 0);
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }

  // The player's level and coins as the run saw them: the first level it started, and the
  // coin balance after its first payout, which must be the stored balance plus that payout.
  void ExpectProgressInView(const Trace& t, int scene, int coins) {
    const std::vector<Json> starts = t.Game("level_start");
    ASSERT_FALSE(starts.empty()) << Story(t, 0, -1);
    EXPECT_EQ(starts.front().value("template", ""), std::to_string(101 + scene))
        << "the run did not start at the stored level";
    const std::vector<Json> ends = t.Game("level_end");
    ASSERT_FALSE(ends.empty()) << Story(t, 0, -1);
    for (const Json& p : t.Of("pref")) {
      if (p.value("key", "") != "LifeTimeScore") continue;
      EXPECT_EQ(p.value("value", -1), coins + ends.front().value("payout", 0))
          << "the first payout was not added to the stored balance";
      return;
    }
    ADD_FAILURE() << "no coin balance reached the trace";
  }

  std::string binary_;
  TempDir dir_{"gs-rel-disk"};
  std::string mount_ = dir_.file("disk");
  std::string data_ = mount_ + "/data";
  bool mounted_ = false;
  int exitCode_ = -1;
  std::string stdout_;
  std::string output_;
};

TEST_F(SmallDisk, FullDiskKeepsTheProgressInViewAndSaysOnceItWillNotBeSaved) {
  ASSERT_TRUE(SetPref("current_scene", "2")) << output_;
  ASSERT_TRUE(SetPref("LifeTimeScore", "777")) << output_;
  Fill();

  const Trace t = Play(90);
  EXPECT_EQ(exitCode_, 0) << output_;
  ExpectProgressInView(t, 2, 777);
  EXPECT_EQ(CountLines(output_, "will not be saved"), 1) << output_;

  // With the space back, the store is whole and still holds what it held.
  ASSERT_EQ(std::remove((mount_ + "/fill").c_str()), 0);
  EXPECT_EQ(GetPref("current_scene"), "2");
  EXPECT_EQ(GetPref("LifeTimeScore"), "777");
}

TEST_F(SmallDisk, ReadOnlyDiskKeepsTheProgressAndLeavesTheStoreAlone) {
  // A previous run leaves real progress behind.
  const Trace first = Play(60);
  ASSERT_EQ(exitCode_, 0) << output_;
  ASSERT_FALSE(first.Game("level_end").empty()) << Story(first, 0, -1);
  const int scene = std::atoi(GetPref("current_scene").c_str());
  const int coins = std::atoi(GetPref("LifeTimeScore").c_str());
  ASSERT_GT(coins, 0) << "the first run paid nothing";

  ASSERT_EQ(::mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << "cannot remount read-only: " << std::strerror(errno);
  const std::string before = ReadAll(data_ + "/prefs.db");
  ASSERT_FALSE(before.empty());

  const Trace t = Play(90);
  EXPECT_EQ(exitCode_, 0) << output_;
  ExpectProgressInView(t, scene, coins);
  EXPECT_EQ(CountLines(output_, "will not be saved"), 1) << output_;
  EXPECT_EQ(ReadAll(data_ + "/prefs.db"), before) << "the read-only store changed";
  EXPECT_EQ(GetPref("current_scene"), std::to_string(scene));
  EXPECT_EQ(GetPref("LifeTimeScore"), std::to_string(coins));
}

}  // namespace
