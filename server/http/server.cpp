/*
 * Serves the game's reports, ad fill decisions and attribution events over HTTP and keeps report
 * writes off the request threads. The pre-routing handler sees each request first, a route handler
 * builds a Report, and Enqueue leaves it in queue_ for WriterLoop to insert in batches; refusals
 * travel the same way as counts per reason and minute. mutex_ guards that shared state, and
 * commitMutex_, taken first where both are held, keeps LiveCounts from reading while a batch moves
 * from queue to store. Stop ends the listener before the writer, so nothing arrives after the
 * drain.
 */
#include "server/http/server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/dashboard/dashboard.h"
#include "server/http/admin.h"

namespace gds {

namespace {

using nlohmann::json;
using ordered_json = nlohmann::ordered_json;

void LogLine(const std::string& line) { std::fprintf(stderr, "gamedata-server: %s\n", line.c_str()); }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The routes the admin token guards (the dashboard mounts them).
bool IsAdminPath(std::string_view path) {
  // The whole /dashboard/ and /static/ trees are included, so with no token set even the sign-in
  // page and its chart library answer 503.
  return path == "/dashboard" || StartsWith(path, "/dashboard/") || StartsWith(path, "/api/") ||
         StartsWith(path, "/static/");
}

void Answer(httplib::Response& res, int status, const std::string& body,
            const char* type = "text/plain") {
  res.status = status;
  res.set_content(body, type);
}

// splitmix64: the fill decisions need speed and a seed, not secrecy.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Validates an attribution event and turns it into its fields (in the order sent) as strings.
std::optional<std::vector<Field>> AttributionFields(const std::string& body, std::string& why) {
  // Parsing without exceptions turns bad JSON into a discarded value, and ordered_json keeps the
  // members as sent, where plain json would sort them.
  ordered_json doc = ordered_json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "the body is not a JSON object";
    return std::nullopt;
  }
  auto str = [&](const char* k) { return doc.contains(k) && doc[k].is_string() && !doc[k].get<std::string>().empty(); };
  auto integer = [&](const char* k) { return doc.contains(k) && doc[k].is_number_integer(); };
  if (!str("event")) {
    why = "event is missing";
    return std::nullopt;
  }
  const std::string event = doc["event"].get<std::string>();
  std::vector<std::string> allowed;
  if (event == "connect") {
    // The allowed names are the same ones the check below requires, so an accepted event has
    // exactly these fields, each of a checked type.
    allowed = {"event", "app", "version", "n", "time"};
    if (!str("app") || !str("version") || !integer("n") || doc["n"].get<int64_t>() < 1 ||
        !integer("time")) {
      why = "connect needs app, version, n >= 1 and time";
      return std::nullopt;
    }
  } else if (event == "conversion_value") {
    allowed = {"event", "app", "value", "time"};
    if (!str("app") || !integer("value") || doc["value"].get<int64_t>() < 0 ||
        doc["value"].get<int64_t>() > 63 || !integer("time")) {
      why = "conversion_value needs app, value 0..63 and time";
      return std::nullopt;
    }
  } else {
    why = "unknown event " + event;
    return std::nullopt;
  }
  std::vector<Field> fields;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      why = "unknown field " + it.key();
      return std::nullopt;
    }
    std::string text = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    if (text.size() > 256) {
      why = it.key() + " is too long";
      return std::nullopt;
    }
    fields.push_back(Field{.key = it.key(), .value = std::move(text)});
  }
  return fields;
}

}  // namespace

std::string StoreUrlOf(const ServerOptions& options) {
  if (!options.storeUrl.empty()) return options.storeUrl;
  return "sqlite:" + options.dataDir + "/gamedata.sqlite";
}

Server::Server(ServerOptions options)
    : options_(std::move(options)), limiter_(options_.ratePerSecond, options_.rateBurst) {}

Server::~Server() { Stop(); }

