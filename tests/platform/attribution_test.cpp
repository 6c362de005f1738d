// The attribution SDK stand-in: which keys it accepts, how it masks them, and what reaches a
// real loopback server.
#include "platform/attribution/attribution.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/clock/clock.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using plat::attribution::Instance;

// Checks the attribution Instance in two parts: its key rules called directly, and its sending
// through a fixture that pins the app settings and the clock and opens a trace file in a temp
// folder. Sending tests make their calls, drain the shared HTTP client, and only then look at what
// the loopback server recorded. They also read the trace back, since it must tell the same story
// without holding the key.
constexpr const char* kKey = "ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKO";

TEST(AttributionKey, OnlyThirtyTwoUpperCaseLettersOrDigitsAreUsable) {
  struct Case {
    std::string key;
    bool usable;
  };
  // The bad rows mostly differ from kKey in one way, so a failure points at one rule. The second
  // row is ten digits plus A to V, 22 letters, which makes 32.
  const std::vector<Case> cases = {
      {kKey, true},
      {"0123456789ABCDEFGHIJKLMNOPQRSTUV", true},
      {"zRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKO", false},   // lower case
      {"ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MK", false},    // 31
      {"ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKOX", false},  // 33
      {"ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MK-", false},   // a symbol
      {"ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MK ", false},   // a blank
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Instance::IsValidKey(c.key), c.usable) << "'" << c.key << "'";
    // The URL is empty even for the good keys, so usable() has to depend on the key alone.
    EXPECT_EQ(Instance(c.key, "").usable(), c.usable) << "'" << c.key << "'";
  }
}

TEST(AttributionKey, MaskShowsOnlyTheEnds) {
  EXPECT_EQ(Instance::MaskKey(kKey), "ZRYQ************************7MKO");
  // Nine characters is the shortest key that shows its ends: 4 shown, 1 starred, 4 shown. At eight
  // the two ends would reveal the whole key, so all of it is starred.
  EXPECT_EQ(Instance::MaskKey("ABCDEFGHI"), "ABCD*FGHI");
  EXPECT_EQ(Instance::MaskKey("ABCDEFGH"), "********");
  EXPECT_EQ(Instance::MaskKey(""), "");
}

class AttributionSend : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    eng::Settings::Set("app.identifier", "com.example.test");
    eng::Settings::Set("app.version", "9.9.9");
    // The events carry the time, so a fixed clock lets whole JSON bodies be compared exactly.
    plat::Clock::SetNowForTests(1798200000);
    ASSERT_TRUE(eng::Trace::Open(trace_.file("trace.jsonl")));
  }
  // Settings, clock and trace are global, so they are put back here or the next test would inherit
  // them. The trace closes before trace_ is destroyed with its folder.
  void TearDown() override {
    eng::Trace::Close();
    plat::Clock::SetNowForTests(std::nullopt);
    eng::Settings::Clear();
  }
  gs::testing::Trace ReadBack() {
    // Flushing first makes lines still in a buffer visible to the reader.
    eng::Trace::Flush();
    return gs::testing::ReadTrace(trace_.file("trace.jsonl"));
  }
  // Dumping whole lines lets a search find the key in any field, however deeply nested.
  std::string TraceText() {
    const gs::testing::Trace t = ReadBack();
    std::string all;
    for (const auto& j : t.lines) all += j.dump() + "\n";
    return all;
  }

  TempDir trace_{"gs-attribution"};
};

