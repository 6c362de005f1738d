// server/dashboard: the makers' dashboard and the remote-config editor, in the browser.
//
// Contract
// - MountDashboard adds these routes to the server (every one needs the admin token, checked
//   by deps.isAdmin; without it: 401 and nothing is read or written):
//     GET  /dashboard                 the page (HTML); without the token it shows the sign-in form
//     GET  /dashboard/<file>          its script and style, from deps.webDir
//     GET  /static/chart.js           the packaged chart library, from deps.chartJsPath
//     GET  /api/v1/dashboard?days=N   every figure of the page as one JSON document
//     GET  /api/v1/remote_config      the remote-config values
//     PUT  /api/v1/remote_config      replaces them (a JSON object of strings)
//   /dashboard/login (POST, form field "token") sets the admin cookie when the token matches.
//   Nothing is fetched from outside the server.
// - The figures come from server/analytics over deps.store; live counts from deps.liveCounts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/store/guarded_store.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace gds {

struct DashboardDeps {
  GuardedStore* store = nullptr;
  // True when the request carries the admin token (header or cookie), compared in constant time.
  std::function<bool(const httplib::Request&)> isAdmin;
  // Accepted and rejected counts since a time, including what is still queued for the store.
  std::function<Counts(int64_t sinceUtc)> liveCounts;
  std::string webDir;        // server/dashboard/web in the source tree by default
  std::string chartJsPath;   // /usr/share/javascript/chart.js/chart.min.js by default
  std::function<int64_t()> nowUtc;  // the server clock (tests move it)
};

void MountDashboard(httplib::Server& http, DashboardDeps deps);

}  // namespace gds