int64_t Server::Now() const {
  if (options_.nowUtc) return options_.nowUtc();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool Server::Start() {
  if (started_) return true;
  const std::string url = StoreUrlOf(options_);
  if (url == "sqlite::memory:") {
    LogLine("the store sqlite::memory: cannot be shared by the writer and the readers; use a file");
    return false;
  }
  writeStore_ = OpenStore(url);
  std::unique_ptr<Store> reader = writeStore_ ? OpenStore(url) : nullptr;
  liveStore_ = reader ? OpenStore(url) : nullptr;
  if (!writeStore_ || !reader || !liveStore_) {
    LogLine("cannot open the store " + url);
    writeStore_.reset();
    liveStore_.reset();
    return false;
  }
  readStore_ = std::make_unique<GuardedStore>(std::move(reader));
  adState_ = options_.adSeed != 0 ? options_.adSeed : std::random_device{}();

  http_ = std::make_unique<httplib::Server>();
  // Answers are small: without this a keep-alive client waits out delayed ACKs on every one.
  http_->set_tcp_nodelay(true);
  // Mount hands readStore_'s address to the dashboard, so the store must exist by now, and the
  // routes must be in place before listening starts.
  Mount();
  // Binding here rather than on the listener thread lets Start report a failure, and port() is
  // settled as soon as Start returns.
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.listenAddress);
  } else {
    port_ = http_->bind_to_port(options_.listenAddress, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    LogLine("cannot listen on " + options_.listenAddress + ":" + std::to_string(options_.port));
    http_.reset();
    readStore_.reset();
    writeStore_.reset();
    liveStore_.reset();
    return false;
  }
  if (options_.adminToken.empty()) {
    LogLine("no admin token (admin_token or GDS_ADMIN_TOKEN): the dashboard answers 503");
  }
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopDone_ = false;
  }
  // Cleared before the writer thread exists: left true from an earlier Stop, it would make the new
  // writer return as soon as it found nothing to write.
  stopping_ = false;
  started_ = true;
  writerThread_ = std::thread([this] { WriterLoop(); });
  listenThread_ = std::thread([this] { http_->listen_after_bind(); });
  return true;
}

void Server::Stop() {
  if (!started_.exchange(false)) return;
  http_->stop();
  // Once the listener is joined no handler is running, so queue_ and rejects_ can only shrink from
  // here.
  if (listenThread_.joinable()) listenThread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopDone_ = true;
  }
  stopped_.notify_all();
}

void Server::Wait() {
  std::unique_lock<std::mutex> lock(stopMutex_);
  stopped_.wait(lock, [this] { return stopDone_; });
}

void Server::CountReject(std::string_view reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++rejects_[{std::string(reason), Now() / 60}];
}

bool Server::Enqueue(Report report) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.size() >= options_.queueCapacity) {
      // Counted in place because CountReject would lock mutex_ a second time, and a std::mutex is
      // not recursive.
      ++rejects_[{"queue_full", Now() / 60}];
      return false;
    }
    queue_.push_back(std::move(report));
    // A shorter queue wakes nobody: the writer finds it when its wait times out, which gathers
    // reports into fewer inserts.
    if (queue_.size() < options_.batchSize) return true;
  }
  wake_.notify_one();
  return true;
}

void Server::WriterLoop() {
  // At least 1 ms, so that a batchMs of 0 or less does not make the loop spin.
  const auto period = std::chrono::milliseconds(std::max(1, options_.batchMs));
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Times out after one period and takes whatever is there. With 1200 reports queued and a
      // batch size of 500, two passes run without waiting, and the last 200 wait out the period
      // unless more arrive or Stop is called.
      wake_.wait_for(lock, period,
                     [this] { return stopping_ || queue_.size() >= options_.batchSize; });
    }
    // Taken before the batch leaves queue_ and held to the end of the pass. LiveCounts takes the
    // two locks in the same order, so they cannot deadlock.
    std::lock_guard<std::mutex> commit(commitMutex_);
    std::map<std::pair<std::string, int64_t>, int64_t> rejects;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rejects.swap(rejects_);
      const size_t n = std::min(queue_.size(), options_.batchSize);
      // Only the move out of queue_ runs under mutex_; the inserts below leave it free, so
      // handlers can go on queueing during a slow write.
      inflight_.assign(std::make_move_iterator(queue_.begin()),
                       std::make_move_iterator(queue_.begin() + static_cast<long>(n)));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
    }
    for (const auto& [key, count] : rejects) {
      if (!writeStore_->AddRejects(key.first, count, key.second * 60)) {
        LogLine("dropped " + std::to_string(count) + " reject counts of " + key.first);
      }
    }
    if (!inflight_.empty()) {
      bool ok = false;
      for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = writeStore_->Insert(inflight_);
      if (!ok) LogLine("dropped a batch of " + std::to_string(inflight_.size()) + " reports");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inflight_.clear();
    // On shutdown the passes go on until both are empty, so a queue longer than one batch is still
    // worked through.
    if (stopping_ && queue_.empty() && rejects_.empty()) return;
  }
}

