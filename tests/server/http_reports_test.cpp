// Reports over real sockets: accepted ones reach the store through the writer, refused ones
// store nothing and are counted per reason.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/server/http_fixture.h"

namespace {

// After udid come 20 fields, with Domain_Id last on purpose. Text appended to this string extends
// that value, so adding "0x" gives "30x", and cutting at "&Domain_Id" removes exactly one field.
// Keep it last when changing the record, or the refusal cases below test something else.
const std::string kBattle =
    "/megastompapp/send_unpaid_user_battle_status?udid=dev%201&Battle_Id=2&Attempt=1&Loose=0&"
    "Win=1&Total_Sessions=1&User_Bucks=0&User_Coins=0&User_Energy=0&User_Foods=0&User_Level=2&"
    "c1=1.0.0&c2=a%26b%3Dc%23d&c3=Z%C3%BCrich%20%E6%9D%B1%E4%BA%AC&c4=1798236000&c5=%c3%bc&"
    "c6=&c7=&c8=&c9=x86_64&Domain_Id=3";

TEST(HttpReports, AcceptedReportLandsWithEveryFieldDecoded) {
  // A fixed clock makes the receive time exact. It is 100 seconds past the c4 value, so mixing up
  // the two would show.
  LoopbackServer s({.nowUtc = [] { return int64_t{1798236100}; }});
  ASSERT_TRUE(s.started());
  httplib::Result r = s.Get(kBattle);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "ok");
  // rfind with position 0 is a starts-with test, which lets a charset follow the type.
  EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain", 0), 0u);

  // The 200 is sent once the report is queued, so the store has to be polled until the writer has
  // caught up.
  const std::vector<gds::Report> stored = s.WaitForReports(1);
  ASSERT_EQ(stored.size(), 1u);
  const gds::Report& rep = stored[0];
  EXPECT_EQ(rep.table, "send_unpaid_user_battle_status");
  EXPECT_EQ(rep.udid, "dev 1");
  EXPECT_EQ(rep.receivedUtc, 1798236100);
  // The request holds 21 pairs; udid is kept apart from the fields, which leaves 20.
  ASSERT_EQ(rep.fields.size(), 20u);
  EXPECT_EQ(rep.fields.front().key, "Battle_Id");
  EXPECT_EQ(rep.fields.back().key, "Domain_Id");
  EXPECT_EQ(rep.Get("c2"), "a&b=c#d");
  EXPECT_EQ(rep.Get("c3"), "Zürich 東京");
  EXPECT_EQ(rep.Get("c5"), "ü");
  // An empty value is stored as an empty string, not dropped.
  EXPECT_EQ(rep.Get("c6"), "");
  EXPECT_EQ(s.server().LiveCounts(0).accepted["send_unpaid_user_battle_status"], 1);
}

// Every queued report is written when the server stops, however long the batch period.
TEST(HttpReports, StopDrainsTheQueue) {
  // Seven reports stay far below the batch of 500, and the period is ten minutes, so nothing but
  // the stop can cause the write.
  LoopbackServer s({.batchSize = 500, .batchMs = 600000});
  ASSERT_TRUE(s.started());
  // The same report is sent each time and must count seven times: repeats are not merged.
  for (int i = 0; i < 7; ++i) {
    httplib::Result r = s.Get(kBattle);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  // Still queued, yet counted live.
  EXPECT_EQ(s.server().LiveCounts(0).accepted["send_unpaid_user_battle_status"], 7);
  const gds::Counts counts = s.StopAndCount();
  EXPECT_EQ(counts.accepted.at("send_unpaid_user_battle_status"), 7);
}

TEST(HttpReports, RefusalsStoreNothingAndCountTheirReason) {
  // The caps are small enough to exceed with short strings, yet leave room for kBattle and the
  // 1100-byte value together.
  LoopbackServer s({.maxUriBytes = 2048, .maxBodyBytes = 512});
  ASSERT_TRUE(s.started());
  struct Case {
    const char* name;
    std::string method;
    std::string target;
    std::string body;
    int status;
    std::string reason;
  };
  // Long enough to break the cap on one value while the whole URI stays under 2048 bytes; the
  // 2100-byte value further down breaks the URI cap instead and gets 414.
  const std::string tooLongValue(1100, 'x');
  // Some cases are wrong in two ways and fix which reason wins. c2 and c9 are already in kBattle,
  // yet the second ones must be refused for length or encoding, not as duplicates. The oversized
  // body is posted without a key and must get 413, not 401.
  const std::vector<Case> cases = {
      {"unknown table", "GET", "/megastompapp/send_unpaid_user_nothing?udid=1", "", 404,
       "unknown_table"},
      {"no query at all", "GET", "/megastompapp/send_unpaid_user_battle_status", "", 400,
       "missing_field"},
      {"a missing key", "GET", kBattle.substr(0, kBattle.find("&Domain_Id")), "", 400,
       "missing_field"},
      {"an unknown key", "GET", kBattle + "&extra=1", "", 400, "unknown_field"},
      {"a key twice", "GET", kBattle + "&Win=1", "", 400, "duplicate_field"},
      {"not an integer", "GET", kBattle + "0x", "", 400, "bad_value"},
      {"a broken escape", "GET", kBattle + "%2", "", 400, "bad_encoding"},
      {"not UTF-8", "GET", kBattle + "&c9=%FF", "", 400, "bad_encoding"},
      {"a value over its cap", "GET", kBattle + "&c2=" + tooLongValue, "", 400, "too_long"},
      {"a URI over the cap", "GET", kBattle + "&c2=" + std::string(2100, 'y'), "", 414,
       "too_large"},
      {"a body over the cap", "POST", "/attribution/v1/events", std::string(600, ' '), 413,
       "too_large"},
  };
  // Built from the cases themselves, so a new row needs no change to the totals; missing_field,
  // for example, ends at 2.
  std::map<std::string, int64_t> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result r = c.method == "GET" ? s.Get(c.target) : s.Post(c.target, c.body);
    // Even an oversized request must get an HTTP answer, not a dropped connection.
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_FALSE(r->body.empty());
    ++want[c.reason];
  }
  // Comparing whole maps also catches a reason that was counted but not expected. The live counts
  // and those read from the store after the stop must agree.
  EXPECT_EQ(s.server().LiveCounts(0).rejected, want);
  const gds::Counts counts = s.StopAndCount();
  EXPECT_TRUE(counts.accepted.empty());
  EXPECT_EQ(counts.rejected, want);
}

