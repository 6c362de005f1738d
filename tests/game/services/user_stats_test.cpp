// UserStats over whole launches against a real loopback server: the progression records, the
// five-session bound, the play-time steps and the event vault on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/services/firebase_manager.h"
#include "game/services/networking.h"
#include "game/services/user_stats.h"
#include "platform/clock/clock.h"
#include "platform/firebase/firebase.h"
#include "platform/http/http.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "platform/io/io.h"

namespace {

namespace fs = std::filesystem;
using Morvik::UserStats;

constexpr int64_t kT0 = 1'700'000'000;
constexpr const char* kUdid = "00aa11bb22cc33dd44ee55ff66778899";
constexpr const char* kTable = "/megastompapp/send_unpaid_user_playerprogression_status";

// Binary mode keeps NUL bytes and line ends as they are, which matters when damaged vault text is
// compared. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  plat::FileWriter::Drain();  // what was handed to the writer thread is on disk
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test begins inside the first session of a fresh install, with first_open already sent.
// Launch starts another process on the same data dir, so preferences and the vault carry over
// while the reports recorded so far are dropped.
class UserStatsTest : public ReportFixture {
 protected:
  void SetUp() override {
    Configure({{"device.unique_id", kUdid},
               {"device.os", "iOS 17.2"},
               {"device.language", "German"},
               {"device.country", "AT"},
               {"app.version", "1.4"}},
              kT0, 3600);
    Launch();
  }

  // A new process on the same data dir (after NewInstall, a fresh one); the loader reports the
  // user status at once.
  UserStats* Launch() {
    ReportFixture::Launch();
    // Old reports are dropped before SetUserStatus, not after it, so the first_open that a first
    // launch sends stays visible to the test.
    ClearReports();
    UserStats* stats = UserStats::GetInstance();
    stats->SetUserStatus();
    return stats;
  }
  // The next Launch() is a fresh install: nothing of this one is left.
  void NewInstall() { Quit(); }
  // now_ outlives a launch, so time keeps adding up from kT0 across relaunches.
  void Advance(int64_t seconds) { now_ += seconds, plat::Clock::SetNowForTests(now_); }

  std::vector<RecordedRequest> Reports() {
    // Requests are sent in the background; draining first makes the list complete. Reading does
    // not clear it, so reports add up until ClearReports or Launch.
    EXPECT_TRUE(DrainSharedHttpClient());
    return server.requestsTo(kTable);
  }
  std::string DataFile(const std::string& name) const { return sim_->dataDir() + "/" + name; }
  std::string VaultPath() const { return DataFile("eventsvault.json"); }
  std::vector<fs::path> AsideFiles() const {
    plat::FileWriter::Drain();
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(sim_->dataDir())) {
      if (e.path().filename().string().rfind("eventsvault.json.corrupt-", 0) == 0) {
        out.push_back(e.path());
      }
    }
    return out;
  }

  int64_t now_ = kT0;
};

TEST_F(UserStatsTest, FirstLaunchSendsFirstOpenAndALaterLaunchDoesNot) {
  const std::vector<RecordedRequest> first = Reports();
  ASSERT_EQ(first.size(), 1u);
  // The whole query is compared as one string, which fixes the order of the fields as well as
  // their values. The space in "iOS 17.2" is gone in the sent form.
  EXPECT_EQ(first[0].query,
            std::string("udid=") + kUdid +
                "&Event_Id=1&Session_Id=1&Os_Version=iOS17.2&Country=AT&Language=German"
                "&Current_App_Version=1.4&Session_Time=0&Play_Time=0&Domain_Id=1"
                "&Event_Name=first_open&Play_Start_Date=1700000000");
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_first_open"), 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Play_Start_Date"), kT0);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_session_id"), 1);
  // The session start is the local time as 100 ns ticks since 0001-01-01 (UTC+1 here).
  EXPECT_EQ(eng::PlayerPrefs::GetString("userstats_session_start_time"),
            std::to_string((kT0 + 3600 + 62135596800LL) * 10'000'000LL));

  // The hour passes before the next launch and counts as neither session nor play time: seven
  // seconds after the launch both are 7. The event and session ids go on from the stored 1 to 2,
  // and the start date stays that of the first launch.
  Advance(3600);
  UserStats* stats = Launch();
  EXPECT_TRUE(Reports().empty());
  Advance(7);
  stats->SendUnpaidPlayerProgressionStatus(UserStats::kFirstBattleStart);
  const std::vector<RecordedRequest> second = Reports();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].query,
            std::string("udid=") + kUdid +
                "&Event_Id=2&Session_Id=2&Os_Version=iOS17.2&Country=AT&Language=German"
                "&Current_App_Version=1.4&Session_Time=7&Play_Time=7&Domain_Id=1"
                "&Event_Name=first_battle_start&Play_Start_Date=1700000000");
}

