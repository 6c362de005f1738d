// tests/support: a real HTTP server on 127.0.0.1 for tests, on cpp-httplib.
//
// - The constructor binds a free port and starts serving on its own thread; Stop() (or the
//   destructor) releases any hanging answers and joins it.
// - Every request is recorded when it arrives (before any delay): method, path, the raw query
//   string, the decoded query parameters in their order, headers, body and arrival time.
//   requests() and WaitForRequests() are thread-safe.
// - Answers are chosen by exact path (without the query): Respond(path, TestResponse) or a
//   handler; any other path gets the default answer (200, "ok"). A TestResponse can wait
//   `delayMs` first, or hang until ReleaseHanging() or Stop().
// - RefusingBaseUrl() is the base URL of a loopback port nobody listens on (connection refused).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using TestHttpPairs = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string path;    // decoded, without the query
  std::string query;   // raw, without the '?'
  TestHttpPairs params;    // decoded, in the order they were sent
  TestHttpPairs headers;
  std::string body;
  std::chrono::steady_clock::time_point time;

  bool HasParam(const std::string& key) const;
  // The first value of `key`, or `def` when absent.
  std::string Param(const std::string& key, const std::string& def = "") const;
  // Case-insensitive; "" when absent.
  std::string Header(const std::string& name) const;
};

struct TestResponse {
  int status = 200;
  std::string body = "ok";
  std::string contentType = "text/plain";
  TestHttpPairs headers;    // extra answer headers, e.g. {"Location", "..."}
  int delayMs = 0;      // wait this long before answering
  bool hang = false;    // answer only after ReleaseHanging() or Stop()
};

class TestHttpServer {
 public:
  using Handler = std::function<TestResponse(const RecordedRequest&)>;

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const;
  std::string baseUrl() const;                           // "http://127.0.0.1:PORT/"
  std::string url(const std::string& pathAndQuery) const; // url("/a?b=1")

  void Respond(const std::string& path, TestResponse response);
  void Respond(const std::string& path, Handler handler);
  void SetDefaultResponse(TestResponse response);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  size_t requestCount() const;
  // Waits until at least `n` requests have arrived; false on time-out.
  bool WaitForRequests(size_t n,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  void ClearRequests();

  // Lets every hanging answer go out now; later hanging paths hang again.
  void ReleaseHanging();
  void Stop();

  static std::string RefusingBaseUrl();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Waits until the game's shared HTTP client has no request left whose callback has not
// returned (a bounded wait, not a timing check). False if that takes more than `limit`.
bool DrainSharedHttpClient(std::chrono::seconds limit = std::chrono::seconds(30));
