// The attribution manager: connecting at boot and in the foreground, the conversion-value
// steps, and when a whole value is reported.
#include "game/services/tenjin_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/services/firebase_manager.h"
#include "game/services/tag_manager.h"
#include "platform/clock/clock.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"
#include "platform/io/io.h"

namespace {

using Morvik::TenjinManager;

constexpr int64_t kNow = 1798200000;  // a fixed moment, so install times are known

// Each test runs the manager inside a simulated app with a frozen clock and analytics already up.
// The analytics log and the trace both grow through a test, so checking a single step may need a
// count from before it.
class Tenjin : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    eng::Settings::Set("remote_config_url", "");
    // Clock and trace are set up before the sim exists, so its boot code sees kNow and its first
    // lines reach the trace.
    plat::Clock::SetNowForTests(kNow);
    plat::Clock::SetLocalOffsetForTests(0);
    ASSERT_TRUE(eng::Trace::Open(traceDir_.file("trace.jsonl")));
    sim_ = std::make_unique<Sim>();
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    fm->Init();
    // Init finishes on a later frame. Reports are read from the analytics log, so the tests must
    // not start before the flag is set; five frames bound the wait.
    for (int i = 0; i < 5 && !fm->firebaseInitialized; ++i) sim_->Step();
    ASSERT_TRUE(fm->firebaseInitialized);
  }
  void TearDown() override {
    // The sim goes first, while its trace is open and the clock still fixed. The overrides are
    // process-wide and would otherwise carry into the next test.
    sim_.reset();
    eng::Trace::Close();
    plat::Clock::SetNowForTests(std::nullopt);
    plat::Clock::SetLocalOffsetForTests(std::nullopt);
    eng::Settings::Clear();
  }

  // The "Conversion_Value" of every "conversion_value_updated" analytics event so far.
  std::vector<int> Reported() {
    std::vector<int> out;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json j = nlohmann::json::parse(line);
      if (j.value("name", "") != "conversion_value_updated") continue;
      // A missing parameter becomes -1, which no expected list contains, so it shows up as a
      // mismatch.
      out.push_back(j["params"].value("Conversion_Value", -1));
    }
    return out;
  }
  gs::testing::Trace ReadBack() {
    eng::Trace::Flush();
    return gs::testing::ReadTrace(traceDir_.file("trace.jsonl"));
  }
  std::vector<gs::testing::Json> TraceOf(const std::string& kind) { return ReadBack().Of(kind); }
  int Connects() {
    int n = 0;
    // The comparison adds 0 or 1. A refused connection is traced with the same event name, so it
    // counts here as well.
    for (const auto& j : TraceOf("attribution")) n += j.value("event", "") == "connect";
    return n;
  }
  static TenjinManager& Manager() { return *TenjinManager::GetInstance(); }
  // Starts from `v` with the install already tracked long ago in the window and nothing sent
  // above v's whole part, so only the arithmetic is under test.
  static void StartAt(float v) {
    // With the install marked as tracked, the next crossing of a whole number takes the reporting
    // path instead of recording the install time.
    eng::PlayerPrefs::SetInt(TenjinManager::KEY_IS_INSTALL_TRACKED, 1);
    eng::PlayerPrefs::SetString(TenjinManager::KEY_INSTALL_DATE_TIME,
                                std::to_string(TenjinManager::LocalTicksNow()));
    eng::PlayerPrefs::SetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE, 0);
    Manager().conversionValue = v;
  }

  TempDir traceDir_{"gs-tenjin"};
  std::unique_ptr<Sim> sim_;
};

// The default thresholds: T = 20, S = 5 for impressions.
TEST_F(Tenjin, ImpressionStepsHalveFromBandToBand) {
  struct Case {
    float from;
    float add;
  };
  // Below 20 a step is 1. From 20 on, each band of 5 halves it: the step is 0.5 to the power
  // floor((v - 20) / 5) + 1, so 30 gives 0.5^3 = 0.125. The value before the step picks the band,
  // and the step is not split at a border: 19.5 becomes 20.5 and 24.75 becomes 25.25. At 63 the
  // cap leaves nothing to add.
  const std::vector<Case> cases = {
      {0.0f, 1.0f},      {19.0f, 1.0f},     {19.5f, 1.0f},      {20.0f, 0.5f},
      {24.75f, 0.5f},    {25.0f, 0.25f},    {30.0f, 0.125f},    {35.0f, 0.0625f},
      {40.0f, 0.03125f}, {45.0f, 0.015625f}, {50.0f, 0.0078125f}, {55.0f, 0.00390625f},
      {60.0f, 0.001953125f}, {62.5f, 0.001953125f}, {63.0f, 0.0f},
  };
  for (const Case& c : cases) {
    StartAt(c.from);
    Manager().IncrementConversionValueForImpression();
    EXPECT_FLOAT_EQ(Manager().conversionValue, c.from + c.add) << "from " << c.from;
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat(TenjinManager::KEY_CONVERSION_VALUE, -1.0f),
                    c.from + c.add)
        << "from " << c.from;
  }
}