TEST_F(UserStatsTest, OnlyTheFirstFiveSessionsReportProgression) {
  for (int session = 1; session <= 6; ++session) {
    UserStats* stats = session == 1 ? UserStats::GetInstance() : Launch();
    stats->SendUnpaidPlayerProgressionStatus("event_" + std::to_string(session));
    const size_t expected = session == 1 ? 2 : session <= 5 ? 1 : 0;  // first_open on launch 1
    EXPECT_EQ(Reports().size(), expected) << "session " << session;
    EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_session_id"), session);
    // The session id goes on counting past the bound, but a refused report uses up no event id.
    // Session 5 ends at id 6, first_open being 1 and event_1 to event_5 being 2 to 6, and session
    // 6 leaves it at 6.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_event_id"), std::min(session, 5) + 1)
        << "session " << session;
    ClearReports();
  }
}

TEST_F(UserStatsTest, PlayTimeGrowsByTheSecondsOfEachStepAcrossLaunches) {
  struct Step {
    bool relaunch;
    int64_t advance;
    int sessionTime;
    int playTime;
  };
  // Session time restarts with each launch while play time is carried in the preferences. Each
  // send adds the seconds since the last measurement, not the whole session time: at 25 s into
  // launch 1 the total is 10 + 15 = 25, not 10 + 25 = 35.
  const std::vector<Step> steps = {
      {false, 10, 10, 10},  // 10 s after launch
      {false, 15, 25, 25},  // 25 s after launch: 15 more
      {false, 0, 25, 25},   // the same moment adds nothing
      {true, 5, 5, 30},     // next launch, 5 s in: its seconds add to the 25 already played
      {false, 60, 65, 90},
  };
  UserStats* stats = UserStats::GetInstance();
  for (const Step& s : steps) {
    if (s.relaunch) stats = Launch();
    ClearReports();
    Advance(s.advance);
    stats->SendUnpaidPlayerProgressionStatus("step");
    const std::vector<RecordedRequest> got = Reports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Param("Session_Time"), std::to_string(s.sessionTime));
    EXPECT_EQ(got[0].Param("Play_Time"), std::to_string(s.playTime));
    EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_play_time"), s.playTime);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_current_session_time"), s.sessionTime);
  }
}

TEST_F(UserStatsTest, ClockGoingBackCountsZeroSeconds) {
  UserStats* stats = UserStats::GetInstance();
  // The raw difference is -120 s; it is clamped to 0, so neither figure goes negative.
  Advance(-120);
  EXPECT_EQ(stats->GetSessionTime(), 0);
  EXPECT_EQ(stats->GetPlayTime(), 0);
}

