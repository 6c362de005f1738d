// `gorgostomp notifications list` and `deliver` on a data dir, run as the real binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/game_binary.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test works in its own temporary data directory and judges the binary by exit code and
// stdout. Runs share state only through that directory, so the order of calls matters: the first
// test seeds the schedule by hand, then lists, delivers and lists again, while the second lets a
// headless game run write it.
struct Result {
  int code = -1;
  std::string out;
};

// The shell splits `args`, so values must hold no spaces. Dropping stderr keeps log lines out of
// the exact output comparisons. The code stays -1 if the pipe can't open.
Result RunBinary(const std::string& args) {
  Result r;
  FILE* p = popen((GameBinary() + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  // pclose returns a wait status, not the exit code: an exit with 2 typically arrives as 512. A
  // child killed by a signal has no exit code and yields -1.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(NotificationsCommand, ListShowsTheScheduleAndDeliverPostsWhatIsDueOnce) {
  if (GameBinary().empty()) GTEST_SKIP() << "the game binary is not built";
  TempDir dir("gs-notify-e2e");
  // One reminder long past due, one far in the future.
  std::ofstream(dir.path() + "/notifications.json") << R"({"version": 1, "entries": [
    {"id": 30004, "tag": "1d", "title": "It's time", "body": "b", "icon": "icon_large_0",
     "channel": "default_channel", "due_utc": 1709373600, "posted": false, "handle": 0},
    {"id": 30007, "tag": "7d", "title": "Gems", "body": "b", "icon": "icon_large_0",
     "channel": "default_channel", "due_utc": 4102444800, "posted": false, "handle": 0}]})";
  const std::string common = " --data-dir " + dir.path() + " --set notifications.poster=record";

  Result list = RunBinary("notifications list" + common);
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out,
            "30004\t1d\tIt's time\t2024-03-02T10:00:00Z\tpending\n"
            "30007\t7d\tGems\t2100-01-01T00:00:00Z\tpending\n");

  Result first = RunBinary("notifications deliver" + common);
  EXPECT_EQ(first.code, 0);
  // Only 30004 is due; 30007 waits until 2100.
  EXPECT_EQ(first.out, "posted 30004 1d\n");
  // This is a new process, so it can know about the first delivery only from the data directory.
  Result second = RunBinary("notifications deliver" + common);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "") << "a posted reminder is not posted again";
  EXPECT_NE(RunBinary("notifications list" + common).out.find("1d\tIt's time\t2024-03-02T10:00:00Z\tposted"),
            std::string::npos);

  EXPECT_EQ(RunBinary("notifications frobnicate" + common).code, 2);
}

TEST(NotificationsCommand, AGameRunWritesTheScheduleThatListShows) {
  if (GameBinary().empty()) GTEST_SKIP() << "the game binary is not built";
  TempDir dir("gs-notify-e2e");
  Result run = RunBinary("--headless --seconds 6 --data-dir " + dir.path() +
                         " --set remote_config_url= --set notifications.poster=record");
  ASSERT_EQ(run.code, 0);
  const std::string out = RunBinary("notifications list --data-dir " + dir.path()).out;
  // Matching id, tab and tag together ties each tag to its id; due times are left unchecked.
  for (const char* id : {"30004\t1d", "30005\t2d", "30006\t5d", "30007\t7d"}) {
    EXPECT_NE(out.find(id), std::string::npos) << id << " in:\n" << out;
  }
}

}  // namespace
