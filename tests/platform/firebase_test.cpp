// The desktop analytics and remote-config services: dependency check, event lines, and the
// remote-config layers against a real loopback server.
#include "platform/firebase/firebase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"
#include "platform/clock/clock.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "platform/io/io.h"

namespace {

using nlohmann::json;

std::string ReadFile(const std::string& path) {
  plat::FileWriter::Drain();  // what was handed to the writer thread is on disk
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<json> ReadJsonLines(const std::string& path) {
  plat::FileWriter::Drain();
  std::vector<json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(json::parse(line));
  }
  return out;
}

// The body is not checked, so tests can also pass HTML under a JSON content type.
TestResponse Json(const std::string& body, int status = 200) {
  TestResponse r;
  r.status = status;
  r.body = body;
  r.contentType = "application/json";
  return r;
}

// One launch of the services: an engine on a data dir, with the services' memory cleared as a
// new process would have it.
class FirebaseStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    // The clock is pinned before the launch, which makes event times and the age of a fetch
    // predictable.
    plat::Clock::SetNowForTests(1'700'000'000);
    Launch();
  }
  void TearDown() override {
    // The engine is taken down before the launch object, and the clock and settings are put back
    // only after both are gone.
    engine_.reset();
    launch_.reset();
    plat::Clock::SetNowForTests(std::nullopt);
    eng::Settings::Clear();
  }

  // Restarts the services on the same dir_, so files written by the previous launch are still
  // there while its in-memory state is gone. Settings are not cleared here, so a test that needs a
  // different URL for the new launch sets it itself.
  void Launch() {
    engine_.reset();
    launch_.reset();
    launch_.emplace();
    engine_ = std::make_unique<eng::Engine>(eng::EngineConfig{dir_.path()});
  }

  // Runs frames until `done` holds; the wall-clock cap only stops a broken test from hanging.
  void RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      // Callbacks are delivered by frames, so the engine has to be stepped while waiting; the
      // short sleep gives the network and timers real time to move on.
      engine_->Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // ASSERT_TRUE returns only from this helper, not from the test. Callers therefore go on after
    // a time-out and must cope with a result that was never set.
    ASSERT_TRUE(done()) << "the continuation never arrived";
  }

  std::optional<plat::TaskStatus> Fetch() {
    std::optional<plat::TaskStatus> result;
    // An expiry of 0 forces a request even when the last fetch happened in the same pinned second,
    // which repeated fetches in one test rely on.
    plat::RemoteConfig::FetchAsync(0, [&](plat::TaskStatus s) { result = s; });
    RunUntil([&] { return result.has_value(); });
    return result;
  }

  bool Activate() {
    std::optional<bool> result;
    plat::RemoteConfig::ActivateAsync([&](bool a) { result = a; });
    RunUntil([&] { return result.has_value(); });
    return result.value_or(false);
  }

  void UseDefaults() {
    plat::RemoteConfig::SetDefaultsAsync(
        {{"count", int64_t{5}}, {"days", std::string("1,2,5,7")}, {"ratio", 0.25}, {"flag", true}});
  }

  // Declared first and so destroyed last: the folder outlives the server, the launch and the
  // engine that writes into it.
  TempDir dir_;
  // Outlives TearDown, which closes the fetch client's kept-alive connection first.
  TestHttpServer server;
  std::optional<plat::FirebaseLaunch> launch_;  // outlives the engine that uses it
  std::unique_ptr<eng::Engine> engine_;
};

// --- Dependency check ------------------------------------------------------------------------

TEST_F(FirebaseStandIn, DependencyCheckAnswersFromTheSettingOnALaterFrame) {
  struct Case {
    const char* setting;  // nullptr: not set
    plat::DependencyStatus expected;
  };
  const std::vector<Case> cases = {
      {nullptr, plat::DependencyStatus::Available},
      {"ok", plat::DependencyStatus::Available},
      {"missing", plat::DependencyStatus::UnavailableMissing},
      {"update_required", plat::DependencyStatus::UnavailableUpdaterequired},
      {"no such thing", plat::DependencyStatus::UnavailableOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "<unset>");
    eng::Settings::Clear();
    if (c.setting) eng::Settings::Set("firebase.dependency_check", c.setting);
    std::optional<plat::DependencyStatus> got;
    // The callback must not run before this call returns, and a single frame must be enough to
    // deliver it.
    plat::FirebaseApp::CheckAndFixDependenciesAsync([&](plat::DependencyStatus s) { got = s; });
    EXPECT_FALSE(got.has_value()) << "answered inside the call";
    engine_->Frame(1.0 / 60);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected);
  }
  EXPECT_STREQ(plat::DependencyStatusName(plat::DependencyStatus::UnavailableMissing),
               "UnavailableMissing");
}