TEST_F(UserStatsTest, VaultIsWrittenWholeAndReadBackOnTheNextLaunch) {
  UserStats* stats = UserStats::GetInstance();
  EXPECT_TRUE(stats->EventsVaultList.empty());
  EXPECT_FALSE(fs::exists(VaultPath()));

  stats->InsertKeyToEventsVault("first_battle_start");
  stats->InsertKeyToEventsVault("battle_complete_1");
  // The text is compact JSON in insertion order, compared byte for byte. The second save replaces
  // the file with the whole list instead of appending, and leaves no temporary file behind.
  EXPECT_EQ(ReadText(VaultPath()), R"(["first_battle_start","battle_complete_1"])");
  EXPECT_FALSE(fs::exists(VaultPath() + ".tmp"));

  stats = Launch();
  EXPECT_EQ(stats->EventsVaultList,
            (std::vector<std::string>{"first_battle_start", "battle_complete_1"}));
  EXPECT_TRUE(stats->IsKeyPresent("battle_complete_1"));
  EXPECT_FALSE(stats->IsKeyPresent("battle_complete_2"));
  EXPECT_TRUE(AsideFiles().empty());
}

// The vault is saved off the game thread; the end of the instance right after an insertion still
// leaves the whole vault on disk (read here without waiting on the writer), and no temporary file.
TEST_F(UserStatsTest, EndWithASaveStillPendingWritesIt) {
  const std::string path = DataFile("ending.json");
  std::string expected = "[";
  {
    // This instance is separate from the one the app uses and saves to its own path. Leaving the
    // block ends it, and by then the pending save has to be finished.
    UserStats ending;
    ending.eventsVaultSavePath = path;
    for (int i = 1; i <= 20; ++i) {
      const std::string name = "battle_complete_" + std::to_string(i);
      ending.InsertKeyToEventsVault(name);
      expected += (i > 1 ? ",\"" : "\"") + name + "\"";
    }
  }
  expected += "]";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), expected);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(UserStatsTest, VaultThatIsNotAnArrayOfStringsIsMovedAsideAndStartsEmpty) {
  // One bad element rejects the whole list, as with the 2 after a valid name, and so does text
  // after a complete array. An existing but empty file counts as damaged too. The last entry
  // passes its length, 5, because the string would otherwise end at the NUL after three
  // characters.
  const std::vector<std::string> garbage = {
      "",
      "not json",
      R"({"first_open":1})",
      R"(["battle_complete_1", 2])",
      R"(["battle_complete_1"] trailing)",
      R"("battle_complete_1")",
      std::string("[\"a\0b", 5),
  };
  for (const std::string& text : garbage) {
    // Files moved aside by the previous entry go first, so the single one found below belongs to
    // this launch.
    for (const fs::path& p : AsideFiles()) fs::remove(p);
    WriteText(VaultPath(), text);
    const int errors = eng::Log::Count(eng::LogLevel::Error);
    UserStats* stats = Launch();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 1) << text;
    EXPECT_TRUE(stats->EventsVaultList.empty()) << text;
    EXPECT_FALSE(fs::exists(VaultPath())) << text;
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(ReadText(aside[0].string()), text);

    // The vault works again: the next insertion writes a clean file.
    stats->InsertKeyToEventsVault("battle_complete_1");
    EXPECT_EQ(ReadText(VaultPath()), R"(["battle_complete_1"])");
    fs::remove(VaultPath());
  }
}

// The analytics events the stand-in wrote to the data dir.
std::vector<std::string> AnalyticsNames(const std::string& path) {
  plat::FileWriter::Drain();
  std::vector<std::string> names;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.contains("name")) names.push_back(j["name"].get<std::string>());
  }
  return names;
}

