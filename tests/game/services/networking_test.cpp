// Networking over whole launches against a real loopback server: the exact records, the request
// form (spaces, percent-encoding, the "0" device), failed reports, and the boot hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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
#include "game/services/networking.h"
#include "game/services/query.h"
#include "game/services/user_stats.h"
#include "platform/clock/clock.h"
#include "platform/firebase/firebase.h"
#include "platform/http/http.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using Morvik::Networking;

// Step between simulated launches: launch n runs at kT0 + (n - 1) * kDay.
constexpr int64_t kDay = 86400;
// 2023-11-14 22:13:20 UTC.
constexpr int64_t kT0 = 1'700'000'000;
constexpr const char* kUdid = "5f2c0d9e8a7b6c5d4e3f2a1b0c9d8e7f";
// The reports whose whole record is checked below start with this pair, so the expected strings
// are built on it.
const std::string kU = std::string("udid=") + kUdid;

// Waits until the shared HTTP client has nothing queued or in flight, so every report started
// so far has reached the server (or failed).
// The loader's service calls that concern the reports, in its order.
void BootServices() {
  Morvik::UserStats::GetInstance()->SetUserStatus();
  // The editor flag cuts out this one step, while the calls before and after it still run. The
  // boot test relies on that when it checks that gameOpenCounter does not move.
  if (!eng::Application::isEditor) Morvik::FirebaseManager::GetInstance()->Init();
  Morvik::Networking::getInstance()->SetGameStatus();
}

// Gives a test a launched game with a known device, a clock standing at kT0 and the loopback
// server from the base fixture as target. A test usually moves the clock or settings, calls a
// service, then reads back what arrived through Queries.
class NetworkingTest : public ReportFixture {
 protected:
  void SetUp() override {
    // The device values must be in place before Launch, so that the services start on a known
    // device. Several contain spaces and a slash on purpose: "Pixel 8" must arrive as Pixel8 and
    // "Android OS 14 / API-34" as AndroidOS14%2FAPI-34.
    Configure({{"device.unique_id", kUdid},
               {"device.os", "Android OS 14 / API-34"},
               {"device.model", "Pixel 8"},
               {"device.processor", "ARM64 FP ASIMD"},
               {"device.language", "English"},
               {"device.country", "DE"},
               {"app.version", "2.3.4"}},
              kT0, 0);
    Launch();
  }

  void Frames(int n) { sim_->Step(n); }

  // Raw query strings of the reports to `table`, after every report has arrived.
  std::vector<std::string> Queries(const std::string& table) {
    // Reports travel in the background, so reading the server's list without draining first could
    // miss some. EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(DrainSharedHttpClient());
    std::vector<std::string> out;
    for (const RecordedRequest& r : server.requestsTo("/megastompapp/" + table)) {
      // The query is kept undecoded, so a comparison covers pair order and encoding as well as the
      // values.
      out.push_back(r.query);
    }
    return out;
  }

  TempDir dir_;  // traces
};

// Each value is sent under the key "0", followed by a negative integer. One comparison thus covers
// the cleaned value, the "&" between pairs and the minus sign, which stays as it is.
TEST(ReportQuery, ValuesLoseSpacesAndArePercentEncoded) {
  struct Case {
    std::string value;
    std::string sent;
  } cases[] = {
      {"", ""},
      {"Aa09-_.~", "Aa09-_.~"},
      {"Linux 6.1 x86_64", "Linux6.1x86_64"},
      {"a&b=c#d", "a%26b%3Dc%23d"},
      {"100%+1", "100%25%2B1"},
      {"a/b?c", "a%2Fb%3Fc"},
      {"Fran\xC3\xA7"
       "ais",
       "Fran%C3%A7ais"},
      {"tab\there", "tab%09here"},  // only the space character is removed
  };
  for (const Case& c : cases) {
    Morvik::ReportQuery q;
    q.Add("0", c.value).Add("n", int64_t{-42});
    EXPECT_EQ(q.str(), "0=" + c.sent + "&n=-42") << c.value;
  }
  // Encoding alone keeps a space, as %20. The removal seen in the cases above therefore belongs to
  // ReportQuery::Add and not to PercentEncode.
  EXPECT_EQ(Morvik::PercentEncode("a b"), "a%20b");
}