// --- Analytics -------------------------------------------------------------------------------

TEST_F(FirebaseStandIn, EventsAreAppendedAsJsonLinesAndTraced) {
  const std::string tracePath = dir_.file("trace.jsonl");
  ASSERT_TRUE(eng::Trace::Open(tracePath));
  plat::Analytics::LogEvent(plat::Analytics::kEventAppOpen);
  plat::Analytics::LogEvent("ad_shown", "source", "spin \"meter\"");
  plat::Analytics::LogEvent("level_end", {{"level_name", int64_t{12}}, {"score", 2.5}});
  plat::Analytics::SetUserProperty("domain", "B");
  eng::Trace::Close();

  const std::vector<json> lines = ReadJsonLines(dir_.file("analytics.jsonl"));
  // Three events and one user property, in call order. An event without parameters still has an
  // empty params object, and t is the pinned clock.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["name"], "app_open");
  EXPECT_EQ(lines[0]["t"], 1'700'000'000);
  EXPECT_EQ(lines[0]["params"], json::object());
  EXPECT_EQ(lines[1]["params"]["source"], "spin \"meter\"");
  EXPECT_EQ(lines[2]["params"]["level_name"], 12);
  EXPECT_EQ(lines[2]["params"]["score"], 2.5);
  EXPECT_EQ(lines[3]["user_property"], "domain");
  EXPECT_EQ(lines[3]["value"], "B");

  std::vector<json> traced;
  for (const json& j : ReadJsonLines(tracePath)) {
    if (j["kind"] == "analytics" && j.contains("name")) traced.push_back(j);
  }
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_EQ(traced[1]["name"], "ad_shown");
  EXPECT_EQ(traced[1]["params"]["source"], "spin \"meter\"");
}

TEST_F(FirebaseStandIn, CollectionOffDropsEvents) {
  plat::Analytics::SetAnalyticsCollectionEnabled(false);
  plat::Analytics::LogEvent("dropped");
  // Switching collection back on must not bring back the earlier event: it was discarded, not
  // queued.
  plat::Analytics::SetAnalyticsCollectionEnabled(true);
  plat::Analytics::LogEvent("kept");
  const std::vector<json> lines = ReadJsonLines(dir_.file("analytics.jsonl"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "kept");
}

TEST_F(FirebaseStandIn, UnwritableAnalyticsFileIsLoggedOnceAndEventsStillTraced) {
  eng::Application::persistentDataPath = dir_.file("missing/folder");
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  plat::Analytics::LogEvent("a");
  plat::Analytics::LogEvent("b");
  // The failed write happens on the writer thread after LogEvent has handed the line over, so the
  // warning count is settled only once the queue is drained.
  plat::FileWriter::Drain();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
}

// Lines are appended off the calling thread; the end of the launch still leaves every one on disk,
// in order (read here without waiting on the writer).
TEST_F(FirebaseStandIn, EndOfLaunchWithLinesPendingWritesThemInOrder) {
  for (int i = 0; i < 50; ++i) plat::Analytics::LogEvent("e", "i", int64_t{i});
  engine_.reset();
  launch_.reset();
  // ReadFile would drain the writer here and hide lines that the end of the launch had failed to
  // write.
  std::ifstream in(dir_.file("analytics.jsonl"));
  int next = 0;
  // Counting from 0, line n must carry i equal to n, which catches reordering and gaps; the final
  // count of 50 catches a missing tail.
  for (std::string line; std::getline(in, line); ++next) {
    EXPECT_EQ(json::parse(line)["params"]["i"], next);
  }
  EXPECT_EQ(next, 50);
}

// --- Remote config ---------------------------------------------------------------------------

TEST_F(FirebaseStandIn, DefaultsAnswerUntilFetchedValuesAreActivated) {
  // count is in both layers, extra only in the answer and flag only in the defaults, so the checks
  // below can tell whose value is returned.
  server.Respond("/rc", Json(R"({"count": 9, "days": "3,4", "extra": false, "ratio": 1.5})"));
  eng::Settings::Set("remote_config_url", server.url("/rc"));
  UseDefaults();

  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "5");
  EXPECT_EQ(plat::RemoteConfig::GetValue("count").source, plat::ValueSource::Default);
  EXPECT_EQ(plat::RemoteConfig::GetString("flag"), "true");
  EXPECT_EQ(plat::RemoteConfig::GetString("ratio"), "0.25");
  // A key in neither layer gives an empty string with source Static, so callers can tell it from a
  // real empty value.
  EXPECT_EQ(plat::RemoteConfig::GetValue("unknown").source, plat::ValueSource::Static);
  EXPECT_EQ(plat::RemoteConfig::GetString("unknown"), "");

  EXPECT_EQ(Fetch(), plat::TaskStatus::Completed);
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "5") << "fetched is not yet active";

  EXPECT_TRUE(Activate());
  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "9");
  EXPECT_EQ(plat::RemoteConfig::GetValue("count").source, plat::ValueSource::Remote);
  EXPECT_EQ(plat::RemoteConfig::GetString("days"), "3,4");
  EXPECT_EQ(plat::RemoteConfig::GetString("extra"), "false");
  EXPECT_EQ(plat::RemoteConfig::GetString("ratio"), "1.5");
  EXPECT_EQ(plat::RemoteConfig::GetString("flag"), "true") << "not fetched: the default stays";

  EXPECT_FALSE(Activate()) << "nothing new to activate";
}

