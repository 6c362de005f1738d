// Logger levels and event routing, the country-code plug-in, and the safe-area panel.
#include "game/services/logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/services/firebase_manager.h"
#include "game/services/native_wrapper.h"
#include "game/services/notch_fix.h"
#include "platform/firebase/firebase.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "platform/io/io.h"

namespace {

using Morvik::Logger;
using LL = Morvik::Logger::LogLevel;

// Drives the logger at different levels and compares two outcomes: the engine's log line counts
// and the event names written to analytics.jsonl in the simulation's data directory. Events reach
// that file only after StartAnalytics has brought analytics up, and they are read back with
// EventNames. Further fixtures check the country code kept by NativeWrapper and the panel anchors
// that NotchFix derives from the screen's safe area. Logger level, settings, screen values and
// LC_ALL are process-wide, so the fixtures that change them put them back.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    // Settings are cleared and filled before the Sim is built, so they are in place for whatever
    // the launch reads.
    eng::Settings::Set("remote_config_url", "");
    sim_ = std::make_unique<Sim>();
  }
  void TearDown() override {
    // The Sim goes first, while the test's level and settings still hold.
    sim_.reset();
    Logger::Level = LL::Firebase;
    eng::Settings::Clear();
  }

  // Initialisation finishes over several frames, so up to five are stepped. A failed ASSERT
  // returns only from this helper, not from the calling test.
  void StartAnalytics() {
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    fm->Init();
    for (int i = 0; i < 5 && !fm->firebaseInitialized; ++i) sim_->Step();
    ASSERT_TRUE(fm->firebaseInitialized);
  }

  // Reads the whole file on each call and returns every test event so far, oldest first. Tests
  // therefore compare sizes or look at the last entry.
  std::vector<std::string> EventNames() {
    std::vector<std::string> out;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const std::string name = nlohmann::json::parse(line).value("name", "");
      // Leaves out events these tests do not send. rfind with position 0 is a prefix test, so
      // "retentionDay1" is skipped too.
      if (name != "app_open" && name.rfind("retentionDay", 0) != 0) out.push_back(name);
    }
    return out;
  }

  // A snapshot of the three line counters; the defaulted comparison lets EXPECT_EQ check them
  // together.
  struct Counts {
    int info, warning, error;
    bool operator==(const Counts&) const = default;
  };
  // The counters are running totals, so a single snapshot means little; tests compare one taken
  // before with one taken after.
  static Counts Now() {
    return {eng::Log::Count(eng::LogLevel::Info), eng::Log::Count(eng::LogLevel::Warning),
            eng::Log::Count(eng::LogLevel::Error)};
  }

  std::unique_ptr<Sim> sim_;
};

TEST_F(Services, DefaultLevelIsSilentAndRoutesEventsToAnalytics) {
  ASSERT_EQ(Logger::Level, LL::Firebase);
  Logger::LogEvent("before_ready");  // no analytics yet: dropped
  StartAnalytics();
  // Taken after analytics has started, so lines logged during the start do not count.
  const Counts before = Now();
  Logger::Log("x");
  Logger::LogWarning("x");
  Logger::LogError(42);
  Logger::LogFormat("{0}", "x");
  // Adds no analytics event at this level: the list below holds only "x".
  Logger::LogPurchaseEvent("bought");
  Logger::LogEvent("x");
  EXPECT_EQ(Now(), before) << "no log line at the default level";
  EXPECT_EQ(EventNames(), std::vector<std::string>{"x"});
}

