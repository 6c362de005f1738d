// The cost of queueing an HTTP GET on the game thread, against a plain locked vector push.
//
// http_enqueue/subject: plat::HttpClient::Get(url) with the default options, against a
// loopback port that refuses connections, so the worker keeps failing transfers meanwhile and
// the queue bound keeps dropping the oldest request (the worst case for Get). One iteration is
// one Get. http_enqueue/peer: push_back of the same URL into a std::vector<std::string> under a
// std::mutex, cleared at the same bound.
//
// Counter `syscalls`: system calls the calling thread makes per operation, counted exactly on
// a pass of 2000 operations after the timed loop (so the count never slows the timing): with
// perf on the raw_syscalls:sys_enter tracepoint when tracefs is readable, else by a forked
// ptrace tracer stopping that thread at each call. When neither works nothing stands in: the
// counter is `syscalls_unavailable=1` and one line on stderr says so.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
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

// Counts the calling thread's system calls between Start() and Stop(), with perf on the
// raw_syscalls:sys_enter tracepoint.
class TracepointCounter {
 public:
  TracepointCounter() {
    for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                             "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
      std::ifstream in(path);
      uint64_t id = 0;
      if (!(in >> id)) continue;
      perf_event_attr attr{};
      attr.type = PERF_TYPE_TRACEPOINT;
      attr.size = sizeof attr;
      attr.config = id;
      attr.disabled = 1;
      fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
      if (fd_ >= 0) break;
    }
  }
  ~TracepointCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Start() {
    ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  // The count since Start(), less the one call that stops the counter.
  uint64_t Stop() {
    ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t n = 0;
    if (::read(fd_, &n, sizeof n) != sizeof n) return 0;
    return n > 0 ? n - 1 : 0;
  }

 private:
  int fd_ = -1;
};

// Counts the calling thread's system calls between Start() and Stop() with a forked tracer
// (ptrace syscall stops on that thread alone). Every call stops twice, so it is slow: use it
// on a pass of its own, not on a timed loop.
//
// The tracer seizes the thread while it spins in user space, counts syscall-entry stops, and
// detaches at the first entry after Stop() set `state` to kStopping: Stop()'s own getpid.
class PtraceCounter {
 public:
  // False when the thread cannot be traced (no ptrace permission, no fork).
  bool Start() {
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    shared_ = new (mem) Shared{};
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    child_ = ::fork();
    if (child_ < 0) return false;
    if (child_ == 0) Trace(tid, *shared_);  // never returns
    ::prctl(PR_SET_PTRACER, child_, 0, 0, 0);  // where Yama asks for it
    while (shared_->state.load() == kAttaching) {
    }
    if (shared_->state.load() != kCounting) {
      ::waitpid(child_, nullptr, 0);
      return false;
    }
    return true;
  }
  uint64_t Stop() {
    shared_->state.store(kStopping);
    ::syscall(SYS_getpid);  // the marker the tracer detaches at
    while (shared_->state.load() != kDone) {
    }
    ::waitpid(child_, nullptr, 0);
    const uint64_t n = shared_->count.load();
    ::munmap(shared_, sizeof(Shared));
    return n;
  }

 private:
  enum : int { kAttaching, kCounting, kStopping, kDone, kFailed };
  struct Shared {
    std::atomic<int> state{kAttaching};
    std::atomic<uint64_t> count{0};
  };

  [[noreturn]] static void Trace(pid_t tid, Shared& shared) {
    int status = 0;
    if (::ptrace(PTRACE_SEIZE, tid, nullptr, PTRACE_O_TRACESYSGOOD) != 0 ||
        ::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0 ||
        ::waitpid(tid, &status, __WALL) != tid ||
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, nullptr) != 0) {
      shared.state.store(kFailed);
      ::_exit(1);
    }
    shared.state.store(kCounting);
    uint64_t entries = 0;
    bool inside = false;  // seized while spinning in user space: the next stop is an entry
    while (::waitpid(tid, &status, __WALL) == tid && WIFSTOPPED(status)) {
      int pass = 0;
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        if (!inside && shared.state.load() == kStopping) {
          ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
          shared.count.store(entries);
          shared.state.store(kDone);
          ::_exit(0);
        }
        if (!inside) ++entries;
        inside = !inside;
      } else if ((status >> 16) != PTRACE_EVENT_STOP) {
        pass = WSTOPSIG(status);  // a signal for the thread: deliver it
      }
      ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
    }
    shared.state.store(kFailed);
    ::_exit(1);
  }

  Shared* shared_ = nullptr;
  pid_t child_ = -1;
};

constexpr int kCountedCalls = 2000;

// Runs `op` kCountedCalls times on a pass of its own and reports the calling thread's
// syscalls per call as `syscalls`, exactly (tracepoint, else ptrace); when neither works the
// counter is `syscalls_unavailable=1` and one line on stderr (once per benchmark) says why.
// The calling thread's syscalls over `n` calls of `op`, or nothing when no exact way works.
template <typename Op>
std::optional<uint64_t> Count(int n, Op op) {
  TracepointCounter tracepoint;
  if (tracepoint.ok()) {
    tracepoint.Start();
    for (int i = 0; i < n; ++i) op();
    return tracepoint.Stop();
  }
  PtraceCounter traced;
  if (!traced.Start()) return std::nullopt;
  for (int i = 0; i < n; ++i) op();
  return traced.Stop();
}

// True when counting 50 raw getppid calls gives 50: the counter sees every call, no more.
bool CountIsExact() {
  static const bool exact = Count(50, [] { ::syscall(SYS_getppid); }) == 50u;
  return exact;
}

template <typename Op>
void CountSyscalls(benchmark::State& state, const char* name, Op op) {
  std::optional<uint64_t> calls;
  if (CountIsExact()) calls = Count(kCountedCalls, op);
  if (calls) {
    state.counters["syscalls"] = static_cast<double>(*calls) / kCountedCalls;
    return;
  }
  state.counters["syscalls_unavailable"] = 1;
  static std::set<std::string> said;
  if (said.insert(name).second) {
    std::fprintf(stderr,
                 "%s: syscalls not counted: neither a raw_syscalls tracepoint nor ptrace counts "
                 "exactly here\n",
                 name);
  }
}

void HttpEnqueueSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Error);  // the drop warnings would flood stderr
  const std::string& url = RefusingUrl();
  plat::HttpClient client;
  for (auto _ : state) {
    client.Get(url);
  }
  CountSyscalls(state, "http_enqueue/subject", [&] { client.Get(url); });
  client.Shutdown(std::chrono::milliseconds(200));
  eng::Log::SetStderrLevel(eng::LogLevel::Info);
}

void HttpEnqueuePeer(benchmark::State& state) {
  const std::string& url = RefusingUrl();
  const size_t bound = plat::HttpOptions{}.maxQueued;
  std::mutex mutex;
  std::vector<std::string> queue;
  queue.reserve(bound);
  const auto push = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    if (queue.size() == bound) queue.clear();
    queue.push_back(url);
    benchmark::DoNotOptimize(queue.data());
  };
  for (auto _ : state) push();
  CountSyscalls(state, "http_enqueue/peer", push);
}

}  // namespace

BENCHMARK(HttpEnqueueSubject)->Name("http_enqueue/subject");
BENCHMARK(HttpEnqueuePeer)->Name("http_enqueue/peer");