TEST(HttpReports, AFullQueueAnswers503AndCountsIt) {
  // Neither batch limit is reached, so the first report stays in the queue and takes its only
  // slot.
  LoopbackServer s({.queueCapacity = 1, .batchSize = 500, .batchMs = 600000});
  ASSERT_TRUE(s.started());
  httplib::Result first = s.Get(kBattle);
  httplib::Result second = s.Get(kBattle);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(second->status, 503);
  // Refusing the second report must not cost the first: it is still written at the stop.
  const gds::Counts counts = s.StopAndCount();
  EXPECT_EQ(counts.accepted.at("send_unpaid_user_battle_status"), 1);
  EXPECT_EQ(counts.rejected.at("queue_full"), 1);
}

// The bucket holds two requests and refills about once in a thousand seconds, so the third
// request is over the rate whatever the machine's speed; /healthz is never limited.
TEST(HttpReports, AClientOverItsRateGets429) {
  LoopbackServer s({.ratePerSecond = 0.001, .rateBurst = 2});
  ASSERT_TRUE(s.started());
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    httplib::Result r = s.Get(kBattle);
    ASSERT_TRUE(r);
    statuses.push_back(r->status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429}));
  // This comes from the same address that has just been refused.
  httplib::Result health = s.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  const gds::Counts counts = s.StopAndCount();
  EXPECT_EQ(counts.accepted.at("send_unpaid_user_battle_status"), 2);
  EXPECT_EQ(counts.rejected.at("rate_limited"), 1);
}

TEST(HttpReports, RateLimitsAreOffAtZero) {
  // Zero turns the limit off; it does not mean a bucket that never grants a request.
  LoopbackServer s({.ratePerSecond = 0, .rateBurst = 0});
  ASSERT_TRUE(s.started());
  for (int i = 0; i < 20; ++i) {
    httplib::Result r = s.Get("/megastompapp/remote_config");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
}

TEST(HttpRoutes, HealthAndUnknownPaths) {
  LoopbackServer s;
  ASSERT_TRUE(s.started());
  struct Case {
    std::string target;
    int status;
  };
  for (const Case& c : std::vector<Case>{{"/healthz", 200},
                                         {"/", 404},
                                         {"/megastompapp/a/b", 404},
                                         {"/megastompapp", 404},
                                         {"/nothing?udid=1", 404}}) {
    SCOPED_TRACE(c.target);
    httplib::Result r = s.Get(c.target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
  }
  // These 404s are not counted as refused reports, unlike an unknown table name directly under
  // /megastompapp/, which counts as unknown_table.
  EXPECT_TRUE(s.StopAndCount().rejected.empty());
}

TEST(HttpRoutes, RemoteConfigIsTheStoresValuesAsOneObject) {
  LoopbackServer s;
  ASSERT_TRUE(s.started());
  const std::map<std::string, std::string> values = {{"EnableTenjin", "true"},
                                                     {"IntAdCountStart", "100000"},
                                                     {"quote", "a \"b\" & c"}};
  // The values are replaced in the running server's own store, so the request that follows must
  // show them without a restart.
  ASSERT_TRUE(s.server().store().With([&](gds::Store& st) { return st.ReplaceConfig(values); }));
  httplib::Result r = s.Get("/megastompapp/remote_config");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  const nlohmann::json doc = nlohmann::json::parse(r->body);
  // Reading into a map of strings throws if a value is a JSON number or boolean, so "100000" and
  // "true" must be sent as strings.
  EXPECT_EQ(doc.get<decltype(values)>(), values);
}

}  // namespace
