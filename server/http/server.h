// server/http: the game-data server's HTTP side.
//
// Contract
// - Server(options).Start() opens the store (options.storeUrl, or
//   "sqlite:<dataDir>/gamedata.sqlite" when empty; not "sqlite::memory:", which could not be
//   shared) three times - the report writer thread's, the readers' (guarded) and LiveCounts' -
//   binds the address and serves on its own threads.
//   It answers false with one log line when the store cannot be opened or the port not bound.
//   Port 0 picks a free port; port() says which.
// - Routes (every answer of the public routes is small and immediate; the server never sleeps):
//     GET  /megastompapp/<table>?udid=..&..   200 "ok" when ParseReport accepts it; 404 for an
//          unknown table, 400 for the other refusals
//     GET  /megastompapp/remote_config        the store's config values as one JSON object
//     GET  /ads/v1/fill?unit=U&format=F        a fill decision for the unit (see AdsConfig)
//     POST /attribution/v1/events             an attribution event (docs/attribution.md), with
//          the header X-Attribution-Key; 202, 401 for a bad key, 400 for a bad body
//     GET  /healthz                           "ok"
//     the dashboard's routes (server/dashboard/dashboard.h), which need the admin token; with
//          no token configured they answer 503
//   Any other path answers 404. A URI over maxUriBytes answers 414, a body over maxBodyBytes
//   413, a client over its rate 429 (every route but /healthz).
// - Accepted reports and attribution events go to a bounded queue (queueCapacity; full: 503)
//   and are answered at once; the writer thread inserts them in batches of up to batchSize or
//   every batchMs. A failed batch is tried again twice and then dropped with one log line.
// - Every refusal of a report or an attribution event (and every 413, 414 and 429) stores nothing and is counted per reason
//   (ReasonName; a full queue counts as "queue_full", a bad attribution key as "bad_key") per
//   minute through Store::AddRejects.
// - Stop() stops listening, lets the writer drain the queue and the reject counts into the
//   store, and joins every thread. The destructor stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/http/limits.h"
#include "server/report/report.h"
#include "server/store/guarded_store.h"
#include "server/store/store.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace gds {

// How one ad unit fills: the chance of a fill, the latency range the SDK is told to wait and the
// creatives (folders of assets/adnetwork/) picked from at random.
struct AdUnitConfig {
  double fillRate = 0.9;
  int minLatencyMs = 80;
  int maxLatencyMs = 400;
  std::vector<std::string> creatives = {"bubblepop", "novadash", "tinyacres"};
};

struct AdsConfig {
  AdUnitConfig defaultUnit;                   // for units not listed
  std::map<std::string, AdUnitConfig> units;  // by unit id
};

// The default attribution key is the game's default setting attribution.api_key.
inline constexpr const char* kDefaultAttributionKey = "ZRYQ4LNBW2GXC9PVF8HJ6DUTA3SE7MKO";

struct ServerOptions {
  std::string listenAddress = "127.0.0.1";
  int port = 8787;
  std::string dataDir = ".";
  std::string storeUrl;         // "" = "sqlite:<dataDir>/gamedata.sqlite"
  std::string adminToken;       // "" = the admin routes answer 503
  size_t maxUriBytes = 6144;
  size_t maxBodyBytes = 16384;
  ReportLimits reportLimits;
  double ratePerSecond = 100;   // per client address; 0 = no limit
  double rateBurst = 200;
  size_t queueCapacity = 20000;
  size_t batchSize = 500;
  int batchMs = 50;
  AdsConfig ads;
  std::string attributionKey = kDefaultAttributionKey;
  std::string dashboardWebDir;  // "" = the source tree's server/dashboard/web
  std::string chartJsPath = "/usr/share/javascript/chart.js/chart.min.js";
  uint64_t adSeed = 0;          // 0 = seeded from the system
  std::function<int64_t()> nowUtc;  // empty = the system clock
};

// The store URL the options name.
std::string StoreUrlOf(const ServerOptions& options);

// Reads the server's settings file (config/server.json) into `options`; keys not in the file
// keep their value. False with one log line (and `options` unchanged) when the file is not a
// readable JSON object of known keys with the right types.
bool LoadServerSettings(const std::string& path, ServerOptions& options);

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Start();
  void Stop();
  // Blocks until Stop() has been called (from another thread or a signal watcher).
  void Wait();

  int port() const { return port_; }
  GuardedStore& store() { return *readStore_; }
  // The store's counts since `sinceUtc` plus what is still queued or being written.
  Counts LiveCounts(int64_t sinceUtc);

 private:
  int64_t Now() const;
  void CountReject(std::string_view reason);
  bool Enqueue(Report report);
  void WriterLoop();
  void Mount();

  ServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<GuardedStore> readStore_;
  std::unique_ptr<Store> writeStore_;
  // LiveCounts' own store (guarded by commitMutex_): the dashboard asks for live counts while
  // it holds the guarded reader store, so they cannot come through that one.
  std::unique_ptr<Store> liveStore_;
  RateLimiter limiter_;
  std::thread listenThread_;
  std::thread writerThread_;
  int port_ = 0;
  std::atomic<bool> started_ = false;

  // The queue, the batch being written and the reject counts not yet stored.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Report> queue_;
  std::vector<Report> inflight_;
  std::map<std::pair<std::string, int64_t>, int64_t> rejects_;  // (reason, minute) -> count
  bool stopping_ = false;
  // Held by the writer from a batch's insert until it is no longer in flight, so LiveCounts
  // never counts a batch twice.
  std::mutex commitMutex_;

  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopDone_ = false;

  std::mutex adMutex_;
  uint64_t adState_ = 0;
};

}  // namespace gds
