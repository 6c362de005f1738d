// Bad servers: the real binary, pointed at a game-data and remote-config server that is dead,
// refuses, hangs, trickles, fails, loops or floods, plays exactly the game it plays against a
// good server. Each server is a real socket on loopback.
//
// What a case shows:
// - the same "game" and "scene" story (names, templates, frames) as a good-server run of the same
//   length and seed, so no frame waited on the network and no answer changed the play;
// - while a request was still out, the game went on: the frame of its completion line is later
//   than the frame that queued it;
// - every request that was queued was answered with the expected kind of failure (a time-out
//   for the hanging and trickling servers, inside the shutdown grace at the latest, since the
//   time-outs are set below it);
// - peak memory (the child's rusage) stays within a generous bound of the good run's;
// - exit code 0, well before a generous wall-clock guard that only stops a hung child.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_binary.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using gs::testing::Json;
using gs::testing::Trace;

// Game time of one run: the first level and into the next, at skill 1.
constexpr double kSeconds = 90.0;
// Far shorter than the client's shutdown grace (1 s), so a request still hanging when the run
// ends times out before the client gives up on it.
constexpr int kTimeoutMs = 400;

// A loopback socket that accepts connections and treats each one in a fixed, unfriendly way.
class RawServer {
 public:
  enum class Mode {
    CloseAtOnce,  // accept, then close without a byte
    Hang,         // accept, read the request, never answer
    Trickle,      // answer one byte a second, forever
    Flood,        // a 200 OK announcing 200 MB, streamed as fast as the client takes it
  };

  explicit RawServer(Mode mode) : mode_(mode) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "RawServer: cannot listen on loopback: " << std::strerror(errno);
      return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~RawServer() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> conns;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      conns.swap(connections_);
    }
    for (std::thread& t : conns) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int accepted() const { return accepted_.load(); }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      if (mode_ == Mode::CloseAtOnce) {
        ::close(fd);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, fd] {
        Serve(fd);
        ::close(fd);
      });
    }
  }

  // Waits up to `ms` for the client; false when the server stops or the client went away.
  bool Wait(int fd, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 50) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buf[4096];
        if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0) return false;  // the client closed
      }
    }
    return !stop_;
  }

  bool Send(int fd, const char* data, size_t n) {
    while (n > 0 && !stop_) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (w <= 0) return false;
      data += w;
      n -= static_cast<size_t>(w);
    }
    return !stop_;
  }

  void Serve(int fd) {
    switch (mode_) {
      case Mode::CloseAtOnce:
        return;
      case Mode::Hang:
        while (Wait(fd, 1000)) {
        }
        return;
      case Mode::Trickle: {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
        for (size_t i = 0; Wait(fd, 1000); ++i) {
          const char c = i < answer.size() ? answer[i] : 'x';
          if (!Send(fd, &c, 1)) return;
        }
        return;
      }
      case Mode::Flood: {
        constexpr size_t kTotal = 200u << 20;
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(kTotal) + "\r\n\r\n";
        if (!Send(fd, head.data(), head.size())) return;
        const std::string chunk(64 * 1024, ' ');
        for (size_t sent = 0; sent < kTotal; sent += chunk.size()) {
          if (!Send(fd, chunk.data(), chunk.size())) return;
        }
        return;
      }
    }
  }

  Mode mode_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

struct ChildResult {
  bool exited = false;  // on its own, before the guard
  int exitCode = -1;
  long peakRssKb = 0;
  Trace trace;
  std::string output;
};