TEST_F(UserStatsTest, NumberedCompletionsReportOnceEachWithinTheirBound) {
  UserStats* stats = UserStats::GetInstance();
  // Analytics comes up as at boot; its answer arrives on a later frame.
  eng::Settings::Set("firebase.dependency_check", "ok");
  Morvik::FirebaseManager* analytics = Morvik::FirebaseManager::GetInstance();
  analytics->Init();
  for (int i = 0; i < 10 && !analytics->firebaseInitialized; ++i) sim_->Step();
  ASSERT_TRUE(analytics->firebaseInitialized);
  // As if the counter key had been lost after the third completion was reported.
  stats->InsertKeyToEventsVault("battle_complete_3");
  ClearReports();

  struct Case {
    const char* counterKey;
    const char* prefix;
    int maxCount;
    int counter;  // stored before the completion
    bool reported;
    bool analytics;
  };
  // A counter up to and including the maximum is within the bound: 30 of 30 is reported, 31 is
  // not. Row two has counter 3, whose name is already in the vault; that stops the report to the
  // server but not the analytics event. Beyond the bound neither goes out.
  const std::vector<Case> cases = {
      {"BattleCompleteCount", UserStats::kBattleCompletePrefix, 30, 1, true, true},
      {"BattleCompleteCount", UserStats::kBattleCompletePrefix, 30, 3, false, true},
      {"BattleCompleteCount", UserStats::kBattleCompletePrefix, 30, 30, true, true},
      {"BattleCompleteCount", UserStats::kBattleCompletePrefix, 30, 31, false, false},
      {"DefenceBattleCompleteCount", UserStats::kDefenceBattleCompletePrefix, 5, 5, true, true},
      {"DefenceBattleCompleteCount", UserStats::kDefenceBattleCompletePrefix, 5, 6, false, false},
  };
  const std::string analyticsFile = DataFile("analytics.jsonl");
  for (const Case& c : cases) {
    const std::string name = c.prefix + std::to_string(c.counter);
    eng::PlayerPrefs::SetInt(c.counterKey, c.counter);
    const size_t eventsBefore = AnalyticsNames(analyticsFile).size();
    stats->ReportNumberedCompletion(c.counterKey, c.prefix, c.maxCount);

    const std::vector<RecordedRequest> got = Reports();
    EXPECT_EQ(got.size(), c.reported ? 1u : 0u) << name;
    if (c.reported && got.size() == 1) {
      EXPECT_EQ(got[0].Param("Event_Name"), name);
    }
    // A report puts its name in the vault. battle_complete_3 is there from the start, so it is
    // present though that case sends nothing to the server.
    EXPECT_EQ(stats->IsKeyPresent(name), c.reported || c.counter == 3) << name;
    const std::vector<std::string> events = AnalyticsNames(analyticsFile);
    EXPECT_EQ(events.size() - eventsBefore, c.analytics ? 1u : 0u) << name;
    if (c.analytics && !events.empty()) {
      EXPECT_EQ(events.back(), name);
    }
    // The counter moves on in each case, even when nothing was sent.
    EXPECT_EQ(eng::PlayerPrefs::GetInt(c.counterKey), c.counter + 1) << name;
    ClearReports();
  }
  // A name already reported is not reported again.
  eng::PlayerPrefs::SetInt("BattleCompleteCount", 1);
  stats->ReportNumberedCompletion("BattleCompleteCount", UserStats::kBattleCompletePrefix, 30);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(UserStatsTest, DeviceIdentifierZeroSendsNothingButCountersAndVaultAdvance) {
  NewInstall();
  eng::Settings::Set("device.unique_id", "0");
  UserStats* stats = Launch();
  Advance(3);
  stats->SendUnpaidPlayerProgressionStatus(UserStats::kFirstBattleStart);
  stats->InsertKeyToEventsVault(UserStats::kFirstBattleStart);
  EXPECT_TRUE(Reports().empty());
  // Ids are used up without sending: first_open takes 1 and the battle start takes 2.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_event_id"), 2);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_first_open"), 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_play_time"), 3);
  EXPECT_EQ(ReadText(VaultPath()), R"(["first_battle_start"])");
}

TEST_F(UserStatsTest, MiniGameBattleCounterReadsTheStoredValueAndRemembersTheNext) {
  UserStats* stats = UserStats::GetInstance();
  EXPECT_EQ(stats->GetMiniGameBattleCounter(), 0);
  // Reading returns the stored 0 and puts the next value, 1, in currentBattleCounter without
  // storing it. The stored value moves on when the caller passes that field to the setter, after
  // which the next read returns 1 and prepares 2.
  EXPECT_EQ(stats->currentBattleCounter, 1);
  stats->SetMiniGameBattleCounter(stats->currentBattleCounter);
  EXPECT_EQ(stats->GetMiniGameBattleCounter(), 1);
  EXPECT_EQ(stats->currentBattleCounter, 2);
}

// A vault that cannot be saved (here its temporary name is taken by a directory) says so once,
// keeps the names, and says so again only after a save in between has worked.
TEST_F(UserStatsTest, VaultSaveErrorIsLoggedOnceUntilASaveSucceeds) {
  UserStats* stats = UserStats::GetInstance();
  const std::string blocker = VaultPath() + ".tmp";
  // A directory at the temporary path makes it impossible to open a file there for writing, so
  // each save fails before the vault itself is touched.
  fs::create_directory(blocker);
  int errors = eng::Log::Count(eng::LogLevel::Error);
  for (const char* name : {"battle_complete_1", "battle_complete_2", "battle_complete_3"}) {
    stats->InsertKeyToEventsVault(name);
  }
  // Saves run in the background, so the error count is not final until the writer has drained.
  plat::FileWriter::Drain();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 1);
  EXPECT_EQ(stats->EventsVaultList.size(), 3u);
  EXPECT_FALSE(fs::exists(VaultPath()));

  fs::remove(blocker);
  // Each save writes the complete list, so the fourth insertion also brings the three names that
  // failed before to disk.
  stats->InsertKeyToEventsVault("battle_complete_4");
  EXPECT_EQ(ReadText(VaultPath()),
            R"(["battle_complete_1","battle_complete_2","battle_complete_3","battle_complete_4"])");

  fs::create_directory(blocker);
  errors = eng::Log::Count(eng::LogLevel::Error);
  stats->InsertKeyToEventsVault("battle_complete_5");
  stats->InsertKeyToEventsVault("battle_complete_6");
  plat::FileWriter::Drain();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 1);

  // A new launch that still cannot save says it once more.
  stats = Launch();
  errors = eng::Log::Count(eng::LogLevel::Error);
  stats->InsertKeyToEventsVault("battle_complete_7");
  stats->InsertKeyToEventsVault("battle_complete_8");
  plat::FileWriter::Drain();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errors, 1);
  fs::remove(blocker);
}

