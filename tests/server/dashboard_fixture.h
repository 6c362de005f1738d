// tests/server: reports built as the game sends them, and a real dashboard on loopback over a
// real store, for the analytics, dashboard and browser tests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/dashboard/dashboard.h"
#include "server/store/store.h"

namespace dashtest {

// Builds gds::Report records with a chosen table, player id, receive time and text fields, and
// runs a dashboard server they can be read back through. The report helpers all go through Make,
// and their times usually come from At, so a test decides which day a report falls on.
// LoopbackDashboard takes over a store, mounts the routes on its own HTTP server and listens on a
// background thread, with the clock fixed at the moment given to its constructor. A test can seed
// the store before handing it over or reach it later through store(), which is the same guarded
// store the routes read.
inline constexpr int64_t kDay = 86400;
// A UTC moment: `day` days since 1970 plus `second` seconds into it.
inline constexpr int64_t At(int64_t day, int64_t second) { return day * kDay + second; }

// Fields keep the order of the list, and a key given twice is stored twice, since nothing here
// looks for duplicates.
inline gds::Report Make(std::string table, std::string udid, int64_t utc,
                        std::initializer_list<std::pair<const char*, std::string>> fields) {
  gds::Report r{.table = std::move(table), .udid = std::move(udid), .receivedUtc = utc};
  for (const auto& [k, v] : fields) r.fields.push_back({k, v});
  return r;
}

// The play time travels as text like every other field: 12 becomes Play_Time "12". Event_Id and
// Session_Id are the same in every report, so only player, time, event name and play time tell two
// of them apart.
inline gds::Report Progress(std::string udid, int64_t utc, std::string event, int playTime = 0) {
  return Make("send_unpaid_user_playerprogression_status", std::move(udid), utc,
              {{"Event_Id", "1"}, {"Session_Id", "1"}, {"Play_Time", std::to_string(playTime)},
               {"Event_Name", std::move(event)}});
}

inline gds::Report Launch(std::string udid, int64_t utc) {
  return Make("send_unpaid_user_current_status", std::move(udid), utc,
              {{"Total_Sessions", "1"}, {"Country", "DE"}});
}

enum class AdStep { Request, Load, LoadFailed, Show, Complete };

// An ad report as the game writes it: every flag, and the one source key the step carries.
inline gds::Report Ad(std::string udid, int64_t utc, const char* placement, std::string source,
                      AdStep step) {
  auto flag = [step](AdStep s) { return std::string(step == s ? "1" : "0"); };
  // Only Request and Show have a named source key. For Load, LoadFailed and Complete the source is
  // still sent, but under the key "0", so a reader that looks for a named source finds none in
  // those steps.
  const char* sourceKey = step == AdStep::Request ? "adrequest_source"
                          : step == AdStep::Show  ? "adshow_source"
                                                  : "0";
  gds::Report r = Make("rewarded_ad_status", std::move(udid), utc,
                       {{"adid", "1"},
                        {"request_sent", flag(AdStep::Request)},
                        {"adload_complete", flag(AdStep::Load)},
                        {"adload_failed", flag(AdStep::LoadFailed)},
                        {"ad_show", flag(AdStep::Show)},
                        {"ad_cross", "0"},
                        {"ad_click", "0"},
                        {"adshow_complete", flag(AdStep::Complete)},
                        {sourceKey, std::move(source)},
                        {"c1", "0"},
                        {"c3", placement}});
  return r;
}

enum class PromoStep { Start, Complete, InstallClicked, StoreOpen, GameOpen };

// The game goes in c1, while Ad puts its placement in c3 and leaves c1 at "0". One report marks
// one step, so a player who starts and completes a promotion needs two calls.
inline gds::Report Promo(std::string udid, int64_t utc, std::string game, PromoStep step) {
  auto flag = [step](PromoStep s) { return std::string(step == s ? "1" : "0"); };
  return Make("cross_promo_ad_status", std::move(udid), utc,
              {{"ad_start", flag(PromoStep::Start)},
               {"ad_closed", "0"},
               {"adshow_complete", flag(PromoStep::Complete)},
               {"install_clicked", flag(PromoStep::InstallClicked)},
               {"store_open", flag(PromoStep::StoreOpen)},
               {"game_open", flag(PromoStep::GameOpen)},
               {"c1", std::move(game)}});
}

// The dashboard mounted on a real cpp-httplib server on 127.0.0.1, over a real store; the
// admin check accepts exactly the bearer header or the cookie carrying kToken.
class LoopbackDashboard {
 public:
  static constexpr const char* kToken = "s3cret-token";

  // The handlers keep the address of store_ and of this object, so both must stay in place for as
  // long as the server runs.
  LoopbackDashboard(std::unique_ptr<gds::Store> store, int64_t nowUtc)
      : store_(std::move(store)) {
    gds::DashboardDeps deps{
        .store = &store_,
        .isAdmin =
            [](const httplib::Request& req) {
              const std::string bearer = std::string("Bearer ") + kToken;
              const std::string cookie = std::string("gds_admin=") + kToken;
              return req.get_header_value("Authorization") == bearer ||
                     req.get_header_value("Cookie").find(cookie) != std::string::npos;
            },
        .liveCounts = [this](int64_t since) {
          return store_.With([since](gds::Store& s) { return s.CountsSince(since); });
        },
        .nowUtc = [nowUtc] { return nowUtc; },
    };
    gds::MountDashboard(http_, std::move(deps));
    // Binding before the thread starts means the port number is known here, and base() and
    // client() can use it as soon as the constructor returns.
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // Waits up to 5000 steps of 1 ms, about five seconds, for the listener to come up, so a test's
    // first request does not race the thread. A failed bind leaves no positive port and skips the
    // wait.
    for (int i = 0; i < 5000 && port_ > 0 && !http_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Stopping comes first because it makes the listen call return; joining first would wait
  // forever. The join is needed too, as destroying a joinable std::thread ends the process.
  ~LoopbackDashboard() {
    http_.stop();
    thread_.join();
  }
  LoopbackDashboard(const LoopbackDashboard&) = delete;
  LoopbackDashboard& operator=(const LoopbackDashboard&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
  gds::GuardedStore& store() { return store_; }

 private:
  // Declared before http_ so that it is destroyed after it: the mounted handlers point into this
  // store.
  gds::GuardedStore store_;
  httplib::Server http_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace dashtest