TEST_F(NetworkingTest, RecordsOfTheFirstSecondAndSixthLaunch) {
  // The loader gave this player domain number 4, which is domain type B.
  eng::PlayerPrefs::SetInt("DomainId", 4);
  const std::string os = "AndroidOS14%2FAPI-34";
  // Builds the expected status record. Between launches only Last_Played and Total_Sessions move;
  // Play_Start_Date stays at the first launch, and the rest are values of a player who has done
  // nothing yet.
  auto status = [&](int64_t now, int sessions) {
    return kU + "&Play_Start_Date=1700000000&Last_Played=" + std::to_string(now) +
           "&Total_Sessions=" + std::to_string(sessions) +
           "&Last_Purchase_Time=0&Last_Purchase_Item=0&Last_Purchase_Price=0&User_Level=1"
           "&User_Coins=0&User_Foods=0&User_Bucks=0&User_Energy=0&Country=DE&Language=English"
           "&Currency=0&c1=0&c2=0&c3=0&c4=0&c5=Pixel8&c6=" +
           os + "&c7=2.3.4&c8=0&c9=ARM64FPASIMD&domain_id=2";
  };

  struct LaunchCase {
    int launch;
    // A list, so that an empty one states that no activity report may arrive at all.
    std::vector<std::string> activity;
    std::string status;
  };
  // Entries must be in ascending launch order, because the loop below walks them with a single
  // index. Inside data, "-quillbarn-" joins a name to its value and "-itiw-" separates the pairs.
  // The first launch carries WelcomeOkTap in the place where the second carries GameStart.
  const std::vector<LaunchCase> cases = {
      {1,
       {kU + "&numberOfSessionPlayed=1&data=Session_Start_Time-quillbarn-1700000000-itiw-"
             "Last_Played-quillbarn-1700000000-itiw-WelcomeOkTap-quillbarn-1-itiw-userLevel-"
             "quillbarn-1-itiw-User_Coins-quillbarn-0-itiw-User_Foods-quillbarn-0-itiw-"
             "User_Bucks-quillbarn-0-itiw-User_DomainId-quillbarn-2-itiw-country-quillbarn-DE-"
             "itiw-currentAppVersion-quillbarn-2.3.4-itiw-AdsImpression-quillbarn-0"},
       status(kT0, 1)},
      {2,
       {kU + "&numberOfSessionPlayed=2&data=Session_Start_Time-quillbarn-1700086400-itiw-"
             "Last_Played-quillbarn-1700086400-itiw-GameStart-quillbarn-1-itiw-userLevel-"
             "quillbarn-1-itiw-User_Coins-quillbarn-0-itiw-User_Foods-quillbarn-0-itiw-"
             "User_Bucks-quillbarn-0-itiw-User_DomainId-quillbarn-2-itiw-country-quillbarn-DE-"
             "itiw-currentAppVersion-quillbarn-2.3.4-itiw-AdsImpression-quillbarn-0"},
       status(kT0 + kDay, 2)},
      // The sixth launch still reports its status, but no session activity.
      {6, {}, status(kT0 + 5 * kDay, 6)},
  };

  // Index of the next case to compare. Launches 3 to 5 match no case, so they run just to advance
  // the stored session count.
  size_t next = 0;
  for (int launch = 1; launch <= 6; ++launch) {
    // SetUp has already made the first launch; launching again here would put the session count
    // one ahead.
    if (launch > 1) Launch();
    // The clock has to move before SetGameStatus, which stamps the session with the current time.
    // For launch 6 this is 1700000000 + 5 * 86400 = 1700432000, the value checked after the loop.
    plat::Clock::SetNowForTests(kT0 + (launch - 1) * kDay);
    // Drops the reports of the previous round, so that the comparisons see this launch alone.
    ClearReports();
    Networking::getInstance()->SetGameStatus();
    Frames(2);
    if (next < cases.size() && cases[next].launch == launch) {
      const LaunchCase& c = cases[next++];
      EXPECT_EQ(Queries("send_unpaid_user_session_activity"), c.activity) << "launch " << launch;
      EXPECT_EQ(Queries("send_unpaid_user_current_status"), std::vector<std::string>{c.status})
          << "launch " << launch;
    }
  }
  EXPECT_EQ(eng::PlayerPrefs::GetInt("numberOfSessionPlayed"), 6);
  // The first-play stamp is written once and survives the later launches, while
  // sessionStartTimeStamp follows the latest one. The key is spelled this way in the stored prefs.
  EXPECT_EQ(eng::PlayerPrefs::GetString("fristTimePlayedDateStr"), "1700000000");
  EXPECT_EQ(eng::PlayerPrefs::GetString("sessionStartTimeStamp"), "1700432000");
}

