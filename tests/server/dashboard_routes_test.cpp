// The dashboard's routes on a real server on loopback over a real SQLite store: who may read
// and write what, the sign-in cookie, the remote-config editor, and the figures document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/server/dashboard_fixture.h"
#include "tests/support/temp_dir.h"

using dashtest::At;
using dashtest::LoopbackDashboard;
using nlohmann::json;

namespace {

// Runs the dashboard over HTTP against a fresh SQLite file for each test, with the server's clock
// held at noon of this day, counted in days since 1970. Requests go through an httplib client with
// credentials picked by Auth, and Config() then reads the store directly, so a test sees what was
// really written and not just the status returned. Reports for the figures test are also put
// straight into the store, while the server is already running.
constexpr int64_t kToday = 20100;

class DashboardRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = gds::OpenStore("sqlite:" + dir_.file("dash.sqlite"));
    // A fatal failure in SetUp keeps the test body from running, so no test meets a null server_.
    ASSERT_NE(store, nullptr);
    server_ = std::make_unique<LoopbackDashboard>(std::move(store), At(kToday, 43200));
  }
  std::map<std::string, std::string> Config() {
    return server_->store().With([](gds::Store& s) { return s.ConfigValues(); });
  }
  // Declared before server_, so the server and its open database go away before the directory that
  // holds the file.
  TempDir dir_{"gs-dash"};
  std::unique_ptr<LoopbackDashboard> server_;
};

enum class Auth { None, Wrong, Bearer, Cookie };

httplib::Headers HeadersFor(Auth auth) {
  switch (auth) {
    case Auth::None: return {};
    case Auth::Wrong: return {{"Authorization", "Bearer not-the-token"}};
    case Auth::Bearer: return {{"Authorization", std::string("Bearer ") + LoopbackDashboard::kToken}};
    case Auth::Cookie: return {{"Cookie", std::string("gds_admin=") + LoopbackDashboard::kToken}};
  }
  // Reached only by a value outside the enum; the switch above returns for each named one.
  return {};
}

// Walks one table of requests against a single server, so the rows share its store. The one
// authorised PUT stands last, which leaves the store empty for the reads before it and makes the
// final check of Config() show that the refused PUTs wrote nothing.
TEST_F(DashboardRoutes, DataAndConfigNeedTheTokenThePageShellDoesNot) {
  struct Case {
    const char* method;
    const char* path;
    Auth auth;
    int status;
  };
  const Case cases[] = {
      {"GET", "/dashboard", Auth::None, 200},
      {"GET", "/dashboard/dashboard.js", Auth::None, 200},
      {"GET", "/dashboard/dashboard.css", Auth::None, 200},
      {"GET", "/static/chart.js", Auth::None, 200},
      {"GET", "/api/v1/dashboard", Auth::None, 401},
      {"GET", "/api/v1/dashboard", Auth::Wrong, 401},
      {"GET", "/api/v1/dashboard", Auth::Bearer, 200},
      {"GET", "/api/v1/dashboard?days=7", Auth::Cookie, 200},
      {"GET", "/api/v1/dashboard?days=seven", Auth::Bearer, 400},
      {"GET", "/api/v1/remote_config", Auth::None, 401},
      {"GET", "/api/v1/remote_config", Auth::Wrong, 401},
      {"GET", "/api/v1/remote_config", Auth::Cookie, 200},
      {"PUT", "/api/v1/remote_config", Auth::None, 401},
      {"PUT", "/api/v1/remote_config", Auth::Wrong, 401},
      {"PUT", "/api/v1/remote_config", Auth::Bearer, 200},
  };
  auto client = server_->client();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " auth " +
                 std::to_string(static_cast<int>(c.auth)));
    const auto res = std::string(c.method) == "GET"
                         ? client.Get(c.path, HeadersFor(c.auth))
                         : client.Put(c.path, HeadersFor(c.auth), R"({"from":"table"})",
                                      "application/json");
    // A null result means no response arrived at all, so the test stops before reading a status
    // from it.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 401) {
      // "from" is the key in the PUT body, so a refusal that echoed what was sent would fail here.
      EXPECT_EQ(res->body.find("from"), std::string::npos);
    }
  }
  // Only the one authorised PUT wrote.
  EXPECT_EQ(Config(), (std::map<std::string, std::string>{{"from", "table"}}));
}

