// The desktop notification schedule: replace by id, persistence, delivery once, a clock moved
// backwards, a damaged file and a missing notification service.
#include "platform/notify/notify.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/core/log.h"
#include "platform/clock/clock.h"
#include "tests/support/temp_dir.h"

namespace {

using plat::notify::DesktopNotifications;
using plat::notify::RecordingPoster;

constexpr int64_t kNow = 1'709'287'200;  // 2024-03-01 10:00:00 UTC
constexpr int64_t kDay = 86400;

// Holds the clock at a fixed time and keeps one data directory per test, so several Open calls act
// like successive or parallel processes sharing one schedule file.
class Schedule : public ::testing::Test {
 protected:
  void SetUp() override { plat::Clock::SetNowForTests(kNow); }
  void TearDown() override { plat::Clock::SetNowForTests(std::nullopt); }

  // A new process on the same data dir, with a fresh recording poster.
  std::unique_ptr<DesktopNotifications> Open() {
    auto p = std::make_unique<RecordingPoster>();
    // The notifications object owns the poster, so this pointer is valid only while that object
    // lives. Each Open points it at the newest poster.
    poster = p.get();
    return std::make_unique<DesktopNotifications>(dir.path(), std::move(p));
  }
  void Add(DesktopNotifications& c, int32_t id, int64_t delay) {
    // The delay is in seconds from the current clock, so a delay of 0 is due at once.
    c.Schedule(id, "t" + std::to_string(id), "Title", "Body", delay, "icon_large_0",
               "default_channel");
  }