TEST_F(Tenjin, TenImpressionsFromZeroGiveTenAndFrom19Point5TheBandChanges) {
  StartAt(0.0f);
  for (int i = 0; i < 10; ++i) Manager().IncrementConversionValueForImpression();
  EXPECT_FLOAT_EQ(Manager().conversionValue, 10.0f);

  StartAt(19.5f);
  Manager().IncrementConversionValueForImpression();
  EXPECT_FLOAT_EQ(Manager().conversionValue, 20.5f);
  Manager().IncrementConversionValueForImpression();
  EXPECT_FLOAT_EQ(Manager().conversionValue, 21.0f);
}

TEST_F(Tenjin, TheValueIsCappedAt63) {
  StartAt(62.9f);
  // The raw sum is 63.9. StoreAndUpdateConversionValue clamps it before saving and reporting, so
  // field, preference and the single report all hold 63.
  Manager().conversionValue += 1.0f;
  Manager().StoreAndUpdateConversionValue();
  EXPECT_FLOAT_EQ(Manager().conversionValue, 63.0f);
  EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat(TenjinManager::KEY_CONVERSION_VALUE), 63.0f);
  EXPECT_EQ(Reported(), std::vector<int>{63});
}

// The default thresholds: T = 25, S = 5 for purchases; each case starts from 0.
TEST_F(Tenjin, PurchaseStepsByAmount) {
  struct Case {
    int amount;
    float expect;
  };
  // Spelled out, 2 gives 36.25, 3 gives 40.625 and 5 gives 45.3125. In the cases above 1, T + S
  // comes first; the rest, d = amount - 1.25, fills widths of 0.5, 1, 2, 4 and so on, each worth S
  // and paid in proportion when partly filled. For 3, the last 0.25 of the width 2 adds 0.625.
  const std::vector<Case> cases = {
      {-1, 0.0f},
      {0, 0.0f},
      {1, 25.0f},
      {2, 25.0f + 5.0f + 5.0f + 0.25f * 5.0f},               // T + 2.25 S
      {3, 25.0f + 5.0f + 5.0f + 5.0f + 0.25f * 5.0f / 2.0f},  // d = 1.75: .5 and 1 full, .25 of 2
      {5, 25.0f + 5.0f + 5.0f + 5.0f + 5.0f + 0.25f * 5.0f / 4.0f},  // d = 3.75
      {100, 63.0f},  // every width full: T + 8 S = 65, capped
  };
  for (const Case& c : cases) {
    StartAt(0.0f);
    // StartAt leaves the stored value alone, so the key of the previous case is removed here;
    // otherwise HasKey below would pass without this call having saved anything.
    eng::PlayerPrefs::DeleteKey(TenjinManager::KEY_CONVERSION_VALUE);
    Manager().IncrementConversionValueForPurchase(c.amount);
    EXPECT_FLOAT_EQ(Manager().conversionValue, c.expect) << "purchase " << c.amount;
    // Even a purchase that adds nothing stores the value.
    EXPECT_TRUE(eng::PlayerPrefs::HasKey(TenjinManager::KEY_CONVERSION_VALUE))
        << "purchase " << c.amount;
  }
}

TEST_F(Tenjin, TheFirstCrossingOnlyRecordsTheInstallTimeTheNextIsReported) {
  plat::Clock::SetLocalOffsetForTests(3600);
  TenjinManager& m = Manager();
  ASSERT_FLOAT_EQ(m.conversionValue, 0.0f);
  m.IncrementConversionValueForImpression();  // 0 -> 1: the first crossing
  EXPECT_EQ(eng::PlayerPrefs::GetInt(TenjinManager::KEY_IS_INSTALL_TRACKED), 1);
  // Local time in .NET ticks: one hour ahead of UTC.
  EXPECT_EQ(eng::PlayerPrefs::GetString(TenjinManager::KEY_INSTALL_DATE_TIME),
            std::to_string((kNow + 3600) * 10'000'000 + TenjinManager::kUnixEpochTicks));
  // The first crossing leaves the last sent value at 0 although the value has reached 1, so 1
  // itself goes unreported and the first report carries 2.
  EXPECT_EQ(eng::PlayerPrefs::GetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE), 0);
  EXPECT_TRUE(Reported().empty());

  m.IncrementConversionValueForImpression();  // 1 -> 2
  EXPECT_EQ(Reported(), std::vector<int>{2});
  EXPECT_EQ(eng::PlayerPrefs::GetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE), 2);
  const std::vector<gs::testing::Json> lines = ReadBack().Game("conversion_value_updated");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("value", 0), 2);
}

