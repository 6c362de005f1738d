// platform/http: an asynchronous HTTP GET and POST client on libcurl's multi interface.
//
// Contract:
// - Post() sends `body` as a POST with the given extra header lines ("Name: value"); everything
//   below holds for it as for Get(). Header values never reach the trace or the log.
// - One worker thread per client runs every transfer. libcurl is opened (dlopen) by a worker
//   when it takes its first request, never by a caller's thread nor at start-up; if it cannot
//   be opened, one line is logged and every request fails with status 0 (its callback still
//   runs once). Get() only appends the request to a mutex-protected queue: it never blocks on
//   the network and makes no syscall (the trace line it writes is the one exception, and only
//   while a trace file is open). The worker picks the queue up within a poll interval (10 ms
//   at most).
// - Bounded: at most `maxInFlight` transfers run at once and at most `maxQueued` wait. When a
//   new request would exceed the queue bound, the OLDEST waiting request is dropped; it is
//   counted in droppedCount() at once, logged by the worker (one line a second at most, with
//   the count), and its callback gets status 0 with an error starting "dropped".
// - Every transfer has a connect time-out, a total time-out and a low-speed abort, ignores
//   signals, and speaks only http and https (redirects to other schemes are refused). The body
//   is capped at `maxBodyBytes`; a larger answer fails with status 0.
// - The callback runs on the worker thread, exactly once per accepted request (answered,
//   failed, dropped, or aborted at shutdown). Callers that need the main thread post it there
//   themselves. A callback must not call Shutdown().
// - Response: `status` is the HTTP status code, or 0 on any transport failure, in which case
//   `error` says what went wrong; `seconds` is the time from the start of the transfer.
// - Trace kind "http": {"url":...} when queued, then {"url":...,"status":N} or
//   {"url":...,"error":"..."} when it completes (or is dropped or aborted). A request queued
//   while no trace file is open writes neither line.
// - Shutdown(budget) stops accepting, lets running and waiting requests finish for at most
//   `budget`, aborts the rest (callback error "aborted"), and joins the worker. It is safe to
//   call twice; the destructor calls it. After Shutdown, Get() refuses: the request is logged,
//   traced as an error and counted as dropped, and its callback is not called.
// - PercentEncode(text): the bytes A-Z a-z 0-9 - _ . ~ stay as they are; every other byte,
//   space and non-ASCII included, becomes %XX with upper-case hex digits (a query value then
//   reaches the server whole).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string PercentEncode(std::string_view text);

struct HttpResponse {
  int status = 0;         // HTTP status code; 0 when the transfer failed
  std::string body;       // at most HttpOptions::maxBodyBytes
  std::string error;      // empty on success
  double seconds = 0.0;   // from the start of the transfer to its end
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  long lowSpeedBytesPerSec = 1;  // abort when slower than this ...
  long lowSpeedSeconds = 10;     // ... for this long
  size_t maxQueued = 256;
  size_t maxInFlight = 8;
  size_t maxBodyBytes = 1 << 20;
  long maxRedirects = 5;
  std::string userAgent = "Gorgostomp";
};

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a GET of `url`. Any thread; never blocks.
  void Get(std::string url, HttpCallback onDone = {});
  // Queues a POST of `body` to `url` with extra header lines ("Name: value"). Any thread.
  void Post(std::string url, std::string body, std::vector<std::string> headers,
            HttpCallback onDone = {});

  // Stops the client within about `budget` (see the contract above). Not from a callback.
  void Shutdown(std::chrono::milliseconds budget = std::chrono::milliseconds(500));

  uint64_t droppedCount() const;    // dropped from a full queue, or refused after Shutdown
  uint64_t completedCount() const;  // callbacks delivered for answered or failed transfers
  size_t pendingCount() const;      // queued plus in flight

  // Options from the settings http.max_queued, http.max_in_flight, http.connect_timeout_ms,
  // http.timeout_ms (and app.version for the user agent).
  static HttpOptions OptionsFromSettings();

  // The process-wide client, created on first use with OptionsFromSettings(). The app calls
  // Shared().Shutdown() when it quits; otherwise it is shut down at exit.
  static HttpClient& Shared();
  // Shuts the shared client down if it was ever created; costs nothing otherwise.
  static void ShutdownShared(std::chrono::milliseconds budget = std::chrono::milliseconds(500));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
