// The cost of queueing an HTTP GET on the game thread, against a plain locked vector push.
//
// http_enqueue/subject: plat::HttpClient::Get(url) with the default options, against a
// loopback port that refuses connections, so the worker keeps failing transfers meanwhile and
// the queue bound keeps dropping the oldest request (the worst case for Get). One iteration is
// one Get. http_enqueue/peer: push_back of the same URL into a std::vector<std::string> under a
// std::mutex, cleared at the same bound.
//
// Counter `syscalls`: system calls the calling thread made during the timed loop, per
// iteration, counted exactly with perf on the raw_syscalls:sys_enter tracepoint. When tracefs
// is not readable or perf refuses, nothing stands in: the counter is `syscalls_unavailable=1`
// and one line on stderr says why.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/http/http.h"

namespace {

// A loopback port that is bound but never listens: connections to it are refused at once.
// The socket stays open for the process so nothing else takes the port.
const std::string& RefusingUrl() {
  static const std::string url = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return std::string("http://127.0.0.1:9/");
    }
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) +
           "/megastompapp/session_activity.php?device=0123456789abcdef0123456789abcdef"
           "&session=12&level=1&domain=1";
  }();
  return url;
}

// Counts the calling thread's system calls between Start() and Stop().
class SyscallCounter {
 public:
  SyscallCounter() {
    for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                             "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
      std::ifstream in(path);
      uint64_t id = 0;
      if (!(in >> id)) continue;
      why_ = "perf_event_open on raw_syscalls:sys_enter failed";
      perf_event_attr attr{};
      attr.type = PERF_TYPE_TRACEPOINT;
      attr.size = sizeof attr;
      attr.config = id;
      attr.disabled = 1;
      fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
      if (fd_ >= 0) break;
    }
  }
  // Why the count is not exact ("" when it is).
  const char* why() const { return exact() ? "" : why_; }
  ~SyscallCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool exact() const { return fd_ >= 0; }

  void Start() {
    if (exact()) {
      ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
      ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
  }
  // The count since Start(), less the one call that stops the counter.
  uint64_t Stop() {
    if (exact()) {
      ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
      uint64_t n = 0;
      if (::read(fd_, &n, sizeof n) != sizeof n) return 0;
      return n > 0 ? n - 1 : 0;
    }
    return 0;
  }

 private:
  int fd_ = -1;
  const char* why_ = "no readable raw_syscalls tracepoint id in tracefs";
};

void Report(benchmark::State& state, const char* name, SyscallCounter& counter, uint64_t calls) {
  if (counter.exact()) {
    state.counters["syscalls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    return;
  }
  state.counters["syscalls_unavailable"] = 1;
  static std::set<std::string> said;  // once per benchmark, not once per estimation run
  if (said.insert(name).second) std::fprintf(stderr, "%s: syscalls not counted: %s\n", name, counter.why());
}

void HttpEnqueueSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);  // the drop warnings would flood stderr
  const std::string& url = RefusingUrl();
  plat::HttpClient client;
  SyscallCounter counter;
  counter.Start();
  for (auto _ : state) {
    client.Get(url);
  }
  const uint64_t calls = counter.Stop();
  Report(state, "http_enqueue/subject", counter, calls);
  client.Shutdown(std::chrono::milliseconds(200));
  eng::Log::SetStderrLevel(eng::LogLevel::Info);
}

void HttpEnqueuePeer(benchmark::State& state) {
  const std::string& url = RefusingUrl();
  const size_t bound = plat::HttpOptions{}.maxQueued;
  std::mutex mutex;
  std::vector<std::string> queue;
  queue.reserve(bound);
  SyscallCounter counter;
  counter.Start();
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.size() == bound) queue.clear();
    queue.push_back(url);
    benchmark::DoNotOptimize(queue.data());
  }
  const uint64_t calls = counter.Stop();
  Report(state, "http_enqueue/peer", counter, calls);
}

}  // namespace

BENCHMARK(HttpEnqueueSubject)->Name("http_enqueue/subject");
BENCHMARK(HttpEnqueuePeer)->Name("http_enqueue/peer");