// Runs the game headless under a wall-clock guard (only there to stop a hung child; a healthy
// run ends far sooner) and reads its peak memory from wait4's rusage.
ChildResult PlayAgainst(const std::string& base, const TempDir& dir) {
  const std::string traceFile = dir.file("trace.jsonl");
  const std::string outFile = dir.file("out.txt");
  std::vector<std::string> args = {
      GameBinary(), "--headless", "--autoplay", "--seconds", std::to_string(kSeconds),
      "--trace", traceFile, "--data-dir", dir.file("data"),
      "--set", "autoplay.skill=1",
      "--set", "server_url=" + base,
      "--set", "remote_config_url=" + base + "remote_config",
      "--set", "remote_config.timeout_ms=" + std::to_string(kTimeoutMs),
      "--set", "http.timeout_ms=" + std::to_string(kTimeoutMs),
      "--set", "http.connect_timeout_ms=" + std::to_string(kTimeoutMs)};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  ChildResult r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    return r;
  }
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > guard) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.exited = WIFEXITED(status);
  r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
  r.peakRssKb = usage.ru_maxrss;
  r.trace = gs::testing::ReadTrace(traceFile);
  std::ifstream in(outFile);
  std::stringstream s;
  s << in.rdbuf();
  r.output = s.str();
  return r;
}

// The play as the trace tells it: every "scene" and "game" line with its frame. Attribution
// starts when the remote-config fetch has its answer (or its failure), whenever that comes, so
// its line follows the network, not the play, and is left out.
std::vector<std::string> PlayStory(const Trace& t) {
  std::vector<std::string> story;
  for (const Json& j : t.lines) {
    const std::string kind = j.value("kind", "");
    if (kind != "game" && kind != "scene") continue;
    if (j.value("name", "") == "attribution_init") continue;
    Json line = j;
    line.erase("t");
    story.push_back(line.dump());
  }
  return story;
}

struct Completion {
  std::string url;
  int queuedFrame = -1;
  int doneFrame = -1;
  std::string outcome;  // "status N" or the error
};

// Pairs each request's queue line with its completion line (same URL, in order).
std::vector<Completion> Requests(const Trace& t, std::vector<std::string>& unanswered) {
  std::map<std::string, std::vector<int>> open;  // url -> frames of queue lines not yet done
  std::vector<Completion> out;
  for (const Json& j : t.lines) {
    if (j.value("kind", "") != "http") continue;
    const std::string url = j.value("url", "");
    const int frame = j.value("frame", -1);
    if (!j.contains("status") && !j.contains("error")) {
      open[url].push_back(frame);
      continue;
    }
    Completion c{.url = url, .doneFrame = frame};
    auto& waiting = open[url];
    if (!waiting.empty()) {
      c.queuedFrame = waiting.front();
      waiting.erase(waiting.begin());
    }
    c.outcome = j.contains("status") ? "status " + std::to_string(j["status"].get<int>())
                                     : j.value("error", "");
    out.push_back(c);
  }
  for (const auto& [url, frames] : open) {
    for (size_t i = 0; i < frames.size(); ++i) unanswered.push_back(url);
  }
  return out;
}

struct GoodRun {
  ChildResult result;
  std::vector<std::string> story;
};

// The reference: a server that answers every report "ok" and the config with an empty object.
const GoodRun& Reference() {
  static const GoodRun* good = [] {
    TestHttpServer server;
    server.Respond("/remote_config", TestResponse{.body = "{}", .contentType = "application/json"});
    TempDir dir("gs-rel-net");
    auto* g = new GoodRun{.result = PlayAgainst(server.baseUrl(), dir)};
    g->story = PlayStory(g->result.trace);
    return g;
  }();
  return *good;
}

struct ServerCase {
  const char* name;
  // Starts the server; returns its base URL. What it owns lives in `keep`.
  std::function<std::string(std::shared_ptr<void>& keep)> start;
  const char* expectedFailure;  // every completion's outcome contains one of these ('|' apart)
};

