// FirebaseManager and TagManager over whole launches: the start sequence, the retention event,
// event-name cleaning and the remote values, against a real loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/services/firebase_manager.h"
#include "game/services/tag_manager.h"
#include "platform/clock/clock.h"
#include "platform/firebase/firebase.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "platform/io/io.h"

namespace {

using Morvik::FirebaseManager;
using nlohmann::json;

constexpr int64_t kDay = 86400;
// 2024-03-01 10:00:00 UTC.
constexpr int64_t kFirstLaunch = 1'709'287'200;

TestResponse Json(const std::string& body) {
  TestResponse r;
  r.body = body;
  r.contentType = "application/json";
  return r;
}

// Plays out series of launches of one installation. Launch keeps the data directory with its
// prefs, analytics and activated remote values, while NewInstall starts from an empty one. Boot
// then runs the start sequence, and the tests read back events, prefs and callback counts.
class Launches : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    plat::Clock::SetNowForTests(kFirstLaunch);
    // Pins local time to UTC, so that day boundaries do not depend on the machine running the
    // tests.
    plat::Clock::SetLocalOffsetForTests(0);
    UseDeadServer();
    NewInstall();
  }
  void TearDown() override {
    // The engine shuts down first, so that its last flush still runs under the test clock and
    // settings.
    Quit();
    plat::Clock::SetNowForTests(std::nullopt);
    plat::Clock::SetLocalOffsetForTests(std::nullopt);
    eng::Settings::Clear();
  }

  void UseDeadServer() {
    eng::Settings::Set("remote_config_url", TestHttpServer::RefusingBaseUrl() + "config");
  }
  // Takes effect at the next Boot, when the values are fetched; a game already running keeps what
  // it has.
  void Serve(const std::string& body) {
    server.Respond("/config", Json(body));
    eng::Settings::Set("remote_config_url", server.url("/config"));
  }

  // The process ends: the engine flushes the prefs, every service forgets its memory.
  void Quit() { sim_.reset(); }
  // A new process on the same data dir.
  void Launch() {
    sim_->Relaunch();
    // The counts are per launch, and Boot also uses fetchEnds_ to see that its own fetch has
    // ended.
    attributionStarts_ = 0;
    fetchEnds_ = 0;
  }
  // A new process on a fresh data dir.
  void NewInstall() {
    // The old engine must be gone before the new one is built. Assigning straight away would
    // construct the second while the first still lives.
    Quit();
    sim_ = std::make_unique<Sim>();
    attributionStarts_ = 0;
    fetchEnds_ = 0;
  }

  // What the game loader does: Init, then frames until the start sequence has ended.
  void Boot() {
    FirebaseManager* fm = FirebaseManager::GetInstance();
    // Both callbacks are set before Init, so that neither can fire unseen.
    fm->StartAttribution = [this] { ++attributionStarts_; };
    fm->FetchCompleteCallback = [this] { ++fetchEnds_; };
    fm->Init();
    // Real time, since the game's clock stands still in these tests. The limit stops a hang if the
    // fetch never ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Bounds the wait when the manager does not come up: without firebaseInitialized the loop ends
    // after five frames, as no fetch will report its end then.
    int frames = 0;
    // A failed dependency check ends the sequence after its one frame.
    while (fetchEnds_ == 0 && std::chrono::steady_clock::now() < giveUp &&
           (fm->firebaseInitialized || frames < 5)) {
      sim_->Step();
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<json> EventLines() {
    std::vector<json> out;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    // If no event was ever written the file may not exist; reading then ends at once and the list
    // is empty.
    std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(json::parse(line));
    }
    return out;
  }
  std::vector<std::string> EventNames() {
    std::vector<std::string> out;
    for (const json& j : EventLines()) out.push_back(j.value("name", ""));
    return out;
  }
  // Covers the whole installation and not just the current launch, because the analytics file
  // stays in the data directory across launches.
  std::vector<std::string> RetentionEvents() {
    std::vector<std::string> out;
    for (const std::string& n : EventNames()) {
      if (n.rfind("retentionDay", 0) == 0) out.push_back(n);
    }
    return out;
  }

  TestHttpServer server;
  std::unique_ptr<Sim> sim_;
  int attributionStarts_ = 0;
  int fetchEnds_ = 0;
};

