/*
 * Serves scripted answers over loopback and keeps a record of each request, so that tests can
 * check what a client really sent. A request passes through Impl::Serve() on one of the server's
 * threads: it is parsed, matched to a handler or the default answer, recorded, held back if the
 * answer asks for it, and then sent. Test threads set answers and read records through the public
 * methods, and one mutex guards what both sides share. Two condition variables link them: one
 * tells tests that a request arrived, the other tells held answers to go. Two helpers stand apart,
 * one giving a URL that refuses connections and one waiting for the shared client to run dry.
 */
#include "tests/support/http_server.h"

#include "platform/http/http.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace {

// -1 marks a character that is no hex digit, which the decoder uses to tell a real escape from a
// stray '%'.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes and '+' (a space in a query string).
std::string DecodeQueryPart(const std::string& s) {
  // An escape needs two hex digits after the '%': "%41" gives 4 * 16 + 1 = 65, 'A'. An incomplete
  // or malformed one such as "%4" or "%zz" is kept as it stands, not dropped.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
               HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits before decoding, so an escaped '&' or '=' stays part of its name or value. Repeated names
// are all kept, empty parts are skipped and only the first '=' divides: "a=1&&b&c=x=y" gives (a,
// 1), (b, empty) and (c, x=y).
TestHttpPairs ParseQuery(const std::string& query) {
  TestHttpPairs params;
  size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      const size_t eq = part.find('=');
      if (eq == std::string::npos) {
        params.emplace_back(DecodeQueryPart(part), "");
      } else {
        params.emplace_back(DecodeQueryPart(part.substr(0, eq)), DecodeQueryPart(part.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return params;
}

}  // namespace

// Tells a parameter sent with an empty value from one that was not sent, which Param() with its
// default cannot do.
bool RecordedRequest::HasParam(const std::string& key) const {
  for (const auto& [k, v] : params) {
    if (k == key) return true;
  }
  return false;
}

std::string RecordedRequest::Param(const std::string& key, const std::string& def) const {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return def;
}

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return "";
}

// The state shared by the test's threads and the serving threads. The mutex guards the records,
// the handlers, the default answer, the release counter and the stop flags; port is written once,
// before the serving thread starts.
struct TestHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable arrived;  // a request was recorded
  std::condition_variable released;         // ReleaseHanging() or Stop()
  std::vector<RecordedRequest> requests;
  std::map<std::string, Handler> handlers;
  TestResponse defaultResponse;
  // A counter and not a flag: a held answer goes out once the value differs from the one it noted,
  // so nothing has to be reset and later answers can hang again.
  uint64_t releaseGeneration = 0;
  bool stopping = false;
  bool stopped = false;

  void Serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    // The query is cut from the raw target so that tests see it exactly as sent, escapes included.
    const size_t q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    r.params = ParseQuery(r.query);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    r.time = std::chrono::steady_clock::now();

    Handler handler;
    TestResponse answer;
    {
      // The handler or answer is copied out under the lock, so a Respond() made meanwhile affects
      // later requests and not this one.
      std::lock_guard<std::mutex> lock(mutex);
      auto it = handlers.find(r.path);
      if (it != handlers.end()) {
        handler = it->second;
      } else {
        answer = defaultResponse;
      }
    }
    // The handler runs outside the lock so it may call back into the server.
    if (handler) answer = handler(r);
    {
      // Recording comes after the handler has run, so a handler that asks for requests() does not
      // find its own request there. It comes before any wait, so WaitForRequests() can see a
      // request whose answer is still held.
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(std::move(r));
    }
    arrived.notify_all();

    // ReleaseHanging() and Stop() also cut a plain delay short, not just a hang. The wait gives up
    // the mutex, so other requests are served meanwhile.
    if (answer.hang || answer.delayMs > 0) {
      std::unique_lock<std::mutex> lock(mutex);
      const uint64_t generation = releaseGeneration;
      auto done = [&] { return stopping || releaseGeneration != generation; };
      if (answer.hang) {
        released.wait(lock, done);
      } else {
        released.wait_for(lock, std::chrono::milliseconds(answer.delayMs), done);
      }
    }
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers) res.set_header(k, v);
    res.set_content(answer.body, answer.contentType);
  }
};

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.server.set_tcp_nodelay(true);
  // A high limit keeps the server from closing a busy connection after a set number of requests in
  // the middle of a test.
  d.server.set_keep_alive_max_count(100000);
  // An idle kept-alive client connection holds Stop() for this long, so keep it short.
  d.server.set_keep_alive_timeout(1);
  auto serve = [&d](const httplib::Request& req, httplib::Response& res) { d.Serve(req, res); };
  d.server.Get(".*", serve);
  d.server.Post(".*", serve);
  d.server.Put(".*", serve);
  d.server.Patch(".*", serve);
  d.server.Delete(".*", serve);
  d.server.Options(".*", serve);
  // Binding happens here and not on the serving thread, so the port is known as soon as the
  // constructor returns.
  d.port = d.server.bind_to_any_port("127.0.0.1");
  if (d.port <= 0) {
    std::fprintf(stderr, "TestHttpServer: cannot bind a port on 127.0.0.1\n");
    std::abort();
  }
  // The thread refers to the heap-held Impl, so Stop() must join it before impl_ is destroyed; the
  // destructor sees to that.
  d.thread = std::thread([&d] { d.server.listen_after_bind(); });
  // The socket already listens after bind, so clients can connect before the loop runs;
  // waiting for it only makes Stop() right away well defined.
  for (int i = 0; i < 5000 && !d.server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TestHttpServer::~TestHttpServer() { Stop(); }

int TestHttpServer::port() const { return impl_->port; }

std::string TestHttpServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

// Adds the slash when it is missing: "a" and "/a" give the same URL, and an empty string gives the
// base URL.
std::string TestHttpServer::url(const std::string& pathAndQuery) const {
  std::string base = "http://127.0.0.1:" + std::to_string(impl_->port);
  if (pathAndQuery.empty() || pathAndQuery[0] != '/') base += '/';
  return base + pathAndQuery;
}

// A fixed answer is stored as a handler that returns a copy of it, so both forms share one map and
// the last Respond() for a path wins.
void TestHttpServer::Respond(const std::string& path, TestResponse response) {
  Respond(path, Handler([response](const RecordedRequest&) { return response; }));
}

void TestHttpServer::Respond(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->handlers[path] = std::move(handler);
}

void TestHttpServer::SetDefaultResponse(TestResponse response) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->defaultResponse = std::move(response);
}

