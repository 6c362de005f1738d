/*
 * Mounts the admin dashboard on an httplib server: the page and its assets, sign-in and sign-out,
 * and JSON routes for the figures and the remote config. The JSON routes first ask the caller's
 * admin check, then do their store work inside the store's guard. For the figures, one document is
 * built from the analytics functions under that guard, and the live counts are added after it is
 * released. The handlers share one read-only copy of the dependencies.
 */
#include "server/dashboard/dashboard.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/analytics/analytics.h"

namespace gds {
namespace {

using nlohmann::json;
namespace an = analytics;

constexpr int kDefaultDays = 30;
// The day series hold one entry per day, so this bounds the work and the reply size of a request.
constexpr int kMaxDays = 366;
// Login and logout must agree on this name and on the Path, or the browser keeps the cookie after
// signing out.
constexpr const char* kCookieName = "gds_admin";

// Gives nullopt when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Day 0 is 1970-01-01 and day 19783 is 2024-03-01. gmtime_r fills a local tm, so handlers on
// different server threads do not share a buffer. The 48 bytes hold three ints of any value plus
// the dashes.
std::string DateOf(int64_t day) {
  const std::time_t t = static_cast<std::time_t>(day * an::kDaySeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// Writes a missing value as JSON null, which lets the page tell "no value yet" from a real 0.
template <typename T>
json OrNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

json CountsJson(const Counts& c) {
  return {{"accepted", c.accepted}, {"rejected", c.rejected}};
}

json Figures(Store& store, int days, int64_t now) {
  const int64_t today = an::DayOf(now);
  // Both ends are inclusive, hence the + 1: with today at 100, 30 days run from 71 to 100, and 1
  // day is today alone. Callers pass days of at least 1.
  const DayRange range{.firstDay = today - days + 1, .lastDay = today};
  json doc = {{"today", DateOf(today)}, {"days", days}};

  json& installs = doc["installs"] = json::array();
  for (const an::DayCount& d : an::InstallsPerDay(store, range)) {
    installs.push_back({{"date", DateOf(d.day)}, {"count", d.count}});
  }
  json& retention = doc["retention"] = json::array();
  // The shown days serve as the cohorts too, so the newest rows carry nulls. A d30 value needs a
  // cohort at least 30 days old, which the range first contains at days = 31.
  for (const an::RetentionRow& r : an::Retention(store, range, today)) {
    json row = {{"date", DateOf(r.cohortDay)}, {"cohort", r.cohort}};
    for (size_t i = 0; i < an::kRetentionDays.size(); ++i) {
      // Builds the keys d1, d7 and d30 for the rates, and the same with _players for the counts.
      const std::string n = "d" + std::to_string(an::kRetentionDays[i]);
      row[n] = OrNull(r.rate[i]);
      row[n + "_players"] = OrNull(r.retained[i]);
    }
    retention.push_back(row);
  }
  const an::Progression progression = an::ProgressionFunnel(store, range);
  auto steps = [](const std::vector<an::FunnelStep>& list) {
    json out = json::array();
    for (const an::FunnelStep& s : list) out.push_back({{"name", s.name}, {"players", s.players}});
    return out;
  };
  doc["progression"] = {{"main", steps(progression.main)},
                        {"defence", steps(progression.defence)}};
  // Starting from an array makes an empty result [] in the reply; an untouched new key would be
  // null.
  json& ads = doc["ads"] = json::array();
  for (const an::AdFunnelRow& r : an::AdFunnel(store, range)) {
    ads.push_back({{"placement", r.placement},
                   {"source", r.source},
                   {"requests", r.requests},
                   {"loads", r.loads},
                   {"failed_loads", r.failedLoads},
                   {"shows", r.shows},
                   {"completes", r.completes},
                   {"fill_rate", OrNull(r.fillRate)}});
  }
  json& promo = doc["cross_promo"] = json::array();
  for (const an::CrossPromoRow& r : an::CrossPromoFunnel(store, range)) {
    promo.push_back({{"game", r.game},
                     {"starts", r.starts},
                     {"completes", r.completes},
                     {"install_clicked", r.installClicks},
                     {"store_open", r.storeOpens},
                     {"game_open", r.gameOpens}});
  }
  json& sessions = doc["sessions"] = json::array();
  for (const an::SessionDay& d : an::SessionsPerDay(store, range)) {
    sessions.push_back({{"date", DateOf(d.day)}, {"sessions", d.sessions}, {"players", d.players}});
  }
  json& play = doc["play_time"] = json::array();
  for (const an::PlayTimeDay& d : an::PlayTimePerDay(store, range)) {
    play.push_back({{"date", DateOf(d.day)},
                    {"total", d.total},
                    {"players", d.players},
                    {"per_player", OrNull(d.perPlayer)}});
  }
  return doc;
}

void Json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Keeps browsers and proxies from storing figures or config values.
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

// The file is read anew on each request, and no-cache makes the browser check back before reusing
// its copy, so an edited file shows up without a restart. On failure the path goes to stderr only,
// not into the reply.
void ServeFile(httplib::Response& res, const std::string& path, const char* type) {
  std::optional<std::string> body = ReadFile(path);
  if (!body) {
    std::fprintf(stderr, "dashboard: cannot read %s\n", path.c_str());
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  res.set_header("Cache-Control", "no-cache");
  res.set_content(*body, type);
}

const char* kSignInFailed =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign-in failed</title>"
    "<link rel=\"stylesheet\" href=\"/dashboard/dashboard.css\"></head><body>"
    "<main class=\"signin\"><section class=\"card\"><h2>That token did not match</h2>"
    "<p><a href=\"/dashboard\">Try again</a></p></section></main></body></html>";

}  // namespace

void MountDashboard(httplib::Server& http, DashboardDeps deps) {
  if (deps.webDir.empty()) deps.webDir = GDS_SOURCE_DASHBOARD_DIR;
  if (deps.chartJsPath.empty()) deps.chartJsPath = "/usr/share/javascript/chart.js/chart.min.js";
  if (!deps.nowUtc) deps.nowUtc = [] { return static_cast<int64_t>(std::time(nullptr)); };
  // The handlers run long after this function returns, so each holds a share of the dependencies.
  // The defaults have to be filled in before this line, as the object is const from here on.
  auto d = std::make_shared<const DashboardDeps>(std::move(deps));

  // On refusal the 401 is already written, so a handler only has to return. Without an isAdmin
  // function everyone is refused.
  auto admin = [d](const httplib::Request& req, httplib::Response& res) {
    if (d->isAdmin && d->isAdmin(req)) return true;
    Json(res, 401, {{"error", "admin token required"}});
    return false;
  };

  http.Get("/dashboard", [d](const httplib::Request&, httplib::Response& res) {
    ServeFile(res, d->webDir + "/index.html", "text/html; charset=utf-8");
  });
  http.Get("/dashboard/", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/dashboard", 303);
  });
  http.Get("/dashboard/dashboard.js", [d](const httplib::Request&, httplib::Response& res) {
    ServeFile(res, d->webDir + "/dashboard.js", "text/javascript; charset=utf-8");
  });
  http.Get("/dashboard/dashboard.css", [d](const httplib::Request&, httplib::Response& res) {
    ServeFile(res, d->webDir + "/dashboard.css", "text/css; charset=utf-8");
  });
  http.Get("/static/chart.js", [d](const httplib::Request&, httplib::Response& res) {
    ServeFile(res, d->chartJsPath, "text/javascript; charset=utf-8");
  });

  http.Post("/dashboard/login", [d](const httplib::Request& req, httplib::Response& res) {
    // The form's token is checked by the same admin check as a header would be.
    httplib::Request probe;
    const std::string token = req.get_param_value("token");
    probe.headers.emplace("Authorization", "Bearer " + token);
    // An empty token is turned down before the check runs. The listed characters are refused
    // because the token goes into a Set-Cookie header: a semicolon would end the value and start
    // an attribute, and a line break would end the header.
    const bool ok = !token.empty() && d->isAdmin && d->isAdmin(probe) &&
                    token.find_first_of(";,\r\n ") == std::string::npos;
    if (!ok) {
      res.status = 401;
      res.set_content(kSignInFailed, "text/html; charset=utf-8");
      return;
    }
    // HttpOnly hides the cookie from page scripts, and SameSite=Strict keeps the browser from
    // sending it with requests from other sites. With no Max-Age it lasts for the browser session.
    res.set_header("Set-Cookie", std::string(kCookieName) + "=" + token +
                                     "; HttpOnly; SameSite=Strict; Path=/");
    // 303 makes the browser fetch the page with GET, so a reload does not send the form again.
    res.set_redirect("/dashboard", 303);
  });
  http.Post("/dashboard/logout", [](const httplib::Request&, httplib::Response& res) {
    // Max-Age=0 makes the browser drop the cookie at once.
    res.set_header("Set-Cookie", std::string(kCookieName) +
                                     "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0");
    res.set_redirect("/dashboard", 303);
  });

  http.Get("/api/v1/dashboard", [d, admin](const httplib::Request& req, httplib::Response& res) {
    if (!admin(req, res)) return;
    int days = kDefaultDays;
    if (req.has_param("days")) {
      try {
        // stoi throws both for text without a leading number and for a number too large for int;
        // either one answers 400.
        days = std::stoi(req.get_param_value("days"));
      } catch (...) {
        Json(res, 400, {{"error", "days must be a whole number"}});
        return;
      }
    }
    // Numbers out of range are pulled in, not refused: 0 becomes 1 and 1000 becomes 366.
    days = std::clamp(days, 1, kMaxDays);
    // Read once, so the daily figures and the live windows end at the same moment.
    const int64_t now = d->nowUtc();
    json doc = d->store->With([&](Store& s) { return Figures(s, days, now); });
    // Outside the guard: the live counts source may take the same store itself.
    if (d->liveCounts) {
      const an::Live live = an::LiveCounts(d->liveCounts, now);
      // Without a live source the reply has no "live" key at all.
      doc["live"] = {{"minute", CountsJson(live.minute)},
                     {"hour", CountsJson(live.hour)},
                     {"day", CountsJson(live.day)}};
    }
    Json(res, 200, doc);
  });

  http.Get("/api/v1/remote_config",
           [d, admin](const httplib::Request& req, httplib::Response& res) {
             if (!admin(req, res)) return;
             auto values = d->store->With([](Store& s) { return s.ConfigValues(); });
             Json(res, 200, json(values));
           });
  http.Put("/api/v1/remote_config",
           [d, admin](const httplib::Request& req, httplib::Response& res) {
             if (!admin(req, res)) return;
             // With exceptions off, bad JSON parses to a discarded value, which is not an object
             // and so ends in the same 400 as a wrong shape.
             json body = json::parse(req.body, nullptr, false);
             std::map<std::string, std::string> values;
             bool good = body.is_object();
             if (good) {
               // The whole body is checked before the store is touched, so one bad entry leaves
               // the stored config as it was. An empty object passes and hands over an empty map.
               for (auto it = body.begin(); it != body.end(); ++it) {
                 if (!it.value().is_string() || it.key().empty()) {
                   good = false;
                   break;
                 }
                 values[it.key()] = it.value().get<std::string>();
               }
             }
             if (!good) {
               Json(res, 400, {{"error", "the body must be a JSON object of non-empty keys to "
                                         "string values"}});
               return;
             }
             if (!d->store->With([&](Store& s) { return s.ReplaceConfig(values); })) {
               Json(res, 500, {{"error", "the store did not take the values"}});
               return;
             }
             Json(res, 200, json(values));
           });
}

}  // namespace gds