// Stored counters at INT_MAX stay there instead of wrapping negative.
TEST_F(UserStatsTest, CountersStopAtIntMax) {
  UserStats* stats = UserStats::GetInstance();
  // The values are set one step from the limit or on it. The first GetEventID goes from INT32_MAX
  // - 1 to INT32_MAX and the second stays there; adding one more would be signed overflow, which
  // C++ leaves undefined.
  eng::PlayerPrefs::SetInt("userstats_session_id", INT32_MAX);
  eng::PlayerPrefs::SetInt("userstats_event_id", INT32_MAX - 1);
  eng::PlayerPrefs::SetInt("userstats_battle_counter", INT32_MAX);
  eng::PlayerPrefs::SetInt("userstats_play_time", INT32_MAX - 1);
  EXPECT_EQ(stats->GetSessionID(), INT32_MAX);
  EXPECT_EQ(stats->GetEventID(), INT32_MAX);
  EXPECT_EQ(stats->GetEventID(), INT32_MAX);
  EXPECT_EQ(stats->GetMiniGameBattleCounter(), INT32_MAX);
  EXPECT_EQ(stats->currentBattleCounter, INT32_MAX);
  // Ten more seconds would pass the limit by 9, so the sum is cut to INT32_MAX.
  Advance(10);
  EXPECT_EQ(stats->GetPlayTime(), INT32_MAX);

  eng::PlayerPrefs::SetInt("battle_counter_for_test", INT32_MAX);
  // The counter is far above the maximum of 3, so it is out of bounds for a report, but the step
  // to the next value is still made and must hold at the limit.
  stats->ReportNumberedCompletion("battle_counter_for_test", "battle_complete_", 3);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("battle_counter_for_test"), INT32_MAX);
}

}  // namespace
