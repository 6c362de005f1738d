// server/dashboard: the makers' dashboard and the remote-config editor, in the browser.
//
// Contract
// - MountDashboard adds these routes to the server:
//     GET  /dashboard                 the page shell (HTML, static, holds no data; public)
//     GET  /dashboard/dashboard.js    its script and style, from deps.webDir (public)
//     GET  /dashboard/dashboard.css
//     GET  /static/chart.js           the packaged chart library, from deps.chartJsPath (public)
//     POST /dashboard/login           form field "token": when deps.isAdmin accepts it as a
//                                     bearer token, sets the cookie gds_admin (HttpOnly,
//                                     SameSite=Strict, Path=/) and redirects to /dashboard;
//                                     otherwise 401 and no cookie (a token holding ';', ','
//                                     or white space cannot ride in a cookie and is refused)
//     POST /dashboard/logout          clears the cookie
//     GET  /api/v1/dashboard?days=N   every figure of the page as one JSON document (N in
//                                     1..366, default 30; the last N UTC days up to today)
//     GET  /api/v1/remote_config      the remote-config values (a JSON object of strings)
//     PUT  /api/v1/remote_config      replaces them all (a JSON object of strings; else 400)
//   Every /api/ route needs the admin token, checked by deps.isAdmin (the cookie or an
//   "Authorization: Bearer" header); without it: 401 and nothing is read or written.
// - The page's script takes the token from the URL fragment (#token=...; a fragment never
//   reaches the server or its logs) and sends it as "Authorization: Bearer" on its API calls;
//   without a fragment it relies on the sign-in cookie, which the browser sends by itself (the
//   script cannot read an HttpOnly cookie). On 401 the page shows the sign-in form.
// - After each chart renders, its canvas carries data-points="N": the number of points drawn.
// - Nothing is fetched from outside the server (no CDN, no web fonts).
// - The figures come from server/analytics over deps.store (one GuardedStore::With per
//   request); live counts from deps.liveCounts, called outside that guard so it may use the
//   same store (absent: the document has no "live").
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