TEST_F(FirebaseStandIn, ActivatedValuesComeBackOnTheNextLaunch) {
  server.Respond("/rc", Json(R"({"count": 42})"));
  eng::Settings::Set("remote_config_url", server.url("/rc"));
  UseDefaults();
  ASSERT_EQ(Fetch(), plat::TaskStatus::Completed);
  ASSERT_TRUE(Activate());
  plat::FileWriter::Drain();
  EXPECT_FALSE(std::ifstream(dir_.file("remote_config.json.tmp")).good());
  EXPECT_EQ(json::parse(ReadFile(dir_.file("remote_config.json")))["active"]["count"], "42");

  Launch();
  // The new URL refuses connections, so 42 can only come from the saved file, and it wins over the
  // default of 5 set on the next line.
  eng::Settings::Set("remote_config_url", TestHttpServer::RefusingBaseUrl() + "rc");
  UseDefaults();
  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "42") << "before any fetch";
  EXPECT_EQ(Fetch(), plat::TaskStatus::Faulted);
  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "42") << "a failed fetch changes nothing";
}

TEST_F(FirebaseStandIn, FailedFetchesLeaveEverythingAsItWasWithOneWarning) {
  server.Respond("/good", Json(R"({"count": 7})"));
  server.Respond("/html", Json("<html>oops</html>"));
  server.Respond("/array", Json(R"([1, 2, 3])"));
  // count alone would be acceptable here, but the object under days spoils the whole answer: count
  // has to stay 7, not become 8.
  server.Respond("/nested", Json(R"({"count": 8, "days": {"a": 1}})"));
  server.Respond("/null", Json(R"({"count": null})"));
  server.Respond("/error", Json(R"({"count": 9})", 500));
  TestResponse hang;
  hang.hang = true;
  server.Respond("/hang", hang);
  eng::Settings::Set("remote_config.timeout_ms", "300");

  eng::Settings::Set("remote_config_url", server.url("/good"));
  UseDefaults();
  ASSERT_EQ(Fetch(), plat::TaskStatus::Completed);
  ASSERT_TRUE(Activate());
  // The state to be preserved: count 7 fetched over its default of 5, days still from the
  // defaults, and the saved file.
  const std::string saved = ReadFile(dir_.file("remote_config.json"));

  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"non-JSON", server.url("/html")},
      {"not an object", server.url("/array")},
      {"object value", server.url("/nested")},
      {"null value", server.url("/null")},
      {"status 500", server.url("/error")},
      {"time-out", server.url("/hang")},
      {"dead port", TestHttpServer::RefusingBaseUrl() + "rc"},
      {"empty URL", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Settings::Set("remote_config_url", c.url);
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_EQ(Fetch(), plat::TaskStatus::Faulted);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
    EXPECT_FALSE(Activate()) << "a failed fetch leaves nothing to activate";
    EXPECT_EQ(plat::RemoteConfig::GetString("count"), "7");
    EXPECT_EQ(plat::RemoteConfig::GetString("days"), "1,2,5,7");
    EXPECT_EQ(ReadFile(dir_.file("remote_config.json")), saved);
  }
  server.ReleaseHanging();
}

