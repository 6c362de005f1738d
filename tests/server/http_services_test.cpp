// The ad-fill and attribution endpoints, and the server's settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/server/http_fixture.h"

namespace {

// A default unit that always fills, plus two named units that differ from it in fill rate, latency
// and creatives, so an answer shows which settings were used.
gds::AdsConfig TestAds() {
  gds::AdsConfig ads;
  ads.defaultUnit = {.fillRate = 1.0, .minLatencyMs = 10, .maxLatencyMs = 20,
                     .creatives = {"bubblepop", "novadash", "tinyacres"}};
  // A rate of 0 never fills, and equal bounds pin the latency to exactly 5 ms.
  ads.units["never"] = {.fillRate = 0.0, .minLatencyMs = 5, .maxLatencyMs = 5};
  ads.units["only_nova"] = {.fillRate = 1.0, .minLatencyMs = 100, .maxLatencyMs = 300,
                            .creatives = {"novadash"}};
  return ads;
}

TEST(AdFill, FollowsTheUnitsConfig) {
  // The checks below use ranges and sets, so they do not depend on which values this seed draws.
  LoopbackServer s({.ads = TestAds(), .adSeed = 7});
  ASSERT_TRUE(s.started());
  struct Case {
    std::string unit;
    bool fill;
    int minLatency;
    int maxLatency;
    std::set<std::string> creatives;
  };
  // The unit not_listed has no entry in TestAds, so it must be served from the default unit and
  // still be echoed under its own name.
  const std::vector<Case> cases = {
      {"never", false, 5, 5, {}},
      {"only_nova", true, 100, 300, {"novadash"}},
      {"not_listed", true, 10, 20, {"bubblepop", "novadash", "tinyacres"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    for (const char* format : {"rewarded", "interstitial", "banner"}) {
      httplib::Result r = s.Get("/ads/v1/fill?unit=" + c.unit + "&format=" + format);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->status, 200) << r->body;
      const nlohmann::json doc = nlohmann::json::parse(r->body);
      EXPECT_EQ(doc["unit"], c.unit);
      EXPECT_EQ(doc["fill"], c.fill);
      EXPECT_GE(doc["latency_ms"].get<int>(), c.minLatency);
      EXPECT_LE(doc["latency_ms"].get<int>(), c.maxLatency);
      // Without a fill the creative key must be absent altogether, not present and empty.
      EXPECT_EQ(doc.contains("creative"), c.fill);
      if (c.fill) {
        EXPECT_TRUE(c.creatives.contains(doc["creative"].get<std::string>()));
      }
    }
  }
}

TEST(AdFill, RefusesABadRequest) {
  LoopbackServer s({.ads = TestAds()});
  ASSERT_TRUE(s.started());
  // In turn: no parameters, no unit, no format, and a format outside the accepted ones.
  for (const char* target : {"/ads/v1/fill", "/ads/v1/fill?format=rewarded",
                             "/ads/v1/fill?unit=u", "/ads/v1/fill?unit=u&format=video"}) {
    httplib::Result r = s.Get(target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << target;
  }
}

// The attribution tests set no key in the server options, so the built-in default is the one the
// server accepts.
const httplib::Headers kGoodKey = {{"X-Attribution-Key", gds::kDefaultAttributionKey}};

TEST(Attribution, AnEventIsStoredWithItsFieldsAsStrings) {
  LoopbackServer s;
  ASSERT_TRUE(s.started());
  httplib::Result r = s.Post(
      "/attribution/v1/events",
      R"({"app":"com.morvik.gorgostomp","event":"connect","n":1,"time":1798236000,"version":"1.0.0"})",
      kGoodKey);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 202);
  // As with the game's reports, the answer can come before the write, so the store is polled.
  const std::vector<gds::Report> stored = s.WaitForReports(1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].table, "attribution");
  EXPECT_EQ(stored[0].udid, "");
  // Numbers are stored as their decimal text, so 1 becomes "1". The order of fields counts in this
  // comparison, but the body's keys are already alphabetical, so it cannot tell body order from
  // sorted order.
  EXPECT_EQ(stored[0].fields, (std::vector<gds::Field>{{"app", "com.morvik.gorgostomp"},
                                                       {"event", "connect"},
                                                       {"n", "1"},
                                                       {"time", "1798236000"},
                                                       {"version", "1.0.0"}}));
}

TEST(Attribution, RefusesABadKeyOrBody) {
  LoopbackServer s;
  ASSERT_TRUE(s.started());
  struct Case {
    const char* name;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  // Sent only with a missing or wrong key, so that the 401 is owed to the key and not to the body.
  const std::string good = R"({"app":"a","event":"conversion_value","value":12,"time":5})";
  // The first two rows fail on the key, the other seven on the body. Malformed JSON, a missing
  // field and an extra field all count as bad_value here, whereas query reports have separate
  // reasons for such errors. Adding a row means changing the totals at the end.
  const std::vector<Case> cases = {
      {"no key", {}, good, 401},
      {"wrong key", {{"X-Attribution-Key", "ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKX"}}, good, 401},
      {"not JSON", kGoodKey, "{", 400},
      {"not an object", kGoodKey, "[1]", 400},
      {"unknown event", kGoodKey, R"({"app":"a","event":"install","time":5})", 400},
      {"value out of range", kGoodKey,
       R"({"app":"a","event":"conversion_value","value":64,"time":5})", 400},
      {"connect without n", kGoodKey, R"({"app":"a","event":"connect","version":"1","time":5})",
       400},
      {"time as text", kGoodKey,
       R"({"app":"a","event":"conversion_value","value":1,"time":"5"})", 400},
      {"an extra field", kGoodKey,
       R"({"app":"a","event":"conversion_value","value":1,"time":5,"udid":"x"})", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result r = s.Post("/attribution/v1/events", c.body, c.headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
  }
  const gds::Counts counts = s.StopAndCount();
  EXPECT_TRUE(counts.accepted.empty());
  EXPECT_EQ(counts.rejected.at("bad_key"), 2);
  EXPECT_EQ(counts.rejected.at("bad_value"), 7);
}

TEST(ServerSettings, TheShippedFileLoadsAndBadFilesChangeNothing) {
  gds::ServerOptions shipped;
  ASSERT_TRUE(gds::LoadServerSettings(GS_SOURCE_DIR "/config/server.json", shipped));
  EXPECT_EQ(shipped.listenAddress, "127.0.0.1");
  EXPECT_EQ(shipped.port, 8787);
  // The shipped file must not set an admin token.
  EXPECT_TRUE(shipped.adminToken.empty());

  TempDir dir("gds-settings");
  struct Case {
    const char* name;
    std::string text;
  };
  // The misspelt "prot" must be refused rather than ignored, so that a typing error in the
  // settings does not pass unnoticed.
  const std::vector<Case> bad = {
      {"not JSON", "{"},
      {"an array", "[]"},
      {"an unknown key", R"({"prot": 1})"},
      {"a port of the wrong type", R"({"port": "8787"})"},
      {"a port out of range", R"({"port": 70000})"},
      {"a fill rate over 1", R"({"ads": {"default": {"fill_rate": 2}}})"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. Opening it again truncates it, so one name serves every case.
    std::ofstream(dir.file("s.json")) << c.text;
    // A port no bad file mentions, so any change made by a failed load shows.
    gds::ServerOptions o{.port = 1234};
    EXPECT_FALSE(gds::LoadServerSettings(dir.file("s.json"), o));
    EXPECT_EQ(o.port, 1234);
  }
  gds::ServerOptions o;
  // A missing file is a failure too, not a silent use of defaults.
  EXPECT_FALSE(gds::LoadServerSettings(dir.file("missing.json"), o));
}

}  // namespace