TEST_F(NetworkingTest, ValuesAreSentWithoutSpacesAndWithReservedCharactersEncoded) {
  // Sent raw, the "&" would start a new pair and the "#" would end the query, so this value shows
  // at once whether encoding was skipped.
  eng::Settings::Set("device.os", "Linux & Friends #1 = best");
  Networking::getInstance()->SetGameStatus();
  // The comma operator runs the drain to its end before the request list is read; the result of
  // the drain is dropped.
  const std::vector<RecordedRequest> got =
      (DrainSharedHttpClient(), server.requestsTo("/megastompapp/send_unpaid_user_current_status"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].query.find("&c6=Linux%26Friends%231%3Dbest&c7="), std::string::npos)
      << got[0].query;
  // The server sees the value whole, and no pair was split off it.
  EXPECT_EQ(got[0].Param("c6"), "Linux&Friends#1=best");
  // The status record has 25 pairs: udid, fourteen player fields, c1 to c9 and domain_id. An
  // unencoded "&" in the value would raise the count.
  EXPECT_EQ(got[0].params.size(), 25u);
}

TEST_F(NetworkingTest, DeviceIdentifierZeroSendsNothingButStillCounts) {
  eng::Settings::Set("device.unique_id", "0");
  BootServices();
  Networking::getInstance()->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "ShopAdView", true);
  Frames(3);
  // Without the drain, a count of zero could just mean that a request was still on its way.
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestCount(), 0u);
  // The local counters advance although nothing is sent, so the session number does not depend on
  // whether the device may report.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("numberOfSessionPlayed"), 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_event_id"), 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("userstats_first_open"), 1);
}