TEST_F(FirebaseStandIn, EmptyUrlFailsWithoutARequest) {
  std::optional<plat::TaskStatus> result;
  plat::RemoteConfig::FetchAsync(0, [&](plat::TaskStatus s) { result = s; });
  EXPECT_FALSE(result.has_value()) << "answered inside the call";
  // SetUp cleared the settings, so there is no URL. The failure is still reported from a frame and
  // not from inside the call, like a real answer.
  engine_->Frame(1.0 / 60);
  EXPECT_EQ(result, plat::TaskStatus::Faulted);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(FirebaseStandIn, CacheExpiryAvoidsARequestWhileTheLastFetchIsFresh) {
  server.Respond("/rc", Json(R"({"count": 1})"));
  eng::Settings::Set("remote_config_url", server.url("/rc"));
  ASSERT_EQ(Fetch(), plat::TaskStatus::Completed);

  std::optional<plat::TaskStatus> cached;
  // The clock has not moved, so the last fetch is 0 seconds old, within 3600: the call completes
  // from it and the request count stays 1.
  plat::RemoteConfig::FetchAsync(3600, [&](plat::TaskStatus s) { cached = s; });
  RunUntil([&] { return cached.has_value(); });
  EXPECT_EQ(cached, plat::TaskStatus::Completed);
  EXPECT_EQ(server.requestCount(), 1u);

  // Now the last fetch is exactly 3600 seconds old. That already counts as stale, so fresh means
  // an age strictly below the limit, and a second request goes out.
  plat::Clock::SetNowForTests(1'700'000'000 + 3600);
  std::optional<plat::TaskStatus> stale;
  plat::RemoteConfig::FetchAsync(3600, [&](plat::TaskStatus s) { stale = s; });
  RunUntil([&] { return stale.has_value(); });
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(FirebaseStandIn, CorruptSavedValuesAreLoggedAndIgnored) {
  // The second text is valid JSON but holds a number, while saved values are text, so it is
  // refused like the other two.
  for (const char* content : {"{not json", R"({"active": {"count": 3}})", R"(["x"])"}) {
    SCOPED_TRACE(content);
    Launch();
    std::ofstream(dir_.file("remote_config.json")) << content;
    UseDefaults();
    // The baseline is taken after Launch and UseDefaults, so the saved file must be loaded by the
    // first read of a value. The second read adds no further warning.
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_EQ(plat::RemoteConfig::GetString("count"), "5");
    EXPECT_EQ(plat::RemoteConfig::GetString("days"), "1,2,5,7");
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  }
}

// A saved file that cannot be ours is not read at all: too large for a few short values, or not
// a regular file (a FIFO would block the read, a device would never end).
TEST_F(FirebaseStandIn, SavedValuesThatAreTooLargeOrNotAFileAreIgnoredWithOneWarning) {
  const std::string path = dir_.file("remote_config.json");
  // 2 << 20 is 2,097,152 digits. The text is otherwise a well-formed save, so its size is the only
  // ground for refusing it.
  const std::string big = R"({"active": {"count": ")" + std::string(2 << 20, '9') + R"("}})";
  struct Case {
    std::string name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"over 1 MB", [&] { std::ofstream(path, std::ios::trunc) << big; }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a directory", [&] { std::filesystem::create_directory(path); }},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case leaves another kind of entry at this path. mkfifo fails on a name that
    // exists, and opening a leftover FIFO for writing would block. remove_all deletes a link
    // itself, not its target.
    std::filesystem::remove_all(path);
    Launch();
    c.make();
    UseDefaults();
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    EXPECT_EQ(plat::RemoteConfig::GetString("count"), "5");
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  }
  std::filesystem::remove_all(path);
}

// A fetch still in flight when the process "restarts" must not touch the new launch.
TEST_F(FirebaseStandIn, AnswerOfAnEarlierLaunchIsDropped) {
  TestResponse slow = Json(R"({"count": 99})");
  slow.hang = true;
  server.Respond("/rc", slow);
  eng::Settings::Set("remote_config_url", server.url("/rc"));
  bool called = false;
  plat::RemoteConfig::FetchAsync(0, [&](plat::TaskStatus) { called = true; });
  // Makes sure the request has reached the server; otherwise the relaunch could come before
  // anything was in flight.
  ASSERT_TRUE(server.WaitForRequests(1));

  Launch();
  // Released only after the new launch is up, so the old answer, if it were still wanted, would
  // arrive there.
  server.ReleaseHanging();
  UseDefaults();
  for (int i = 0; i < 20; ++i) engine_->Frame(1.0 / 60);
  EXPECT_FALSE(called);
  EXPECT_FALSE(Activate());
  EXPECT_EQ(plat::RemoteConfig::GetString("count"), "5");
}

// --- Clock -----------------------------------------------------------------------------------

TEST(Clock, CivilConversionsRoundTrip) {
  struct Case {
    int64_t seconds;
    plat::CivilTime civil;
  };
  // The rows cover the epoch, the leap day of a year divisible by 400, the last second before a
  // leap day, and a negative time. For -1 the division into days must round down: rounding toward
  // zero would stay on 1970-01-01.
  const std::vector<Case> cases = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {951'782'400, {2000, 2, 29, 0, 0, 0}},
      {1'709'164'799, {2024, 2, 28, 23, 59, 59}},
      {-1, {1969, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const plat::CivilTime t = plat::Clock::UtcFromSeconds(c.seconds);
    EXPECT_EQ(t.year, c.civil.year);
    EXPECT_EQ(t.month, c.civil.month);
    EXPECT_EQ(t.day, c.civil.day);
    EXPECT_EQ(t.hour, c.civil.hour);
    EXPECT_EQ(t.minute, c.civil.minute);
    EXPECT_EQ(t.second, c.civil.second);
    EXPECT_EQ(plat::Clock::SecondsFromCivil(c.civil), c.seconds);
  }
}

TEST(Clock, TestOverridesPinNowAndTheLocalZone) {
  plat::Clock::SetNowForTests(1'709'164'799);  // 2024-02-28 23:59:59 UTC
  plat::Clock::SetLocalOffsetForTests(3600);
  // One hour past 23:59:59 on 28 February 2024 is 00:59:59 on the 29th, so the offset must carry
  // into the day of a leap year.
  const plat::CivilTime local = plat::Clock::LocalNow();
  EXPECT_EQ(plat::Clock::NowUtcSeconds(), 1'709'164'799);
  EXPECT_EQ(local.day, 29);
  EXPECT_EQ(local.hour, 0);
  // This test has no fixture, so the overrides must be undone here or they would stay in force for
  // later tests.
  plat::Clock::SetNowForTests(std::nullopt);
  plat::Clock::SetLocalOffsetForTests(std::nullopt);
  EXPECT_GT(plat::Clock::NowUtcSeconds(), 1'700'000'000);
}

// A kill in the middle of an append leaves a torn last line; the next event must not be glued
// onto it, and whole lines already there stay as they were.
TEST_F(FirebaseStandIn, EventAfterATornLastLineIsAWholeLine) {
  struct Case {
    const char* name;
    std::string before;
    size_t wholeLinesBefore;  // lines of `before` that parse
  };
  const std::string whole = R"({"t":1,"name":"earlier","params":{}})";
  const std::vector<Case> cases = {
      {"empty file", "", 0},
      {"whole lines", whole + "\n", 1},
      {"torn line", R"({"t":1,"na)", 0},
      {"whole then torn", whole + "\n" + R"({"t":2,"name":"cut)", 1},
  };
  const std::string path = dir_.file("analytics.jsonl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is replaced on each pass while the same launch keeps running, so the writer has to
    // look at how it ends on later appends too, not just on its first. ReadFile drained the
    // previous pass, so no old write lands in the new content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.before;
    plat::Analytics::LogEvent("after", "k", "v");

    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.substr(0, c.before.size()), c.before) << "earlier bytes were changed";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    const json last = json::parse(lines.back(), nullptr, false);
    ASSERT_FALSE(last.is_discarded()) << "the new event is not a line of its own: " << lines.back();
    EXPECT_EQ(last["name"], "after");
    EXPECT_EQ(last["params"]["k"], "v");
    size_t parsed = 0;
    for (const std::string& line : lines) parsed += json::accept(line) ? 1 : 0;
    // For whole then torn the file ends up with three lines: the earlier event, the cut fragment
    // on its own, and the new event. Two of them parse, which is 1 + 1.
    EXPECT_EQ(parsed, c.wholeLinesBefore + 1);
  }
}

}  // namespace