TEST_F(Launches, OfflineFirstLaunchRunsOnBuiltInDefaults) {
  Boot();
  FirebaseManager* fm = FirebaseManager::instance();
  ASSERT_NE(fm, nullptr);
  EXPECT_TRUE(fm->firebaseInitialized);
  EXPECT_EQ(fm->dependencyStatus, plat::DependencyStatus::Available);
  EXPECT_TRUE(TagManager::IsTenjinEnabled());
  EXPECT_EQ(TagManager::LocalNotificationOrdinalDays(), "1,2,5,7");
  EXPECT_EQ(TagManager::GetIDFAPromptMessage(), TagManager::VALUE_IDFA_MESSSAGE);
  // The order is part of the check: opening the app is logged before the retention event. Tests
  // that index into the event lines count on these two coming first.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"app_open", "retentionDay00"}));
  EXPECT_EQ(fetchEnds_, 1);
  // Attribution waits for the fetch to end, not to succeed, so an offline player is still
  // attributed.
  EXPECT_EQ(attributionStarts_, 1) << "attribution starts even when the fetch fails";
  EXPECT_EQ(plat::Analytics::sessionTimeoutMs(), 30 * 60 * 1000);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter", 0), 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("firstOpenTimeStamp", 0), kFirstLaunch);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("lastTimeRetentionTimeStamp", 0), kFirstLaunch);

  // A second Init once initialised does nothing at all.
  fm->Init();
  sim_->Step();
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter", 0), 1);
  EXPECT_EQ(EventNames().size(), 2u);
}

TEST_F(Launches, EveryKeyIsRegisteredWithItsBuiltInDefault) {
  Boot();
  const std::vector<TagManager::Default> defaults = TagManager::Defaults();
  // Fixes the number of keys, so that a key added or lost in the table shows up here.
  ASSERT_EQ(defaults.size(), 17u);
  for (const TagManager::Default& d : defaults) {
    SCOPED_TRACE(d.key);
    const plat::ConfigValue v = plat::RemoteConfig::GetValue(d.key);
    // The server is dead and nothing was activated before, so the registered defaults have to
    // answer.
    EXPECT_EQ(v.source, plat::ValueSource::Default);
    // A default holds either an integer or a text, while the config hands values out as strings,
    // so integers are converted before comparing.
    const std::string expected = std::holds_alternative<int32_t>(d.value)
                                     ? std::to_string(std::get<int32_t>(d.value))
                                     : std::string(std::get<const char*>(d.value));
    EXPECT_EQ(v.stringValue, expected);
  }
}