TEST_F(Tenjin, ANoonTickCountMatchesTheCalendar) {
  // 2026-12-25 12:00 UTC, zone UTC: 639337968000000000 ticks since 0001-01-01.
  plat::Clock::SetNowForTests(plat::Clock::SecondsFromCivil({2026, 12, 25, 12, 0, 0}));
  // The expected count is a literal, so a wrong kUnixEpochTicks fails here, whereas the install
  // time test above uses that constant in its own expectation. The sum is (1798200000 +
  // 62135596800) seconds times 10^7.
  EXPECT_EQ(TenjinManager::LocalTicksNow(), 639337968000000000);
}

TEST_F(Tenjin, OutsideTheLifetimeNothingIsReported) {
  struct Case {
    int hoursLater;
    bool reported;
  };
  // The window includes its end: exactly 24 hours still reports, 25 does not.
  for (const Case& c : {Case{1, true}, Case{24, true}, Case{25, false}, Case{49, false}}) {
    SCOPED_TRACE(c.hoursLater);
    // The previous case moved the clock ahead. It must go back before StartAt, which takes the
    // current time as the install time.
    plat::Clock::SetNowForTests(kNow);
    StartAt(5.0f);
    eng::PlayerPrefs::SetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE, 5);
    const size_t before = Reported().size();
    plat::Clock::SetNowForTests(kNow + int64_t{c.hoursLater} * 3600);
    Manager().IncrementConversionValueForImpression();  // 5 -> 6
    EXPECT_EQ(Reported().size() - before, c.reported ? 1u : 0u);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE),
              c.reported ? 6 : 5);
  }
}

TEST_F(Tenjin, AnUnreadableInstallTimeReportsNothingWithOneWarning) {
  StartAt(5.0f);
  // The text starts with digits, so a parser that stops at the first bad character would read 12;
  // the whole string has to be a number.
  eng::PlayerPrefs::SetString(TenjinManager::KEY_INSTALL_DATE_TIME, "12x");
  // The log count covers more than this call, hence the difference taken below. The failure blocks
  // the report alone: the value still moves to 6 and is saved.
  const int before = eng::Log::Count(eng::LogLevel::Warning);
  Manager().IncrementConversionValueForImpression();
  EXPECT_TRUE(Reported().empty());
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - before, 1);
  EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat(TenjinManager::KEY_CONVERSION_VALUE), 6.0f);
}

TEST_F(Tenjin, InitConnectsOnceAndTheForegroundConnectsAgain) {
  sim_->engine().Pause(true);
  sim_->engine().Pause(false);
  EXPECT_EQ(Connects(), 0) << "not initialised yet: the foreground does nothing";

  TenjinManager::Init();
  TenjinManager::Init();  // as after the remote-config fetch: nothing more
  EXPECT_TRUE(TenjinManager::Shared().initialized);
  EXPECT_EQ(Connects(), 1);
  const std::vector<gs::testing::Json> inits = ReadBack().Game("attribution_init");
  // Each Init call traces its outcome, and the second still says connected because the manager
  // already is, while the connect count stays at 1.
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_TRUE(inits[0].value("connected", false));
  EXPECT_TRUE(inits[1].value("connected", false));

  sim_->engine().Pause(true);
  EXPECT_EQ(Connects(), 1) << "going to the background does not connect";
  sim_->engine().Pause(false);
  EXPECT_EQ(Connects(), 2);
  sim_->engine().Pause(true);
  sim_->engine().Pause(false);
  EXPECT_EQ(Connects(), 3);
}

