// loadgen: replays recorded report URLs against a game-data server on loopback.
//
//   loadgen [--host H] [--port N] [--connections N] [--count N] [--seconds S]
//           (FILE | --from-trace TRACE.jsonl)
//
// FILE holds request paths ("/megastompapp/<table>?udid=..."), one a line; blank lines and
// lines starting with '#' are skipped. --from-trace takes the "http" lines of a game trace (the
// queued ones, so each request once) and keeps their paths; the remote-config fetch is left
// out. N connections (keep-alive unless --no-keep-alive, one thread each) send the paths in turn, round and round,
// until --count requests (default: each path once) or --seconds (default 30) pass, whichever
// comes first. It prints the reports per second, p50 and p99 latency and the count of each
// status (0 = a transport failure). Exit 0 when it ran, 2 on a bad command line or no paths.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Usage(const char* why) {
  std::fprintf(stderr,
               "loadgen: %s\nusage: loadgen [--host H] [--port N] [--connections N] "
               "[--count N] [--seconds S] [--no-keep-alive] (FILE | --from-trace TRACE.jsonl)\n",
               why);
  return 2;
}

// The path and query of a URL ("http://host:port/a?b" -> "/a?b"); a path stays as it is.
std::string PathOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

bool ReadPaths(const std::string& file, std::vector<std::string>& paths) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    paths.push_back(PathOf(line));
  }
  return true;
}

bool ReadTrace(const std::string& file, std::vector<std::string>& paths) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object() || j.value("kind", "") != "http") continue;
    if (j.contains("status") || j.contains("error")) continue;  // the completion line
    const std::string url = j.value("url", "");
    if (url.find("/megastompapp/") == std::string::npos) continue;
    if (url.find("/megastompapp/remote_config") != std::string::npos) continue;
    paths.push_back(PathOf(url));
  }
  return true;
}

bool ParseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  double port = 8787, connections = 4, count = -1, seconds = 30;
  std::string file, trace;
  bool keepAlive = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--help") {
      std::printf(
          "usage: loadgen [--host H] [--port N] [--connections N] [--count N] [--seconds S]\n"
          "               [--no-keep-alive] (FILE | --from-trace TRACE.jsonl)\n"
          "Replays report paths (one per line in FILE, or the http lines of a game trace)\n"
          "against a server, until --count requests or --seconds have passed, and prints\n"
          "reports per second, p50/p99 latency and the status counts.\n");
      return 0;
    }
    if (a == "--host") {
      if (!value(v)) return Usage("--host needs a value");
      host = v;
    } else if (a == "--port") {
      if (!value(v) || !ParseNumber(v, 1, 65535, port)) return Usage("--port needs 1..65535");
    } else if (a == "--connections") {
      if (!value(v) || !ParseNumber(v, 1, 256, connections)) return Usage("--connections needs 1..256");
    } else if (a == "--count") {
      if (!value(v) || !ParseNumber(v, 1, 1e12, count)) return Usage("--count needs a positive number");
    } else if (a == "--seconds") {
      if (!value(v) || !ParseNumber(v, 0.001, 1e6, seconds)) return Usage("--seconds needs a positive number");
    } else if (a == "--no-keep-alive") {
      keepAlive = false;
    } else if (a == "--from-trace") {
      if (!value(v)) return Usage("--from-trace needs a file");
      trace = v;
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else {
      file = a;
    }
  }
  if (file.empty() == trace.empty()) return Usage("give one FILE or --from-trace TRACE");
  std::vector<std::string> paths;
  if (!(trace.empty() ? ReadPaths(file, paths) : ReadTrace(trace, paths))) {
    return Usage(("cannot read " + (trace.empty() ? file : trace)).c_str());
  }
  if (paths.empty()) return Usage("no request paths in the input");

  const uint64_t total = count > 0 ? static_cast<uint64_t>(count) : paths.size();
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  std::vector<double> latencies;  // milliseconds
  std::map<int, uint64_t> statuses;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

  std::vector<std::thread> workers;
  for (int c = 0; c < static_cast<int>(connections); ++c) {
    workers.emplace_back([&] {
      httplib::Client client(host, static_cast<int>(port));
      client.set_keep_alive(keepAlive);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(5, 0);
      client.set_read_timeout(10, 0);
      std::vector<double> mine;
      std::map<int, uint64_t> seen;
      for (;;) {
        const uint64_t n = next.fetch_add(1);
        if (n >= total || Clock::now() >= deadline) break;
        const Clock::time_point t0 = Clock::now();
        httplib::Result r = client.Get(paths[n % paths.size()]);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        mine.push_back(ms);
        ++seen[r ? r->status : 0];
      }
      std::lock_guard<std::mutex> lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      for (const auto& [s, k] : seen) statuses[s] += k;
    });
  }
  for (std::thread& t : workers) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    if (latencies.empty()) return 0.0;
    const size_t i = std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()));
    return latencies[i];
  };
  std::printf("requests %zu in %.3f s over %d connections (%zu recorded paths)\n",
              latencies.size(), elapsed, static_cast<int>(connections), paths.size());
  std::printf("reports_per_second %.1f\n", elapsed > 0 ? statuses[200] / elapsed : 0.0);
  std::printf("latency_ms p50 %.3f p99 %.3f\n", pct(0.50), pct(0.99));
  for (const auto& [s, k] : statuses) {
    if (k) std::printf("status %d %llu\n", s, static_cast<unsigned long long>(k));
  }
  return 0;
}