// Checks how the flags choose two key names. For the source, ad_show gives adshow_source,
// request_sent gives adrequest_source, and the other cases fall back to the key "0". The time key
// follows the flags in its own way: a failed load shares adload_complete_timestamp with a finished
// one, and no flag gives request_sent_timestamp.
TEST_F(NetworkingTest, AdStatusPicksSourceAndTimeKeysByTheFirstMatchingFlag) {
  Networking* net = Networking::getInstance();
  net->SetGameStatus();
  // Two different counts, so that a report taking the counter of the wrong ad kind is noticed.
  net->total_ad_show_counter = 3;
  net->total_int_ad_show_counter = 7;
  eng::PlayerPrefs::SetInt("AdCounter", 12);
  // SetGameStatus ran at kT0, so the session is 42 seconds old from here on. The ad reports send
  // that elapsed time, 42, and not the absolute time.
  plat::Clock::SetNowForTests(kT0 + 42);
  ClearReports();

  struct Case {
    const char* what;
    // Same order as the leading arguments of sendUserAdStatus; the loop passes them by position.
    int flags[7];  // request_sent, adload_complete, adload_failed, ad_show, ad_cross, ad_click,
                   // adshow_complete
    const char* source;
    bool rewarded;
    std::string head;  // adid and total_ad_show
    std::string source_pair;
    std::string time_key;
    const char* type;
  };
  // The last case sets request_sent, adload_complete and ad_show together and expects the ad_show
  // keys, so ad_show outranks both. Interstitials take the adid 100000 while "IntAdCounter" is
  // unset; videos take the 12 stored in "AdCounter".
  const std::vector<Case> cases = {
      {"video loaded",
       {0, 1, 0, 0, 0, 0, 0},
       "0",
       true,
       "adid=12",
       "0=0",
       "adload_complete_timestamp",
       "rw"},
      {"video failed to load",
       {0, 0, 1, 0, 0, 0, 0},
       "0",
       true,
       "adid=12",
       "0=0",
       "adload_complete_timestamp",
       "rw"},
      {"video shown",
       {0, 0, 0, 1, 0, 0, 0},
       "SpinAdView",
       true,
       "adid=12",
       "adshow_source=SpinAdView",
       "ad_show_timestamp",
       "rw"},
      {"video closed, reward earned",
       {0, 0, 0, 0, 1, 0, 1},
       "SpinAdView",
       true,
       "adid=12",
       "0=SpinAdView",
       "ad_cross_timestamp",
       "rw"},
      {"video clicked",
       {0, 0, 0, 0, 0, 1, 0},
       "SpinAdView",
       true,
       "adid=12",
       "0=SpinAdView",
       "ad_click_timestamp",
       "rw"},
      {"next video requested",
       {1, 0, 0, 0, 0, 0, 0},
       "SpinAdView",
       true,
       "adid=12",
       "adrequest_source=SpinAdView",
       "request_sent_timestamp",
       "rw"},
      {"no flag",
       {0, 0, 0, 0, 0, 0, 0},
       "x",
       true,
       "adid=12",
       "0=x",
       "request_sent_timestamp",
       "rw"},
      {"interstitial requested",
       {1, 0, 0, 0, 0, 0, 0},
       "0",
       false,
       "adid=100000",
       "adrequest_source=0",
       "request_sent_timestamp",
       "int"},
      {"interstitial shown, whatever else is set",
       {1, 1, 0, 1, 0, 0, 0},
       "LevelEnd",
       false,
       "adid=100000",
       "adshow_source=LevelEnd",
       "ad_show_timestamp",
       "int"},
  };
  for (const Case& c : cases) {
    // Queries drained the client in the previous round, so no late report can slip in after this
    // clear.
    ClearReports();
    const int* f = c.flags;
    net->sendUserAdStatus(f[0], f[1], f[2], f[3], f[4], f[5], f[6], c.source, c.rewarded);
    const std::vector<std::string> got = Queries("rewarded_ad_status");
    // Must stop the test on a mismatch, since got[0] would not exist if nothing arrived.
    ASSERT_EQ(got.size(), 1u) << c.what;
    const std::string& q = got[0];
    // The show count follows the ad kind: videos report 3 and interstitials 7, the two counters
    // set above.
    const std::string shows = c.rewarded ? "3" : "7";
    // Finding the text at position 0 is a prefix test, which fixes the order of the leading pairs
    // as well as their values.
    EXPECT_EQ(q.rfind(kU + "&" + c.head + "&total_session=1&total_ad_show=" + shows + "&", 0), 0u)
        << c.what << ": " << q;
    // Including the neighbouring pairs in the search text pins where the source pair sits, which a
    // search for the pair alone would not do.
    EXPECT_NE(q.find("&country=DE&" + c.source_pair + "&os_version="), std::string::npos)
        << c.what << ": " << q;
    EXPECT_NE(q.find("&user_level=1&" + c.time_key + "=42&c1=0&"), std::string::npos)
        << c.what << ": " << q;
    EXPECT_NE(q.find(std::string("&c3=") + c.type + "&c5=1"), std::string::npos) << c.what;
  }

  // One whole record: an interstitial request on a device that never wrote "IntAdCounter".
  ClearReports();
  // Becomes c1 in the record below; the cases above saw c1=0, as no ad had been selected.
  net->selectedAd = 701;
  net->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "0", false);
  EXPECT_EQ(Queries("rewarded_ad_status"),
            std::vector<std::string>{
                kU + "&adid=100000&total_session=1&total_ad_show=7&request_sent=1"
                     "&adload_complete=0&adload_failed=0&ad_show=0&ad_cross=0&ad_click=0"
                     "&adshow_complete=0&country=DE&adrequest_source=0"
                     "&os_version=AndroidOS14%2FAPI-34&user_bucks=0&user_coins=0&user_foods=0"
                     "&user_level=1&request_sent_timestamp=42&c1=701&c2=1&c3=int&c5=1"});
}