Counts Server::LiveCounts(int64_t sinceUtc) {
  // Waits for a batch being written to finish. After that a waiting report is still in queue_, and
  // the writer cannot move it into the store between the two reads below.
  std::lock_guard<std::mutex> commit(commitMutex_);
  Counts counts = liveStore_->CountsSince(sinceUtc);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Report& r : queue_) {
    if (r.receivedUtc >= sinceUtc) ++counts.accepted[r.table];
  }
  for (const auto& [key, count] : rejects_) {
    // A minute counts whole if its last second reaches sinceUtc: minute 10 spans 600 to 659, so it
    // is included for 630 and left out for 660.
    if (key.second * 60 + 59 >= sinceUtc) counts.rejected[key.first] += count;
  }
  return counts;
}

void Server::Mount() {
  httplib::Server& http = *http_;
  http.set_payload_max_length(options_.maxBodyBytes);
  http.set_keep_alive_max_count(100);

  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    using H = httplib::Server::HandlerResponse;
    // Health checks skip every limit, so they are answered even when their client is over its
    // rate.
    if (req.path == "/healthz") return H::Unhandled;
    if (req.target.size() > options_.maxUriBytes) {
      CountReject(ReasonName(RejectReason::TooLarge));
      Answer(res, 414, "the URI is over " + std::to_string(options_.maxUriBytes) + " bytes");
      return H::Handled;
    }
    const std::string length = req.get_header_value("Content-Length");
    // More than 12 characters are refused unparsed; up to 12 digits fit in 64 bits. The refusal
    // comes before the body is read.
    if (!length.empty() && (length.size() > 12 ||
                            std::strtoull(length.c_str(), nullptr, 10) > options_.maxBodyBytes)) {
      CountReject(ReasonName(RejectReason::TooLarge));
      Answer(res, 413, "the body is over " + std::to_string(options_.maxBodyBytes) + " bytes");
      return H::Handled;
    }
    if (!limiter_.Allow(req.remote_addr)) {
      CountReject(ReasonName(RejectReason::RateLimited));
      Answer(res, 429, "too many requests");
      return H::Handled;
    }
    if (options_.adminToken.empty() && IsAdminPath(req.path)) {
      Answer(res, 503,
             "admin routes are off: no admin token is set (admin_token in the server's "
             "settings or GDS_ADMIN_TOKEN)");
      return H::Handled;
    }
    return H::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(res.status == 404 ? "not found" : "error", "text/plain");
  });

  http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    Answer(res, 200, "ok");
  });

  // Must be registered before the pattern below, which also matches this path and would take
  // remote_config for a table name; the first match wins.
  http.Get("/megastompapp/remote_config",
           [this](const httplib::Request&, httplib::Response& res) {
             const std::map<std::string, std::string> values =
                 readStore_->With([](Store& s) { return s.ConfigValues(); });
             Answer(res, 200, json(values).dump(), "application/json");
           });

  http.Get(R"(/megastompapp/([^/]+))", [this](const httplib::Request& req,
                                              httplib::Response& res) {
    // ParseReport gets the query as it stood in the URI, not the library's decoded parameters;
    // without a '?' it gets an empty view.
    const size_t q = req.target.find('?');
    const std::string_view raw =
        q == std::string::npos ? std::string_view() : std::string_view(req.target).substr(q + 1);
    ParseResult parsed = ParseReport(req.matches[1].str(), raw, Now(), options_.reportLimits);
    if (!parsed.report) {
      CountReject(ReasonName(parsed.reason));
      Answer(res, parsed.reason == RejectReason::UnknownTable ? 404 : 400, parsed.detail);
      return;
    }
    if (!Enqueue(std::move(*parsed.report))) {
      Answer(res, 503, "busy, try again");
      return;
    }
    Answer(res, 200, "ok");
  });

  http.Get("/ads/v1/fill", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string unit = req.get_param_value("unit");
    const std::string format = req.get_param_value("format");
    if (unit.empty() || unit.size() > 128) {
      Answer(res, 400, "unit is missing or too long");
      return;
    }
    if (format != "rewarded" && format != "interstitial" && format != "banner") {
      Answer(res, 400, "format must be rewarded, interstitial or banner");
      return;
    }
    auto it = options_.ads.units.find(unit);
    const AdUnitConfig& cfg = it != options_.ads.units.end() ? it->second : options_.ads.defaultUnit;
    uint64_t a = 0, b = 0, c = 0;
    {
      // Each valid request draws three numbers, filled or not, so with a fixed adSeed the nth
      // request gets the same draws whichever units were asked for.
      std::lock_guard<std::mutex> lock(adMutex_);
      a = NextRandom(adState_);
      b = NextRandom(adState_);
      c = NextRandom(adState_);
    }
    // The top 53 bits are what a double holds exactly, so the roll never rounds up to 1: given
    // creatives, a fillRate of 1 fills every time and 0 never does.
    const double roll = static_cast<double>(a >> 11) / 9007199254740992.0;  // [0, 1)
    const bool fill = roll < cfg.fillRate && !cfg.creatives.empty();
    // Both ends count: 80 to 400 gives b % 321, that is 0 to 320, added to 80. A minimum above the
    // maximum falls to the maximum, and negatives become 0.
    const int lo = std::max(0, std::min(cfg.minLatencyMs, cfg.maxLatencyMs));
    const int hi = std::max(lo, cfg.maxLatencyMs);
    const int latency = lo + static_cast<int>(b % static_cast<uint64_t>(hi - lo + 1));
    ordered_json out = {{"unit", unit}, {"fill", fill}, {"latency_ms", latency}};
    if (fill) out["creative"] = cfg.creatives[c % cfg.creatives.size()];
    Answer(res, 200, out.dump(), "application/json");
  });

  http.Post("/attribution/v1/events", [this](const httplib::Request& req,
                                             httplib::Response& res) {
    // An empty attributionKey matches nothing, so with it every event is answered 401.
    if (!TokenMatches(req.get_header_value("X-Attribution-Key"), options_.attributionKey)) {
      CountReject("bad_key");
      Answer(res, 401, "bad attribution key");
      return;
    }
    std::string why;
    std::optional<std::vector<Field>> fields = AttributionFields(req.body, why);
    if (!fields) {
      CountReject(ReasonName(RejectReason::BadValue));
      Answer(res, 400, why);
      return;
    }
    Report report{.table = "attribution", .udid = "", .receivedUtc = Now(),
                  .fields = std::move(*fields)};
    if (!Enqueue(std::move(report))) {
      Answer(res, 503, "busy, try again");
      return;
    }
    Answer(res, 202, "accepted");
  });

  DashboardDeps deps;
  deps.store = readStore_.get();
  const std::string token = options_.adminToken;
  deps.isAdmin = [token](const httplib::Request& req) { return IsAdminRequest(req, token); };
  deps.liveCounts = [this](int64_t since) { return LiveCounts(since); };
  deps.webDir = options_.dashboardWebDir.empty() ? std::string(GDS_SOURCE_DASHBOARD_DIR)
                                                 : options_.dashboardWebDir;
  deps.chartJsPath = options_.chartJsPath;
  deps.nowUtc = [this] { return Now(); };
  MountDashboard(http, std::move(deps));
}

}  // namespace gds