// The page has to load with no request to another host, so its HTML, script and style are searched
// for absolute addresses. The chart library is served locally as well, but it is only checked for
// its name, not for addresses in its text.
TEST_F(DashboardRoutes, ThePageIsServedWithoutAnyOutsideAddress) {
  auto client = server_->client();
  for (const char* path : {"/dashboard", "/dashboard/dashboard.js", "/dashboard/dashboard.css"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("http://"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("https://"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("//cdn"), std::string::npos) << path;
  }
  const auto chart = client.Get("/static/chart.js");
  ASSERT_TRUE(chart);
  EXPECT_NE(chart->body.find("Chart"), std::string::npos);
}

// The client does not follow redirects unless told to, so the 303 and its cookie can be read here
// rather than the page it leads to.
TEST_F(DashboardRoutes, SignInSetsAStrictHttpOnlyCookieOnlyForTheRightToken) {
  auto client = server_->client();
  const auto wrong = client.Post("/dashboard/login", "token=guess", "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
  const auto empty = client.Post("/dashboard/login", "token=", "application/x-www-form-urlencoded");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 401);

  const auto right = client.Post("/dashboard/login",
                                 std::string("token=") + LoopbackDashboard::kToken,
                                 "application/x-www-form-urlencoded");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 303);
  EXPECT_EQ(right->get_header_value("Location"), "/dashboard");
  const std::string cookie = right->get_header_value("Set-Cookie");
  // rfind with position 0 can match only at the start, so this is a prefix test. The closing
  // semicolon makes sure the cookie's value ends right after the token.
  EXPECT_EQ(cookie.rfind(std::string("gds_admin=") + LoopbackDashboard::kToken + ";", 0), 0u)
      << cookie;
  for (const char* attr : {"HttpOnly", "SameSite=Strict", "Path=/"}) {
    EXPECT_NE(cookie.find(attr), std::string::npos) << attr << " in " << cookie;
  }
  // The cookie it set opens the API.
  const auto api = client.Get("/api/v1/remote_config",
                              {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
}

TEST_F(DashboardRoutes, RemoteConfigPutReplacesEveryValueAndRefusesBadBodies) {
  auto client = server_->client();
  const auto auth = HeadersFor(Auth::Bearer);
  // Gives -1 when no response came, so a lost connection shows up as a wrong status instead of a
  // null dereference.
  auto put = [&](const std::string& body) {
    auto res = client.Put("/api/v1/remote_config", auth, body, "application/json");
    return res ? res->status : -1;
  };
  // The greeting has non-ASCII letters and the characters that separate form fields. It is also
  // the key the next PUT leaves out, which is how replacing is told apart from merging.
  ASSERT_EQ(put(R"({"daily_bonus":"50","greeting":"héllo & = # wörld"})"), 200);
  ASSERT_EQ(put(R"({"daily_bonus":"75","ads_enabled":"true"})"), 200);
  const std::map<std::string, std::string> expected = {{"ads_enabled", "true"},
                                                       {"daily_bonus", "75"}};
  EXPECT_EQ(Config(), expected) << "a PUT replaces, it does not merge";

  // In order: text that does not parse, JSON that is not an object, a number as value, an empty
  // key, and a null value. Only an object of non-empty keys with string values gets through.
  for (const char* bad : {"not json", "[]", R"({"n":5})", R"({"":"x"})", R"({"a":null})"}) {
    EXPECT_EQ(put(bad), 400) << bad;
  }
  EXPECT_EQ(Config(), expected) << "a refused body changes nothing";

  ASSERT_EQ(put(R"({"greeting":"héllo & = # wörld"})"), 200);
  const auto got = client.Get("/api/v1/remote_config", auth);
  ASSERT_TRUE(got);
  // Both sides are compared as parsed JSON, so spacing and the way non-ASCII letters are escaped
  // do not matter.
  EXPECT_EQ(json::parse(got->body), json({{"greeting", "héllo & = # wörld"}}));
  ASSERT_EQ(put("{}"), 200);
  EXPECT_TRUE(Config().empty()) << "an empty object removes every value";
}

// With days=7 the arrays run from oldest to newest: index 6 is today and index 5 is yesterday.
// p2's launch falls in the last second of yesterday, which checks that the day boundary sits
// exactly at UTC midnight.
TEST_F(DashboardRoutes, TheFiguresDocumentCoversTheRequestedDays) {
  const std::vector<gds::Report> reports = {
      dashtest::Launch("p1", At(kToday, 100)),
      dashtest::Launch("p2", At(kToday - 1, 86399)),
      dashtest::Progress("p1", At(kToday, 200), "first_open", 12),
  };
  ASSERT_TRUE(server_->store().With([&](gds::Store& s) { return s.Insert(reports); }));
  auto client = server_->client();
  const auto res = client.Get("/api/v1/dashboard?days=7", HeadersFor(Auth::Bearer));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const json doc = json::parse(res->body);
  EXPECT_EQ(doc["days"], 7);
  ASSERT_EQ(doc["installs"].size(), 7u);
  EXPECT_EQ(doc["installs"][6]["date"], doc["today"]);
  EXPECT_EQ(doc["installs"][6]["count"], 1);
  // p2 has a launch but no first_open event, so a launch alone is enough to count as an install on
  // that day.
  EXPECT_EQ(doc["installs"][5]["count"], 1);
  EXPECT_TRUE(doc["retention"][6]["d1"].is_null()) << "today's cohort has no D1 yet";
  // p2 came yesterday and did not return today, so the figure is a real zero; null is kept for a
  // cohort whose next day has not come.
  EXPECT_EQ(doc["retention"][5]["d1"], 0.0);
  EXPECT_EQ(doc["progression"]["main"][0]["players"], 1);
  EXPECT_EQ(doc["sessions"][6]["sessions"], 1);
  EXPECT_EQ(doc["play_time"][6]["total"], 12);
  // The live day is not the calendar day. The clock stands at second 43200 of today and p2
  // launched 43201 seconds earlier, before midnight, yet both launches are counted.
  EXPECT_EQ(doc["live"]["day"]["accepted"]["send_unpaid_user_current_status"], 2);

  // Out-of-range day counts are clamped, not refused.
  for (const auto& [query, days] : std::vector<std::pair<std::string, int>>{
           {"days=0", 1}, {"days=-3", 1}, {"days=100000", 366}}) {
    // The limits are 1 and 366, so 0 and -3 both give 1. A value that is not a number, such as
    // days=seven in the access table, is refused with 400 instead.
    const auto r = client.Get("/api/v1/dashboard?" + query, HeadersFor(Auth::Bearer));
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body)["days"], days) << query;
  }
}

}  // namespace