// Runs two launches per case and compares the retention events of both. The number in the name
// counts days since the first open, padded to two digits.
TEST_F(Launches, RetentionEventOncePerDay) {
  struct Case {
    const char* name;
    int localOffset;                    // seconds east of UTC
    int64_t firstAt;                    // UTC seconds of the first launch
    int64_t secondAt;                   // UTC seconds of the second launch
    std::vector<std::string> expected;  // retention events of both launches together
  };
  // The last case sends retentionDay01 twice: both launches fall on 2 March local time, while the
  // stamps left by the first still count as 1 March, so the second launch again finds a new day.
  const std::vector<Case> cases = {
      {"same day", 0, kFirstLaunch, kFirstLaunch + 3 * 3600, {"retentionDay00"}},
      {"next day", 0, kFirstLaunch, kFirstLaunch + kDay, {"retentionDay00", "retentionDay01"}},
      {"a week later",
       0,
       kFirstLaunch,
       kFirstLaunch + 7 * kDay,
       {"retentionDay00", "retentionDay07"}},
      {"twelve days later",
       0,
       kFirstLaunch,
       kFirstLaunch + 12 * kDay,
       {"retentionDay00", "retentionDay12"}},
      // 23:30 and 00:30 local time: one hour apart but on two local days.
      {"across local midnight",
       0,
       kFirstLaunch + 13 * 3600 + 1800,
       kFirstLaunch + 14 * 3600 + 1800,
       {"retentionDay00", "retentionDay01"}},
      // Stored stamps count by their UTC day, today by the local date: at 06:00 local on
      // 2 March (20:00 UTC on 1 March) the first launch already counts one day.
      {"stamps are UTC days",
       10 * 3600,
       kFirstLaunch + 10 * 3600,
       kFirstLaunch + 11 * 3600,
       {"retentionDay01", "retentionDay01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Offset and clock are set before the new installation, because the first launch stamps its
    // opening time from them.
    plat::Clock::SetLocalOffsetForTests(c.localOffset);
    plat::Clock::SetNowForTests(c.firstAt);
    NewInstall();
    Boot();
    plat::Clock::SetNowForTests(c.secondAt);
    Launch();
    Boot();
    EXPECT_EQ(RetentionEvents(), c.expected);
    // The first-open stamp must not move at the second launch, or the day count would start again
    // from zero.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("firstOpenTimeStamp", 0), c.firstAt);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter", 0), 2);
  }
}

// The launch in between, one hour after the first, sends nothing and must not disturb the count.
// The third, at one day and 60 seconds, still has to give day 01.
TEST_F(Launches, SameDayLaunchStillCountsTheNextDay) {
  Boot();
  plat::Clock::SetNowForTests(kFirstLaunch + 3600);
  Launch();
  Boot();
  plat::Clock::SetNowForTests(kFirstLaunch + kDay + 60);
  Launch();
  Boot();
  EXPECT_EQ(RetentionEvents(), (std::vector<std::string>{"retentionDay00", "retentionDay01"}));
}

TEST_F(Launches, DotsInEventNamesAndParametersBecomeUnderscores) {
  FirebaseManager* fm = FirebaseManager::GetInstance();
  // Before Init has finished the event is dropped and not queued, so it must not turn up after
  // Boot either.
  fm->LogAnalyticsEvent("dropped.before.ready");
  EXPECT_TRUE(EventLines().empty());

  Boot();
  fm->LogAnalyticsEvent("VideoAds.shown.v2");
  fm->LogAnalyticsEvent("ad.click", "source.name", "spin.meter");
  const std::vector<json> lines = EventLines();
  // Two lines from the boot, app_open and retentionDay00, then the two logged here at index 2 and
  // 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2]["name"], "VideoAds_shown_v2");
  EXPECT_EQ(lines[3]["name"], "ad_click");
  // Dots are replaced in the parameter's key and in its value, not just in the event name.
  EXPECT_EQ(lines[3]["params"], json({{"source_name", "spin_meter"}}));
}

TEST_F(Launches, StandardEventsCarryTheirParameters) {
  FirebaseManager* fm = FirebaseManager::GetInstance();
  // No Boot is called in this test, so these events are written without the manager being
  // initialised.
  fm->Analytics_ConversionValueUpdated(7);  // not gated on initialisation
  fm->Analytics_LevelFinished(3);
  fm->Analytics_LevelFailed(4);
  fm->Analytics_Login();
  const std::vector<json> lines = EventLines();
  // One line for the conversion value, two for each level result and one for the login. A level
  // result gives a level_end with parameters, then an event with the level number in its name.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["name"], "conversion_value_updated");
  EXPECT_EQ(lines[0]["params"]["Conversion_Value"], 7);
  EXPECT_EQ(lines[1]["name"], "level_end");
  EXPECT_EQ(lines[1]["params"], json({{"level_name", 3}, {"success", "Success"}}));
  EXPECT_EQ(lines[2]["name"], "level_finished_3");
  EXPECT_EQ(lines[3]["params"]["success"], "Fail");
  EXPECT_EQ(lines[4]["name"], "level_failed_4");
  EXPECT_EQ(lines[5]["name"], "login");
}

TEST_F(Launches, RemoteValuesAnswerAfterActivation) {
  // Mixes the forms a value may have: a JSON number, a number inside a string and a list with a
  // space after the comma.
  Serve(R"({"EnableTenjin": 0, "NotificationDays": "3,6", "IDFAPopupType": "2",
            "IDFAPromptlevels": "1, 4", "adSearchOrder2": "201,701", "BannerStatus": 1})");
  // Before Boot there are no remote values yet, which both calls report; after it Unsafe turns
  // false.
  EXPECT_TRUE(TagManager::IsNull());
  EXPECT_TRUE(TagManager::Unsafe());
  Boot();
  EXPECT_FALSE(TagManager::Unsafe());
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_FALSE(TagManager::IsTenjinEnabled());
  EXPECT_EQ(TagManager::LocalNotificationOrdinalDays(), "3,6");
  EXPECT_EQ(TagManager::GetIDFAPromptType(), 2);
  EXPECT_EQ(TagManager::GetIDFAPromptShowLevels(), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(TagManager::IsBannerActivated());
  EXPECT_EQ(TagManager::GetCVStepForImpression(), 5) << "not served: the default";
  // "201,701" is served for adSearchOrder2, yet the sequence stays at 701.
  EXPECT_EQ(TagManager::GetAdSequence(), (std::vector<int32_t>{701}))
      << "the ad order never takes the remote value";
  EXPECT_EQ(TagManager::adOrderList, (std::vector<int32_t>{701}));
}

TEST_F(Launches, RemoteIntegerThatDoesNotParseFallsBackWithOneWarning) {
  Serve(R"({"EnableTenjin": "yes", "CVStepForPurchase": "12", "playerProgressMaxSessionId": 2.5,
            "InitialCVThresholdForImpression": "99999999999", "IDFAPromptlevels": "1,x"})");
  Boot();
  // Taken after Boot, so that the counts below hold just the warnings caused by reading the
  // values.
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  EXPECT_TRUE(TagManager::IsTenjinEnabled());
  EXPECT_TRUE(TagManager::IsTenjinEnabled());
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1) << "once per key and value";
  EXPECT_EQ(TagManager::GetCVStepForPurchase(), 12);
  // The served 2.5 is not cut down to 2; a fraction counts as unreadable and the default 5
  // answers.
  EXPECT_EQ(TagManager::GetPlayerProgressMaxSessionId(), 5);
  EXPECT_EQ(TagManager::GetInitialCVThresholdForImpression(), 20) << "out of 32-bit range";
  // One bad element rejects the whole list, so the 1 in "1,x" is not kept.
  EXPECT_EQ(TagManager::GetIDFAPromptShowLevels(), (std::vector<int32_t>{0, 2, 7}));
  // One warning for each of the four unreadable keys. "12" as a string parses and adds none.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 4);
}

