// The notification manager over whole launches: re-arming from the remote day list at every
// move to the background, opening by a notification, and the schedule across a restart.
#include "game/services/notification_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"
#include "game/services/firebase_manager.h"
#include "game/services/logger.h"
#include "game/services/notification_center.h"
#include "platform/clock/clock.h"
#include "platform/notify/notify.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"
#include "platform/io/io.h"

namespace {

using Morvik::NotificationManager;
using LL = Morvik::Logger::LogLevel;

constexpr int64_t kNow = 1'709'287'200;  // 2024-03-01 10:00:00 UTC
constexpr int64_t kDay = 86400;

// Runs the notification code on a simulated engine and reads the results from three places: the
// schedule file, the analytics file and the trace. The trace directory and server are members, so
// they outlive the engines that some tests replace by calling TearDown and SetUp themselves.
class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    eng::Settings::Set("notifications.poster", "record");
    // An address that refuses connections, so the day list stays at its built-in default unless
    // ServeDays is called.
    eng::Settings::Set("remote_config_url", TestHttpServer::RefusingBaseUrl() + "config");
    plat::Clock::SetNowForTests(kNow);
    Morvik::Logger::Level = LL::Debug | LL::Firebase;
    // Opened before the engine exists so that the boot is traced. Tests that repeat SetUp use the
    // same path and count on the trace starting anew.
    ASSERT_TRUE(eng::Trace::Open(traceDir.path() + "/t.jsonl"));
    sim = std::make_unique<Sim>();
  }
  void TearDown() override {
    // The engine goes first, while the trace, clock and settings it may use while shutting down
    // are still in place.
    sim.reset();
    eng::Trace::Close();
    Morvik::Logger::Level = LL::Firebase;
    plat::Clock::SetNowForTests(std::nullopt);
    eng::Settings::Clear();
  }

  // Call it after SetUp, which resets the address, and before Boot, which fetches.
  void ServeDays(const std::string& days) {
    server.Respond("/config", TestResponse{.body = nlohmann::json{{"NotificationDays", days}}.dump(),
                                           .contentType = "application/json"});
    eng::Settings::Set("remote_config_url", server.url("/config"));
  }

  // The boot the game loader does: analytics and remote config, then the loaded call.
  void Boot() {
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    bool fetched = false;
    fm->StartAttribution = {};
    fm->FetchCompleteCallback = [&] { fetched = true; };
    fm->Init();
    // Measured on the real clock, because the game's clock is frozen by the tests and would never
    // reach a limit.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fetched && std::chrono::steady_clock::now() < giveUp) {
      sim->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Comes after the fetch has ended, so that the first arming already sees the served day list.
    NotificationManager::Instance()->OnApplicationLoaded();
    sim->Step();
  }

  std::vector<std::pair<int32_t, int64_t>> Pending() {
    std::vector<std::pair<int32_t, int64_t>> out;
    // A second object reads the schedule from the data directory, so the result is what was stored
    // and not what the running game remembers.
    plat::notify::DesktopNotifications file(sim->dataDir(), nullptr);
    for (const auto& e : file.entries()) out.emplace_back(e.id, e.dueUtc);
    return out;
  }

  int Count(const std::string& analyticsName) {
    int n = 0;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    std::ifstream in(sim->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (nlohmann::json::parse(line).value("name", "") == analyticsName) ++n;
    }
    return n;
  }
  gs::testing::Trace Trace() {
    // Pushes out buffered lines, as the trace is read here while still open.
    eng::Trace::Flush();
    return gs::testing::ReadTrace(traceDir.path() + "/t.jsonl");
  }

  TempDir traceDir{"gs-notify-trace"};
  TestHttpServer server;
  std::unique_ptr<Sim> sim;
};

