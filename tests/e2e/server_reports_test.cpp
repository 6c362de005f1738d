// The real game binary against a real gamedata-server on loopback: the bot plays long enough to
// send every record the game sends, and every report request in the game's trace is found in
// the server's store with each field decoded exactly as the game encoded it, in order. The
// decoding here is the test's own (split on '&' and the first '=', then %XX), not the server's.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/server_process.h"
#include "tests/support/ads.h"
#include "tests/support/game_binary.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;
using Settings = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> Decode(const std::string& s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
    i += 2;
  }
  return out;
}

// A report URL as the game sent it: its table, its udid and its other pairs, decoded.
struct Sent {
  std::string url;
  std::string table;
  std::string udid;
  std::vector<gds::Field> fields;
};

std::optional<Sent> ParseSent(const std::string& url) {
  const std::string folder = "/megastompapp/";
  const size_t at = url.find(folder);
  const size_t q = url.find('?');
  if (at == std::string::npos || q == std::string::npos || q < at) return std::nullopt;
  Sent sent{.url = url, .table = url.substr(at + folder.size(), q - at - folder.size())};
  const std::string query = url.substr(q + 1);
  size_t from = 0;
  while (from <= query.size()) {
    size_t amp = query.find('&', from);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(from, amp - from);
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::optional<std::string> key = Decode(pair.substr(0, eq));
    const std::optional<std::string> value = Decode(pair.substr(eq + 1));
    if (!key || !value) return std::nullopt;
    if (*key == "udid") sent.udid = *value;
    else sent.fields.push_back({*key, *value});
    from = amp + 1;
  }
  return sent;
}

// The report URLs the game queued in one run (the remote-config fetch is not a report), and
// each one's completion status.
std::vector<std::pair<Sent, int>> ReportsOf(const Trace& trace) {
  std::map<std::string, int> status;  // url -> last status (0 for an error)
  std::vector<std::string> queued;
  for (const Json& j : trace.Of("http")) {
    const std::string url = j.value("url", "");
    if (url.find("/megastompapp/") == std::string::npos || url.find("remote_config") != std::string::npos) continue;
    if (j.contains("status")) status[url] = j.value("status", 0);
    else if (j.contains("error")) status[url] = 0;
    else queued.push_back(url);
  }
  std::vector<std::pair<Sent, int>> out;
  for (const std::string& url : queued) {
    std::optional<Sent> sent = ParseSent(url);
    EXPECT_TRUE(sent) << "the game sent a URL that does not decode: " << url;
    if (sent) out.push_back({*sent, status.count(url) ? status[url] : -1});
  }
  return out;
}

class ServerReports : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = GameBinary();
    if (binary_.empty()) GTEST_SKIP() << "the game binary is not built (run through ctest)";
    ASSERT_GT(server_.port(), 0) << server_.log();
  }

  // Plays one fresh install against the server with the bot and the fast ad network.
  Trace Play(double seconds, const Settings& extra) {
    GameRun run(binary_);
    Settings settings = gs::testing::FastNetworkSettings();
    settings.insert(settings.end(), {{"server_url", server_.base()},
                                     {"remote_config_url", server_.base() + "megastompapp/remote_config"},
                                     {"autoplay.skill", "1"}});
    settings.insert(settings.end(), extra.begin(), extra.end());
    Trace trace = run.Play(seconds, settings);
    EXPECT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(trace.bad, 0);
    return trace;
  }

  // Every report of the runs, answered 200 and found in the store exactly as sent.
  void ExpectAllStored(const std::vector<Trace>& traces, std::set<std::string>& tables) {
    ASSERT_EQ(server_.Stop(), 0) << server_.log();
    std::unique_ptr<gds::Store> store = server_.OpenStore();
    ASSERT_TRUE(store);
    std::vector<gds::Report> stored = store->Reports("", 1000000);
    std::vector<bool> used(stored.size(), false);
    for (const Trace& trace : traces) {
      for (const auto& [sent, status] : ReportsOf(trace)) {
        SCOPED_TRACE(sent.url);
        EXPECT_EQ(status, 200) << "the server refused or never answered a report";
        tables.insert(sent.table);
        for (const gds::Field& f : sent.fields) {
          // The ad-status record says in c3 which kind of ad it is about ("rw", "int").
          if (sent.table == "rewarded_ad_status" && f.key == "c3") tables.insert(sent.table + ":" + f.value);
        }
        bool found = false;
        for (size_t i = 0; i < stored.size() && !found; ++i) {
          const gds::Report& r = stored[i];
          if (used[i] || r.table != sent.table || r.udid != sent.udid || r.fields != sent.fields) continue;
          used[i] = found = true;
        }
        EXPECT_TRUE(found) << "not in the store, field for field";
      }
    }
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_TRUE(used[i]) << "stored but the game's trace never sent it: " << stored[i].table;
    }
  }

  std::string binary_;
  ServerProcess server_;
};

// Two installs: one whose ads all fill (rewarded videos, the interstitials of "next"), one whose
// network fills nothing (the cross-promotion ad). Between them they send every record the game
// sends; the battle-status record is sent by no part of the game (its parsing is covered by the
// server's own tests).
TEST_F(ServerReports, EveryRecordTheGameSendsIsStoredFieldForField) {
  std::vector<Trace> traces;
  traces.push_back(Play(150, {{"autoplay.watch_ads", "true"}}));
  traces.push_back(Play(150, {{"autoplay.watch_ads", "true"}, {"ads.network.fill_rate", "0"}}));
  traces.push_back(Play(60, {}));  // "next" taps: interstitials
  std::set<std::string> tables;
  ExpectAllStored(traces, tables);
  for (const char* table : {"send_unpaid_user_session_activity", "send_unpaid_user_current_status",
                            "send_unpaid_user_playerprogression_status", "rewarded_ad_status:rw",
                            "rewarded_ad_status:int", "cross_promo_ad_status"}) {
    EXPECT_TRUE(tables.count(table)) << "no " << table << " was sent";
  }
}

// Device answers holding the characters a query uses ('&', '=', '#', '%', '+') and non-ASCII
// arrive whole; spaces are the one thing the game drops from a report value, by design.
TEST_F(ServerReports, DeviceTextWithQueryCharactersArrivesWhole) {
  const std::string language = "Fr&an=çais #1 + 50% 日本";
  const std::string os = "Linux 6.1 & co=\"x\"#frag ü";
  const Trace trace = Play(30, {{"device.language", language}, {"device.os", os},
                                {"device.model", "Box & Co"}});
  std::set<std::string> tables;
  ExpectAllStored({trace}, tables);
  auto unspaced = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  const std::string sentLanguage = unspaced(language), sentOs = unspaced(os);
  std::unique_ptr<gds::Store> store = server_.OpenStore();
  ASSERT_TRUE(store);
  bool sawLanguage = false, sawOs = false;
  for (const gds::Report& r : store->Reports("", 100000)) {
    if (r.Get("Language") == sentLanguage) sawLanguage = true;
    if (r.Get("c6") == sentOs || r.Get("os_version") == sentOs) sawOs = true;
    if (r.Get("Language")) {
      EXPECT_EQ(r.Get("Language"), sentLanguage) << r.table;
    }
  }
  EXPECT_TRUE(sawLanguage);
  EXPECT_TRUE(sawOs);
}

}  // namespace