  TempDir dir{"gs-notify"};
  RecordingPoster* poster = nullptr;
};

TEST_F(Schedule, SettingAnIdAgainReplacesItsEntryAndTheFileSurvivesARestart) {
  {
    auto c = Open();
    Add(*c, 30004, kDay);
    Add(*c, 30005, 2 * kDay);
    // The 100 s shift tells the two settings apart: the first was due at kNow + 86400, the second
    // at kNow + 86500.
    plat::Clock::SetNowForTests(kNow + 100);
    Add(*c, 30004, kDay);
  }
  auto c = Open();
  ASSERT_EQ(c->entries().size(), 2u);
  EXPECT_EQ(c->Find(30004)->dueUtc, kNow + 100 + kDay) << "the second setting replaced the first";
  EXPECT_EQ(c->Find(30005)->dueUtc, kNow + 2 * kDay);
  EXPECT_EQ(plat::notify::IsoUtc(c->Find(30005)->dueUtc), "2024-03-03T10:00:00Z");
  c->CancelScheduled(30005);
  // The first object is still alive here, so the cancel must have reached the file at once, not on
  // destruction.
  EXPECT_EQ(Open()->entries().size(), 1u);
}

TEST_F(Schedule, DeliverPostsOnlyWhatIsDueAndNeverTheSameTwiceEvenWithTheClockSetBack) {
  {
    auto c = Open();
    Add(*c, 30004, kDay);
    Add(*c, 30005, 2 * kDay);
    EXPECT_EQ(c->Deliver(), 0) << "nothing is due yet";
  }
  plat::Clock::SetNowForTests(kNow + kDay);  // exactly due: due <= now posts
  {
    auto c = Open();
    EXPECT_EQ(c->Deliver(), 1);
    ASSERT_EQ(poster->posted.size(), 1u);
    EXPECT_EQ(poster->posted[0].id, 30004);
    EXPECT_EQ(poster->posted[0].channel, "default_channel");
    EXPECT_EQ(c->Deliver(), 0) << "a second delivery in the same process";
  }
  // These times lie after, before and exactly at the due time of 30004, and all before that of
  // 30005. Nothing but the posted mark read from the file keeps 30004 from showing again.
  for (int64_t now : {kNow + kDay + 60, kNow - kDay, kNow + kDay}) {
    plat::Clock::SetNowForTests(now);
    auto c = Open();
    EXPECT_EQ(c->Deliver(), 0) << "a later run at " << now;
    EXPECT_TRUE(c->Find(30004)->posted);
    EXPECT_FALSE(c->Find(30005)->posted);
  }
  plat::Clock::SetNowForTests(kNow + 3 * kDay);
  auto c = Open();
  EXPECT_EQ(c->Deliver(), 1);
  // Each Open brings an empty poster, so index 0 is the first post of this run.
  EXPECT_EQ(poster->posted.at(0).id, 30005);
}

TEST_F(Schedule, ReArmingAPostedEntryPostsItAgainOverItsOldNotification) {
  auto c = Open();
  Add(*c, 30004, 0);
  ASSERT_EQ(c->Deliver(), 1);
  const uint32_t handle = c->Find(30004)->handle;
  ASSERT_NE(handle, 0u);
  c->Cancel(30004);
  EXPECT_EQ(poster->closed, std::vector<uint32_t>{handle}) << "the shown one is closed";
  Add(*c, 30004, 0);
  Add(*c, 30005, 0);
  c->CancelDisplayed(30005);
  EXPECT_EQ(poster->closed.size(), 1u) << "nothing shown for 30005, nothing to close";
  // CancelDisplayed leaves the schedule alone, so 30005 is posted along with the re-armed 30004.
  EXPECT_EQ(c->Deliver(), 2);
}

TEST_F(Schedule, TheGameAndADeliverRunSeeEachOthersChanges) {
  auto game = Open();
  Add(*game, 30004, 0);
  Add(*game, 30005, kDay);
  // The next Open overwrites poster, so the game's own one is kept for the last check.
  RecordingPoster* gamePoster = poster;
  {
    auto deliver = Open();
    ASSERT_EQ(deliver->Deliver(), 1);
  }
  // The game, still running, re-arms another id: the posted mark of 30004 is kept.
  Add(*game, 30005, kDay);
  // The other object set this mark, so the game can know it only by reading the file again;
  // writing back its older copy would have erased it.
  EXPECT_TRUE(game->Find(30004)->posted);
  EXPECT_EQ(Open()->Deliver(), 0) << "30004 is not posted a second time";
  game->Cancel(30004);
  // The game's poster never showed 30004, so the handle to close must have come through the file.
  EXPECT_EQ(gamePoster->closed.size(), 1u) << "the game closes what the other run showed";
}

TEST_F(Schedule, ADamagedFileLogsOneLineAndStartsEmpty) {
  // Three kinds of damage: text that is not JSON, valid JSON with an id of the wrong type, and an
  // empty file.
  for (const char* text : {"{not json", "{\"entries\": [{\"id\": \"x\"}]}", ""}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before Open.
    // It also truncates the good file left by the previous round.
    std::ofstream(DesktopNotifications::FileIn(dir.path())) << text;
    const int before = eng::Log::Count(eng::LogLevel::Warning);
    auto c = Open();
    EXPECT_TRUE(c->entries().empty()) << text;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 1) << text;
    Add(*c, 30007, kDay);
    EXPECT_EQ(Open()->entries().size(), 1u) << "a new schedule replaces the damaged file";
  }
}

TEST_F(Schedule, WithNoNotificationServiceOneLineAndTheScheduleIsKept) {
  auto c = Open();
  // Set after Open, because each Open makes a new poster.
  poster->available = false;
  Add(*c, 30004, 0);
  Add(*c, 30005, 0);
  const int before = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_EQ(c->Deliver(), 0);
  // The second try finds both entries still due and must not log again.
  EXPECT_EQ(c->Deliver(), 0);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 1) << "logged once";
  EXPECT_EQ(c->entries().size(), 2u);
  EXPECT_FALSE(c->Find(30004)->posted);
  // The fresh poster is available, so both overdue entries go out.
  EXPECT_EQ(Open()->Deliver(), 2) << "a later run with a service posts them";
}

}  // namespace