bool Matches(const std::string& outcome, const std::string& alternatives) {
  size_t start = 0;
  for (;;) {
    const size_t bar = alternatives.find('|', start);
    const std::string one = alternatives.substr(start, bar - start);
    if (outcome.find(one) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

std::string Start(RawServer::Mode mode, std::shared_ptr<void>& keep) {
  auto s = std::make_shared<RawServer>(mode);
  keep = s;
  return s->baseUrl();
}

std::string StartHttp(TestResponse answer, std::shared_ptr<void>& keep) {
  auto s = std::make_shared<TestHttpServer>();
  if (!answer.headers.empty()) answer.headers[0].second = s->url("/loop");
  s->SetDefaultResponse(answer);
  keep = s;
  return s->baseUrl();
}

class BadServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(BadServer, TheGamePlaysOnAsWithAGoodServer) {
  if (GameBinary().empty()) GTEST_SKIP() << "the game binary is not built";
  const ServerCase& c = GetParam();
  const GoodRun& good = Reference();
  ASSERT_TRUE(good.result.exited && good.result.exitCode == 0) << good.result.output;
  ASSERT_FALSE(good.result.trace.Game("level_end").empty())
      << "the good-server run did not finish a level:\n" << Story(good.result.trace, 0, -1);

  std::shared_ptr<void> keep;
  const std::string base = c.start(keep);
  TempDir dir("gs-rel-net");
  const ChildResult bad = PlayAgainst(base, dir);

  ASSERT_TRUE(bad.exited) << "killed by the wall-clock guard or a signal\n" << bad.output;
  EXPECT_EQ(bad.exitCode, 0) << bad.output;
  EXPECT_EQ(bad.trace.bad, 0);

  // The same play, frame for frame.
  const std::vector<std::string> story = PlayStory(bad.trace);
  EXPECT_FALSE(bad.trace.Game("level_end").empty()) << Story(bad.trace, 0, -1);
  EXPECT_EQ(story, good.story) << "against the good server:\n"
                               << Story(good.result.trace, 0, -1) << "against this one:\n"
                               << Story(bad.trace, 0, -1);

  EXPECT_FALSE(bad.trace.Game("attribution_init").empty())
      << "attribution never started after the remote-config fetch failed";

  // Every request failed the way this server makes it fail, and none was left unanswered.
  std::vector<std::string> unanswered;
  const std::vector<Completion> done = Requests(bad.trace, unanswered);
  ASSERT_FALSE(done.empty()) << "no request reached the trace";
  EXPECT_TRUE(unanswered.empty()) << unanswered.size() << " request(s) never completed, e.g. "
                                  << unanswered.front();
  bool frameMovedOn = false;
  for (const Completion& r : done) {
    EXPECT_TRUE(Matches(r.outcome, c.expectedFailure))
        << r.url << " ended with '" << r.outcome << "'";
    if (r.queuedFrame >= 0 && r.doneFrame > r.queuedFrame) frameMovedOn = true;
  }
  EXPECT_TRUE(frameMovedOn) << "every request completed in the frame that sent it";

  // Memory stays flat: the body cap holds, hanging sockets cost nothing much.
  EXPECT_LT(bad.peakRssKb, 2 * good.result.peakRssKb + 50 * 1024)
      << "peak RSS " << bad.peakRssKb << " kB against " << good.result.peakRssKb
      << " kB with a good server";
}

const ServerCase kServers[] = {
    {"Dead", [](std::shared_ptr<void>&) { return TestHttpServer::RefusingBaseUrl(); },
     "Couldn't connect"},
    {"ClosesAtOnce", [](auto& keep) { return Start(RawServer::Mode::CloseAtOnce, keep); },
     "Empty reply|Recv failure|Send failure"},
    {"Hangs", [](auto& keep) { return Start(RawServer::Mode::Hang, keep); }, "Timeout"},
    {"Trickles", [](auto& keep) { return Start(RawServer::Mode::Trickle, keep); }, "Timeout"},
    {"Fails500", [](auto& keep) { return StartHttp(TestResponse{.status = 500}, keep); },
     "status 500"},
    {"RedirectsForever",
     [](auto& keep) {
       return StartHttp(TestResponse{.status = 302, .headers = {{"Location", ""}}}, keep);
     },
     "redirect"},
    {"HugeBody", [](auto& keep) { return Start(RawServer::Mode::Flood, keep); }, "larger than"},
};

INSTANTIATE_TEST_SUITE_P(Servers, BadServer, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