TEST_F(AttributionSend, EventsArePostedAsJsonWithTheKeyInAHeaderOnly) {
  TestHttpServer server;
  Instance sdk(kKey, server.url("/attr"));
  sdk.Connect();
  sdk.Connect();
  sdk.SendConversionValue(7);
  ASSERT_TRUE(DrainSharedHttpClient());
  const std::vector<RecordedRequest> got = server.requestsTo("/attr");
  ASSERT_EQ(got.size(), 3u);
  for (const RecordedRequest& r : got) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header(Instance::kKeyHeader), kKey);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.query.find(kKey), std::string::npos);
    EXPECT_EQ(r.body.find(kKey), std::string::npos);
  }
  // Answers may arrive in any order; match them by content.
  std::vector<nlohmann::json> bodies;
  for (const RecordedRequest& r : got) bodies.push_back(nlohmann::json::parse(r.body));
  const nlohmann::json connect1 = {{"event", "connect"}, {"app", "com.example.test"},
                                   {"version", "9.9.9"}, {"n", 1}, {"time", 1798200000}};
  const nlohmann::json connect2 = {{"event", "connect"}, {"app", "com.example.test"},
                                   {"version", "9.9.9"}, {"n", 2}, {"time", 1798200000}};
  const nlohmann::json value = {{"event", "conversion_value"}, {"app", "com.example.test"},
                                {"value", 7}, {"time", 1798200000}};
  // Whole objects are compared, so an extra or missing field fails too. With three bodies in all,
  // one match each leaves no room for a duplicate.
  for (const nlohmann::json& want : {connect1, connect2, value}) {
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), want), 1) << want.dump();
  }
  EXPECT_EQ(sdk.connectCount(), 2);
  EXPECT_EQ(sdk.conversionCount(), 1);

  const gs::testing::Trace t = ReadBack();
  const std::vector<gs::testing::Json> lines = t.Of("attribution");
  ASSERT_EQ(lines.size(), 3u);
  // Unlike the server's requests, trace lines are expected in call order, so index 1 is the second
  // Connect.
  EXPECT_EQ(lines[1].value("event", ""), "connect");
  EXPECT_EQ(lines[1].value("n", 0), 2);
  EXPECT_TRUE(lines[1].value("sent", false));
  EXPECT_EQ(TraceText().find(kKey), std::string::npos) << "the key leaked into the trace";
}

TEST_F(AttributionSend, WithoutAUrlEventsAreOnlyTraced) {
  TestHttpServer server;  // nobody points at it
  Instance sdk(kKey, "");
  sdk.Connect();
  sdk.SendConversionValue(3);
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestCount(), 0u);
  const std::vector<gs::testing::Json> lines = ReadBack().Of("attribution");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value("event", ""), "connect");
  // The default is true so that a line lacking the field fails the check.
  EXPECT_FALSE(lines[0].value("sent", true));
  EXPECT_EQ(lines[1].value("event", ""), "conversion_value");
  EXPECT_TRUE(ReadBack().Of("http").empty());
}

TEST_F(AttributionSend, ABadKeyRefusesWithOneMaskedLogLine) {
  TestHttpServer server;
  const std::string bad = "zryq4lnbw2gxc9pvf8hj6duta3se7mko";
  Instance sdk(bad, server.url("/attr"));
  // The log count runs across tests, so only the difference is meaningful.
  const int errorsBefore = eng::Log::Count(eng::LogLevel::Error);
  sdk.Connect();
  sdk.Connect();
  sdk.SendConversionValue(5);
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error) - errorsBefore, 1);
  EXPECT_EQ(sdk.connectCount(), 0);
  const std::string text = TraceText();
  EXPECT_EQ(text.find(bad), std::string::npos) << "the key leaked into the log or trace";
  EXPECT_NE(text.find(Instance::MaskKey(bad)), std::string::npos);
  const std::vector<gs::testing::Json> lines = ReadBack().Of("attribution");
  // The error is logged once, but each of the three refused calls still leaves its own trace line.
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& j : lines) EXPECT_TRUE(j.value("refused", false)) << j.dump();
}

TEST_F(AttributionSend, AFailingServerIsOneWarningAndNoRetry) {
  TestHttpServer server;
  server.Respond("/attr", TestResponse{.status = 503, .body = "down"});
  Instance sdk(kKey, server.url("/attr"));
  const int warningsBefore = eng::Log::Count(eng::LogLevel::Warning);
  sdk.Connect();
  sdk.Connect();
  ASSERT_TRUE(DrainSharedHttpClient());
  // Two calls give exactly two requests; a retry after the 503 would raise the count.
  EXPECT_EQ(server.requestsTo("/attr").size(), 2u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - warningsBefore, 1);
}

}  // namespace