TEST_F(Notifications, PauseReArmsTheDaysOfTheRemoteList) {
  struct Case {
    const char* days;
    std::vector<std::pair<int32_t, int64_t>> pending;  // due times from the pause
  };
  const std::vector<Case> cases = {
      {"1,2,5,7", {{30004, kDay}, {30005, 2 * kDay}, {30006, 5 * kDay}, {30007, 7 * kDay}}},
      {"2,9,7", {{30005, 2 * kDay}, {30007, 7 * kDay}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    // Replaces the engine and its data for each case, so no schedule carries over from the one
    // before.
    TearDown();
    SetUp();
    ServeDays(c.days);
    Boot();
    const int64_t pauseAt = kNow + 3600;
    plat::Clock::SetNowForTests(pauseAt);
    sim->engine().Pause(true);
    sim->engine().Pause(false);
    // The clock goes back, so that this pause and the next arm at different times. If the last one
    // added to the schedule instead of replacing it, entries with earlier due times would remain.
    plat::Clock::SetNowForTests(kNow);
    sim->engine().Pause(true);  // the first of two pauses in a row, an hour apart
    sim->engine().Pause(false);
    plat::Clock::SetNowForTests(pauseAt);
    sim->engine().Pause(true);
    sim->engine().Pause(false);
    std::vector<std::pair<int32_t, int64_t>> want;
    // For "2,9,7" the last pause is at 1709290800, so id 30005 is due at 1709290800 + 172800 =
    // 1709463600. Day 9 has no id and leaves no entry.
    for (auto [id, delay] : c.pending) want.emplace_back(id, pauseAt + delay);
    EXPECT_EQ(Pending(), want) << "due from the last move to the background";
    const auto armed = Trace().Game("notifications_armed");
    // One arming at load plus three pauses; coming back to the foreground does not arm.
    EXPECT_EQ(armed.size(), 4u) << "at load and at each pause";
  }
}

TEST_F(Notifications, OpeningByTheFiveDayNotificationLogsItsCoinsAndSendsTheEventOnce) {
  // Must be set before Boot, since the opening is handled during the load.
  eng::Settings::Set("notification.opened_by", "30006");
  Boot();
  const auto opened = Trace().Game("notification_opened");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["coins"], 100);
  bool coinLine = false;
  for (const auto& l : Trace().Of("log")) {
    coinLine = coinLine || l.dump().find("ashnote reward 100 coins") != std::string::npos;
  }
  EXPECT_TRUE(coinLine);
  // 2.5 seconds and then one more bracket the three-second wait from both sides.
  sim->RunSeconds(2.5);
  EXPECT_EQ(Count("NotificationClk_5d"), 0) << "the event waits three seconds";
  sim->RunSeconds(1.0);
  EXPECT_EQ(Count("NotificationClk_5d"), 1);
  // Going to the background and back must not handle the same opening again.
  sim->engine().Pause(true);
  sim->engine().Pause(false);
  sim->RunSeconds(5.0);
  EXPECT_EQ(Count("NotificationClk_5d"), 1) << "once, not again at a pause";
  EXPECT_EQ(Trace().Game("notification_opened").size(), 1u);
}

TEST_F(Notifications, OpeningDataThatNamesNoIdIsIgnored) {
  for (const char* data : {"30008", "k5DaysNotificationId", "five"}) {
    SCOPED_TRACE(data);
    TearDown();
    SetUp();
    eng::Settings::Set("notification.opened_by", data);
    Boot();
    sim->RunSeconds(3.5);
    // The name of the id constant is accepted like its number. 30008, one past the last id, and
    // plain text are not.
    const bool known = std::string(data) == "k5DaysNotificationId";
    EXPECT_EQ(Trace().Game("notification_opened").size(), known ? 1u : 0u);
    EXPECT_EQ(Count("NotificationClk_5d"), known ? 1 : 0);
  }
}

TEST_F(Notifications, TheScheduleSurvivesARestart) {
  // No list is served, so the four default days "1,2,5,7" are armed.
  Boot();
  const auto before = Pending();
  ASSERT_EQ(before.size(), 4u);
  // Ends the process but keeps the data directory, the one way the schedule can get across.
  sim->Relaunch();
  Morvik::DesktopCenter::Instance()->Init();
  ASSERT_NE(Morvik::DesktopCenter::Instance()->desktop(), nullptr);
  // Checks the entries the new process has loaded; the next line checks that ids and due times on
  // disk are unchanged.
  EXPECT_EQ(Morvik::DesktopCenter::Instance()->desktop()->entries().size(), 4u);
  EXPECT_EQ(Pending(), before);
}

}  // namespace