TEST_F(Launches, ValueActivatedOnAnEarlierLaunchAnswersWhileOffline) {
  Serve(R"({"EnableTenjin": 0, "NotificationDays": "2"})");
  Boot();
  ASSERT_FALSE(TagManager::IsTenjinEnabled());

  // Keeps the data directory, where the values activated by the first boot are stored.
  Launch();
  UseDeadServer();
  // The stored 0 is not consulted until Init has run, so code that asks earlier gets the default.
  EXPECT_TRUE(TagManager::IsTenjinEnabled()) << "before Init: the built-in default";
  Boot();
  EXPECT_EQ(fetchEnds_, 1);
  EXPECT_FALSE(TagManager::IsTenjinEnabled());
  EXPECT_EQ(TagManager::LocalNotificationOrdinalDays(), "2");
  // This key was never served, so the stored values do not cover it and the default answers.
  EXPECT_EQ(TagManager::GetIDFAPromptType(), 0);
}

TEST_F(Launches, FailedDependencyCheckLeavesTheLaunchWithoutServices) {
  Serve(R"({"EnableTenjin": 0})");
  // Makes the check fail although a working config is served, so that any fetch would show in the
  // request count.
  eng::Settings::Set("firebase.dependency_check", "missing");
  const int errors = eng::Log::Count(eng::LogLevel::Error);
  Boot();
  FirebaseManager* fm = FirebaseManager::instance();
  EXPECT_FALSE(fm->firebaseInitialized);
  EXPECT_EQ(fm->dependencyStatus, plat::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), errors + 1);
  // The launch is counted even though the check fails, while the first-open stamp is written by
  // the part that no longer runs.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter", 0), 1);
  EXPECT_TRUE(EventNames().empty());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("firstOpenTimeStamp"));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(attributionStarts_, 0);
  // Neither callback comes after a failed check, so a caller waiting for the end of the fetch
  // needs its own way out, as Boot has.
  EXPECT_EQ(fetchEnds_, 0);
  EXPECT_TRUE(TagManager::IsTenjinEnabled());
  fm->LogAnalyticsEvent("dropped");
  EXPECT_TRUE(EventNames().empty());
}

TEST(TagManagerParse, IntegersAndLists) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // An empty pair of braces means no value. Spaces around the number and one sign are accepted.
  // 2147483647 is the largest 32-bit integer, and one more is refused instead of wrapping to a
  // negative number.
  const std::vector<Case> cases = {
      {"12", 12},  {" -3 ", -3},       {"+7", 7},    {"2147483647", 2147483647},
      {"", {}},    {"2147483648", {}}, {"1.0", {}},  {"0x10", {}},
      {"+-1", {}}, {"12abc", {}},      {"true", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TagManager::ParseInt(c.text), c.expected);
  }
  EXPECT_EQ(TagManager::ParseIntList("0,2,7"), (std::vector<int32_t>{0, 2, 7}));
  // An empty element makes the whole list invalid instead of being skipped, and an empty text
  // gives no value instead of an empty list.
  EXPECT_EQ(TagManager::ParseIntList("0,,7"), std::nullopt);
  EXPECT_EQ(TagManager::ParseIntList(""), std::nullopt);
}

}  // namespace