TEST_F(Tenjin, TheSceneObjectIsOneAndSurvivesSceneLoads) {
  eng::SceneManager::Register("Empty", [] {});
  TenjinManager::GetInstance();
  TenjinManager::GetInstance();
  ASSERT_NE(sim_->Find(TenjinManager::kObjectName), nullptr);
  // A stray second copy removes itself when it wakes.
  eng::GameObject::Create("TenjinManagerCopy")->AddComponent<Morvik::TenjinManagerObject>();
  sim_->Step();
  EXPECT_EQ(sim_->Find("TenjinManagerCopy"), nullptr);
  ASSERT_TRUE(sim_->LoadScene("Empty"));
  sim_->Step(2);
  ASSERT_NE(sim_->Find(TenjinManager::kObjectName), nullptr) << "lost at a scene load";

  // The foreground still reaches the manager after the scene load.
  TenjinManager::Init();
  sim_->engine().Pause(true);
  sim_->engine().Pause(false);
  EXPECT_EQ(Connects(), 2);
}

TEST_F(Tenjin, TheValueSurvivesARelaunch) {
  StartAt(20.0f);
  Manager().IncrementConversionValueForImpression();
  sim_->Relaunch();
  // StartAt did not save 20, so 20.5 comes back because the increment stored it. The initialized
  // flag is not kept, which lets the new launch connect again.
  EXPECT_FLOAT_EQ(Manager().conversionValue, 20.5f);
  EXPECT_FALSE(TenjinManager::Shared().initialized) << "a new launch connects anew";
}

TEST_F(Tenjin, WithAUrlTheServerGetsTheConnectAndTheReportedValueWithTheKeyInAHeader) {
  TestHttpServer server;
  eng::Settings::Set("attribution.url", server.url("/attribution"));
  TenjinManager::Init();
  StartAt(3.0f);
  eng::PlayerPrefs::SetInt(TenjinManager::KEY_LAST_SENT_CONVERSION_VALUE, 3);
  Manager().IncrementConversionValueForImpression();  // 3 -> 4, reported
  // Requests leave in the background, so the test waits for the shared client before reading what
  // the server got: one connect from Init and one conversion value.
  ASSERT_TRUE(DrainSharedHttpClient());
  const std::vector<RecordedRequest> got = server.requestsTo("/attribution");
  ASSERT_EQ(got.size(), 2u);
  std::vector<std::string> events;
  for (const RecordedRequest& r : got) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("X-Attribution-Key"), TenjinManager::tenjinApiKey());
    const nlohmann::json body = nlohmann::json::parse(r.body);
    events.push_back(body.value("event", ""));
    if (body.value("event", "") == "conversion_value") {
      EXPECT_EQ(body.value("value", 0), 4);
    }
  }
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"connect", "conversion_value"}));
}

TEST_F(Tenjin, ABadKeyFromTheSettingsRefusesToConnect) {
  TestHttpServer server;
  eng::Settings::Set("attribution.url", server.url("/attribution"));
  eng::Settings::Set("attribution.api_key", "not-a-key");
  const int before = eng::Log::Count(eng::LogLevel::Error);
  TenjinManager::Init();
  sim_->engine().Pause(true);
  sim_->engine().Pause(false);
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - before, 1);
  // Init and the resume each make an attempt, and each is traced, but the error is logged once and
  // no request leaves.
  EXPECT_EQ(Connects(), 2);  // both traced as refused
  for (const auto& j : TraceOf("attribution")) EXPECT_TRUE(j.value("refused", false));
}

}  // namespace

namespace {

// Remote "EnableTenjin" 0, once active: Init finds the service off and connects nothing.
TEST(TenjinSwitch, TheRemoteSwitchOffKeepsItUnconnected) {
  eng::Settings::Clear();
  TestHttpServer server;
  TestResponse config;
  config.body = R"({"EnableTenjin": 0})";
  config.contentType = "application/json";
  server.Respond("/config", config);
  eng::Settings::Set("remote_config_url", server.url("/config"));
  {
    Sim sim;
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    bool started = false;
    // The hook marks the moment when attribution would start, instead of starting it, so the test
    // can call Init itself once the config is active.
    fm->StartAttribution = [&started] { started = true; };
    fm->Init();
    // The fetch goes over a real socket, so real time bounds the wait and not a number of frames.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!started && std::chrono::steady_clock::now() < giveUp) {
      sim.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(started);
    sim.Step(2);  // the activation lands
    TenjinManager::Init();
    EXPECT_FALSE(TagManager::IsTenjinEnabled());
    EXPECT_FALSE(TenjinManager::Shared().initialized);
    // A zero count on the service instance shows that Init stopped at the switch and did not
    // connect.
    EXPECT_EQ(TenjinManager::TenjinInstance().connectCount(), 0);
  }
  eng::Settings::Clear();
}

}  // namespace