// The same scheme as for the ad status, with another set of flags and keys. The time sent is again
// counted from the session start, here 9 seconds.
TEST_F(NetworkingTest, CrossPromoStatusPicksSourceAndTimeKeysByTheFirstMatchingFlag) {
  Networking* net = Networking::getInstance();
  net->SetGameStatus();
  net->total_cross_promo_ad_show_counter = 2;
  // These three fields are passed on unchanged as c1, c2 and c3 of the report, as the whole record
  // at the end shows.
  net->cross_promo_ad_bundle_id = "com.morvik.other";
  net->cross_promo_ad_category = "CrossPromo";
  net->cross_promo_ad_type = "3";
  plat::Clock::SetNowForTests(kT0 + 9);

  struct Case {
    int flags[6];  // ad_start, ad_closed, adshow_complete, install_clicked, store_open, game_open
    std::string source_pair;
    std::string time_key;
  };
  // The second case sets ad_closed and adshow_complete together: ad_closed wins, so the source key
  // is "0" although adshow_complete alone has its own. The last case shows that store_open and
  // game_open have no time key and fall back to ad_start_timestamp.
  const std::vector<Case> cases = {
      {{1, 0, 0, 0, 0, 0}, "ad_start_source=Shop", "ad_start_timestamp"},
      {{0, 1, 1, 0, 0, 0}, "0=Shop", "ad_closed_timestamp"},
      {{0, 0, 1, 0, 0, 0}, "adshow_complete_source=Shop", "adshow_complete_timestamp"},
      {{0, 0, 0, 1, 1, 0}, "0=Shop", "install_clicked_timestamp"},
      {{0, 0, 0, 0, 1, 1}, "0=Shop", "ad_start_timestamp"},
  };
  for (const Case& c : cases) {
    ClearReports();
    const int* f = c.flags;
    net->sendUserCrossPromoAdStatus(f[0], f[1], f[2], f[3], f[4], f[5], "Shop");
    const std::vector<std::string> got = Queries("cross_promo_ad_status");
    ASSERT_EQ(got.size(), 1u) << c.time_key;
    // The source pair is looked for between Language and os_version, because its position in the
    // record is part of the check.
    EXPECT_NE(got[0].find("&Language=English&" + c.source_pair + "&os_version="), std::string::npos)
        << got[0];
    EXPECT_NE(got[0].find("&user_level=1&" + c.time_key + "=9&c1="), std::string::npos) << got[0];
  }

  ClearReports();
  net->sendUserCrossPromoAdStatus(1, 0, 0, 0, 0, 0, "HomePanel");
  EXPECT_EQ(Queries("cross_promo_ad_status"),
            std::vector<std::string>{
                kU + "&adid=1&total_session=1&total_ad_show=2&ad_start=1&ad_closed=0"
                     "&adshow_complete=0&install_clicked=0&store_open=0&game_open=0&country=DE"
                     "&Language=English&ad_start_source=HomePanel"
                     "&os_version=AndroidOS14%2FAPI-34&appversion=2.3.4&user_bucks=0"
                     "&user_coins=0&user_foods=0&user_level=1&ad_start_timestamp=9"
                     "&c1=com.morvik.other&c2=CrossPromo&c3=3&c5=1"});
}

TEST_F(NetworkingTest, BattleStatusRecord) {
  Networking* net = Networking::getInstance();
  net->SetGameStatus();
  ClearReports();
  // The record keeps the keys of empty values, as in "c2=&c3=", instead of leaving them out.
  // Domain_Id is 1 here because this test stores no "DomainId", and c4 is the clock's kT0.
  net->send_unpaid_user_battle_status(1, 0, 1);
  EXPECT_EQ(Queries("send_unpaid_user_battle_status"),
            std::vector<std::string>{
                kU + "&Battle_Id=1&Attempt=1&Loose=1&Win=0&Total_Sessions=1&User_Bucks=0"
                     "&User_Coins=0&User_Energy=0&User_Foods=0&User_Level=1&c1=2.3.4&c2=&c3="
                     "&c4=1700000000&c5=&c6=&c7=&c8=&c9=ARM64FPASIMD&Domain_Id=1"});
}

// The trace lines of one kind, parsed.
std::vector<nlohmann::json> TraceLines(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The last argument turns parse exceptions off: a broken line gives a discarded value, which
    // the next line skips.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("kind", "") == kind) out.push_back(std::move(j));
  }
  return out;
}