// The copy is a snapshot: requests that arrive later do not show up in it.
std::vector<RecordedRequest> TestHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> TestHttpServer::requestsTo(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  for (const RecordedRequest& r : impl_->requests) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

size_t TestHttpServer::requestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests.size();
}

// Counts what has been recorded since the last ClearRequests(), and returns at once if there are
// already enough.
bool TestHttpServer::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n; });
}

void TestHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->requests.clear();
}

void TestHttpServer::ReleaseHanging() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Changed under the mutex so that a waiter cannot miss it between testing its condition and
    // going to sleep.
    ++impl_->releaseGeneration;
  }
  impl_->released.notify_all();
}

// Calls after the first return at once, so an explicit Stop() followed by the destructor is fine.
void TestHttpServer::Stop() {
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.stopped) return;
    d.stopped = true;
    d.stopping = true;
  }
  // Held answers must be woken before the join, since a serving thread stuck in its wait would
  // keep the server from finishing.
  d.released.notify_all();
  d.server.stop();
  if (d.thread.joinable()) d.thread.join();
}

std::string TestHttpServer::RefusingBaseUrl() {
  // Bind a port without listening and keep it bound for the process: connections to it are
  // refused, and no other server in this process can take it.
  static const int port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() then tells which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      std::fprintf(stderr, "TestHttpServer: cannot reserve a refusing port\n");
      std::abort();
    }
    return static_cast<int>(ntohs(addr.sin_port));
  }();
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

bool DrainSharedHttpClient(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The time limit is looked at only while something is pending, so an idle client gives true even
  // with a limit of zero.
  while (plat::HttpClient::Shared().pendingCount() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