TEST_F(Services, LevelFlagsChooseLinesAndEvents) {
  StartAnalytics();
  struct Case {
    const char* name;
    LL level;
    bool lines;   // debug lines written
    bool events;  // LogEvent reaches analytics
  };
  const std::vector<Case> cases = {
      {"Off", LL::Off, false, false},
      {"Debug", LL::Debug, true, false},
      {"Firebase", LL::Firebase, false, true},
      {"Debug|Firebase", LL::Debug | LL::Firebase, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Logger::Level = c.level;
    // The file and the counters keep growing from case to case, so each case takes its own
    // baseline.
    const size_t events = EventNames().size();
    const Counts before = Now();
    Logger::Log("info");
    Logger::LogWarning("warn");
    Logger::LogError("error");
    Logger::LogEvent(std::string("VideoAdsManager.shown"));
    // With debug lines on, Log and LogEvent each write an info line, so info grows by 2 and
    // warning and error by 1. With them off, nothing grows.
    const int n = c.lines ? 1 : 0;
    EXPECT_EQ(Now(), (Counts{before.info + 2 * n, before.warning + n, before.error + n}))
        << "Log and the \"Event:\" line are info lines";
    EXPECT_EQ(EventNames().size(), events + (c.events ? 1 : 0));
  }
  // The dot in "VideoAdsManager.shown" reaches analytics as an underscore.
  EXPECT_EQ(EventNames().back(), "VideoAdsManager_shown");

  // An explicit level only decides the analytics event, never a debug line.
  Logger::Level = LL::Off;
  // Level is Off here, yet "explicit" is still sent: the level passed in the call takes the place
  // of the global one.
  const Counts before = Now();
  Logger::LogEvent("explicit", LL::Firebase);
  Logger::LogEvent("skipped", LL::Debug);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(EventNames().back(), "explicit");
}

TEST(LoggerFormat, CompositeFormatting) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  };
  // Placeholders may repeat or come in any order. An index without an argument stays as written,
  // doubled braces become single ones, and a lone brace or a non-numeric name is left alone.
  const std::vector<Case> cases = {
      {"{0} has {1} coins", {"Rex", "40"}, "Rex has 40 coins"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{2} stays", {"a"}, "{2} stays"},
      {"{{0}} is literal", {"a"}, "{0} is literal"},
      {"open { brace", {}, "open { brace"},
      {"{x}", {"a"}, "{x}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Logger::Format(c.format, c.args), c.expected);
  EXPECT_EQ(Logger::Text(2.5), "2.5");
  EXPECT_EQ(Logger::Text(true), "True");
  EXPECT_EQ(Logger::Text('c'), "c");
  // int8_t is a character type in C++, so this makes sure it is printed as a number, unlike the
  // plain char above.
  EXPECT_EQ(Logger::Text(static_cast<int8_t>(-3)), "-3");
}

// --- NativeWrapper ---------------------------------------------------------------------------

class CountryCode : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    const char* lcAll = std::getenv("LC_ALL");
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // optional keeps "not set" apart from "set but empty", so TearDown can restore either.
    savedLcAll_ = lcAll ? std::optional<std::string>(lcAll) : std::nullopt;
    setenv("LC_ALL", "C", 1);  // the locale names no country
  }
  void TearDown() override {
    if (savedLcAll_) {
      setenv("LC_ALL", savedLcAll_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    eng::Settings::Clear();
  }
  std::optional<std::string> savedLcAll_;
  // Being a member, it is built before SetUp runs, so the launch comes before the settings are
  // cleared and LC_ALL is changed.
  Sim sim_;  // a launch: its NativeWrapper starts with "01"
};

TEST_F(CountryCode, KeepsItsLastAnswerWhenThePluginAnswersNothing) {
  EXPECT_EQ(Morvik::NativeWrapper::GetCountryCode(), "01");
  eng::Settings::Set("device.country", "DE");
  EXPECT_EQ(Morvik::NativeWrapper::GetCountryCode(), "DE");
  eng::Settings::Set("device.country", "");
  // An empty answer does not fall back to "01"; the last real answer, "DE", is kept.
  EXPECT_EQ(Morvik::NativeWrapper::GetCountryCode(), "DE");
  EXPECT_EQ(Morvik::NativeWrapper::Shared().pluginInstance,
            Morvik::NativeWrapper::kLocationAccessor);
}

TEST_F(CountryCode, UnknownPluginClassYieldsNoObject) {
  const int info = eng::Log::Count(eng::LogLevel::Info);
  // An unknown class empties pluginInstance and writes exactly one info line.
  Morvik::NativeWrapper::InitializePlugin("com.example.Missing");
  EXPECT_TRUE(Morvik::NativeWrapper::Shared().pluginInstance.empty());
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info), info + 1);
}

// --- NotchFix --------------------------------------------------------------------------------

class SafeArea : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = std::make_unique<eng::Engine>(); }
  void TearDown() override {
    // The engine is shut down before the static screen values go back to 720 by 1280.
    engine_.reset();
    eng::Screen::width = 720;
    eng::Screen::height = 1280;
    eng::Screen::safeArea = {0, 0, 720, 1280};
  }
  std::unique_ptr<eng::Engine> engine_;
};

TEST_F(SafeArea, PanelAnchorsFollowTheSafeAreaOnlyWhenItChanges) {
  eng::Screen::width = 1080;
  eng::Screen::height = 2400;
  eng::Screen::safeArea = {0, 0, 1080, 2300};
  eng::GameObject* go = eng::GameObject::Create("SafePanel");
  // Adding the component is enough to find the panel and apply the area: the first checks run
  // before any frame.
  auto* fix = go->AddComponent<Morvik::NotchFix>();
  ASSERT_TRUE(fix->Panel);
  eng::RectTransform* panel = fix->Panel.get();
  EXPECT_FLOAT_EQ(panel->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(panel->anchorMin.y, 0.0f);
  EXPECT_FLOAT_EQ(panel->anchorMax.x, 1.0f);
  // Anchors are fractions of the screen: a safe height of 2300 out of 2400 puts the top at about
  // 0.958.
  EXPECT_FLOAT_EQ(panel->anchorMax.y, 2300.0f / 2400.0f);

  // Unchanged safe area: the panel is left alone, even if someone else moved its anchors.
  panel->anchorMax = {0.5f, 0.5f};
  engine_->Frame(1.0 / 60);
  engine_->Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(panel->anchorMax.x, 0.5f);

  // A new safe area (the phone turned, a notch on the left) is applied on the next frame.
  eng::Screen::safeArea = {80, 40, 1000, 2320};
  engine_->Frame(1.0 / 60);
  // Minimum anchors come from the area's corner, maximum ones from corner plus size: 80 + 1000 =
  // 1080 gives 1.0 across, and 40 + 2320 = 2360 of 2400 gives about 0.983 up.
  EXPECT_FLOAT_EQ(panel->anchorMin.x, 80.0f / 1080.0f);
  EXPECT_FLOAT_EQ(panel->anchorMin.y, 40.0f / 2400.0f);
  EXPECT_FLOAT_EQ(panel->anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(panel->anchorMax.y, 2360.0f / 2400.0f);
  // The applied area is remembered, which is what later frames are compared against.
  EXPECT_FLOAT_EQ(fix->LastSafeArea.x, 80.0f);
}

}  // namespace