// Sends the launch's two reports once against a server answering 500 for one table and once
// against an address that refuses connections, then reads the warnings and the request lines back
// from the trace.
TEST_F(NetworkingTest, EachFailedReportIsOneWarningWithItsTableAndStatus) {
  struct Case {
    const char* what;
    bool deadServer;
    std::string expected;  // the warning for the current-status report
  };
  const std::vector<Case> cases = {
      {"server error", false,
       "Networking: report send_unpaid_user_current_status failed: status 500"},
      {"dead server", true,
       "Networking: report send_unpaid_user_current_status failed: error Couldn't connect"},
  };
  for (const Case& c : cases) {
    // Starts each case on a fresh process with the stored prefs kept. The session count is then 1
    // and 2, still low enough for the activity report to be sent too.
    Launch();
    const std::string trace = dir_.file(std::string("trace-") + (c.deadServer ? "dead" : "500"));
    // Opened after the launch, so the trace holds the lines of the reports and not those of the
    // start.
    ASSERT_TRUE(eng::Trace::Open(trace));
    TestResponse error;
    error.status = 500;
    error.headers = {{"Connection", "close"}};
    // The error is set for the status table alone, so the activity report still succeeds and the
    // first case gives one warning.
    server.Respond("/megastompapp/send_unpaid_user_current_status", error);
    if (c.deadServer) eng::Settings::Set("server_url", TestHttpServer::RefusingBaseUrl());
    Networking::getInstance()->SetGameStatus();
    Frames(2);
    ASSERT_TRUE(DrainSharedHttpClient());
    // Closing comes after the drain and before the reading, so that the completion lines are
    // written and on disk.
    eng::Trace::Close();

    std::vector<std::string> warnings;
    for (const nlohmann::json& j : TraceLines(trace, "log")) {
      if (j.value("level", "") == "warning") warnings.push_back(j.value("message", ""));
    }
    const size_t expectedCount = c.deadServer ? 2 : 1;  // a dead server fails both reports
    ASSERT_EQ(warnings.size(), expectedCount) << c.what;
    bool found = false;
    // A prefix match, since the connection error may go on with more text, and a search over all
    // warnings, since the two reports may fail in either order.
    for (const std::string& w : warnings) found |= w.rfind(c.expected, 0) == 0;
    EXPECT_TRUE(found) << c.what << ": " << warnings[0];

    // Both requests show in the trace, each queued and completed.
    const std::vector<nlohmann::json> http = TraceLines(trace, "http");
    // Two requests with two lines each, one when queued and one when completed. Just the
    // completion line carries a status or an error, hence the count of 2 below.
    EXPECT_EQ(http.size(), 4u) << c.what;
    int completed = 0;
    for (const nlohmann::json& j : http) completed += j.contains("status") || j.contains("error");
    EXPECT_EQ(completed, 2) << c.what;
    // Puts the working address back, so that the next launch starts from the normal setting.
    eng::Settings::Set("server_url", server.baseUrl());
  }
}

TEST_F(NetworkingTest, EmptyServerUrlTurnsReportsOffWithOneWarning) {
  eng::Settings::Set("server_url", "");
  // A baseline, so that warnings logged during the launch do not count.
  const int before = eng::Log::Count(eng::LogLevel::Warning);
  Networking::getInstance()->SetGameStatus();
  // With the two launch reports this makes three that are held back, yet a single warning is
  // expected: it is given once and not per report.
  Networking::getInstance()->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "0", true);
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning) - before, 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("numberOfSessionPlayed"), 1);
}

TEST_F(NetworkingTest, ServerUrlWithoutTrailingSlashStillReachesTheTables) {
  std::string base = server.baseUrl();
  // Removes the slash that baseUrl ends with, so joining base and table name has to supply it.
  base.pop_back();
  eng::Settings::Set("server_url", base);
  Networking::getInstance()->SetGameStatus();
  EXPECT_EQ(Queries("send_unpaid_user_current_status").size(), 1u);
  EXPECT_EQ(Queries("send_unpaid_user_session_activity").size(), 1u);
}

TEST_F(NetworkingTest, BootSendsTheLaunchReportsInTheLoadersOrder) {
  eng::Settings::Set("firebase.dependency_check", "ok");
  BootServices();
  Frames(3);
  ASSERT_TRUE(DrainSharedHttpClient());
  std::vector<std::string> tables;
  for (const RecordedRequest& r : server.requests()) tables.push_back(r.path);
  // Requests may arrive in any order, so the paths are sorted and the comparison covers which
  // tables were reached, once each.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, (std::vector<std::string>{
                        "/megastompapp/send_unpaid_user_current_status",
                        "/megastompapp/send_unpaid_user_playerprogression_status",
                        "/megastompapp/send_unpaid_user_session_activity",
                    }));
  // Remote config and analytics were started, and came up a frame later.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter"), 1);
  EXPECT_TRUE(Morvik::FirebaseManager::GetInstance()->firebaseInitialized);

  // In the editor the loader skips remote config and analytics; the reports still go out.
  Launch();
  ClearReports();
  // A static flag that outlives the launch, so it is put back right after the boot; left on, it
  // would change the later tests.
  eng::Application::isEditor = true;
  BootServices();
  eng::Application::isEditor = false;
  // Still the 1 of the first boot: Init would have raised it to 2.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter"), 1);
  EXPECT_EQ(Queries("send_unpaid_user_current_status").size(), 1u);
}

}  // namespace
