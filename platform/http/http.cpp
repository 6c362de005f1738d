#include "platform/http/http.h"

// Only curl's declarations are used at build time: the library is opened with dlopen by the
// first client's worker thread, so a start that makes no request (and the game thread in any
// case) never loads and relocates libcurl and the libraries only it needs.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// The worker looks at the queue at least this often; it is also the longest a new request
// waits before its transfer starts while the worker is idle.
constexpr int kPollMs = 10;

struct Request {
  std::string url;
  HttpCallback onDone;
  bool traced = false;  // the trace was open when it was queued: trace its end too
  bool post = false;
  std::string body;                  // POST only
  std::vector<std::string> headers;  // extra header lines, POST only
};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

// The worker holds the queue lock for a few hundred nanoseconds at most, so spinning a little
// first keeps a caller off the futex (and out of the kernel) when the two meet.
bool TryLockSpinning(std::mutex& m, int spins) {
  for (int i = 0; i < spins; ++i) {
    if (m.try_lock()) return true;
    CpuRelax();
  }
  return false;
}

std::unique_lock<std::mutex> LockForCaller(std::mutex& m) {
  if (TryLockSpinning(m, 256)) return std::unique_lock<std::mutex>(m, std::adopt_lock);
  return std::unique_lock<std::mutex>(m);
}

struct Transfer {
  Request request;
  CURL* easy = nullptr;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  Clock::time_point start;
  curl_slist* headers = nullptr;  // freed with the transfer, after its easy handle
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer();
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;  // a short write makes curl stop the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

// libcurl's entry points, filled by dlopen and dlsym once per process.
struct CurlLib {
  bool ok = false;  // every entry point below was found and curl_global_init succeeded
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

CurlLib LoadCurlLib() {
  CurlLib c;
  void* lib = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}) {
    lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib) break;
  }
  if (!lib) {
    const char* why = dlerror();
    eng::Log::Error(std::string("http: cannot open libcurl (") + (why ? why : "not found") +
                    "); every request will fail");
    return c;
  }
  bool found = true;
  auto get = [&](auto& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
    if (!fn) {
      eng::Log::Error(std::string("http: libcurl lacks ") + symbol + "; every request will fail");
      found = false;
    }
  };
  get(c.global_init, "curl_global_init");
  get(c.easy_strerror, "curl_easy_strerror");
  get(c.multi_init, "curl_multi_init");
  get(c.multi_wakeup, "curl_multi_wakeup");
  get(c.multi_cleanup, "curl_multi_cleanup");
  get(c.multi_perform, "curl_multi_perform");
  get(c.multi_poll, "curl_multi_poll");
  get(c.easy_init, "curl_easy_init");
  get(c.easy_setopt, "curl_easy_setopt");
  get(c.slist_append, "curl_slist_append");
  get(c.multi_add_handle, "curl_multi_add_handle");
  get(c.easy_cleanup, "curl_easy_cleanup");
  get(c.multi_strerror, "curl_multi_strerror");
  get(c.multi_info_read, "curl_multi_info_read");
  get(c.easy_getinfo, "curl_easy_getinfo");
  get(c.multi_remove_handle, "curl_multi_remove_handle");
  get(c.slist_free_all, "curl_slist_free_all");
  if (!found) return c;  // the library stays open: it is never closed anyway
  const CURLcode code = c.global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    eng::Log::Error(std::string("http: curl_global_init failed: ") + c.easy_strerror(code));
    return c;
  }
  c.ok = true;
  return c;
}

// The process's libcurl, opened on first use (a client's worker thread). Its entry points are
// called only once a multi handle exists, which needs `ok`.
const CurlLib& Curl() {
  static const CurlLib lib = LoadCurlLib();
  return lib;
}

Transfer::~Transfer() {
  if (headers) Curl().slist_free_all(headers);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void TraceDone(const std::string& url, const HttpResponse& r) {
  eng::TraceEvent e("http");
  e.Str("url", url);
  if (r.error.empty()) {
    e.Int("status", r.status);
  } else {
    e.Str("error", r.error);
  }
  e.Emit();
}

void Deliver(Request& request, const HttpResponse& response) {
  if (request.traced) TraceDone(request.url, response);
  if (!request.onDone) return;
  try {
    request.onDone(response);
  } catch (const std::exception& ex) {
    eng::Log::Error("http: completion callback for " + request.url + " threw: " + ex.what());
  } catch (...) {
    eng::Log::Error("http: completion callback for " + request.url + " threw");
  }
}

HttpResponse Failure(std::string error) {
  HttpResponse r;
  r.error = std::move(error);
  return r;
}

// A FIFO on a ring buffer that grows by doubling, so steady use allocates nothing.
class RequestRing {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void PushBack(Request r) {
    if (count_ == slots_.size()) Grow();
    size_t i = head_ + count_;
    if (i >= slots_.size()) i -= slots_.size();
    slots_[i] = std::move(r);
    ++count_;
  }
  Request PopFront() {
    Request r = std::move(slots_[head_]);
    if (++head_ == slots_.size()) head_ = 0;
    --count_;
    return r;
  }

 private:
  void Grow() {
    std::vector<Request> bigger(std::max<size_t>(16, slots_.size() * 2));
    for (size_t i = 0; i < count_; ++i) bigger[i] = PopAt(i);
    slots_.swap(bigger);
    head_ = 0;
  }
  Request PopAt(size_t offset) {
    size_t i = head_ + offset;
    if (i >= slots_.size()) i -= slots_.size();
    return std::move(slots_[i]);
  }
  std::vector<Request> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace

struct HttpClient::Impl {
  HttpOptions options;
  CURLM* multi = nullptr;  // made by the worker when it starts; null if curl is unusable
  // `multi` once it exists, for Shutdown() to wake the worker's poll from another thread.
  std::atomic<CURLM*> wakeable{nullptr};
  std::thread worker;
  std::thread::id workerId;

  // Shared between callers and the worker; guarded by `mutex`.
  mutable std::mutex mutex;
  RequestRing queue;             // waiting, oldest first
  std::vector<Request> dropped;  // pushed out of a full queue, for the worker to answer
  uint64_t unloggedDrops = 0;    // drops the worker has not logged yet
  std::string lastDroppedUrl;
  uint64_t droppedTotal = 0;
  bool accepting = true;
  bool stopping = false;
  Clock::time_point abortAt;

  // A hint from Get() that the queue changed, so an idle worker need not take the lock.
  std::atomic<bool> signal{false};
  // Taken from the queue by the worker and not yet answered.
  std::atomic<size_t> active{0};
  std::atomic<uint64_t> completedTotal{0};

  std::mutex shutdownMutex;  // serialises Shutdown callers
  bool shutDown = false;

  // Wakes the worker's wait while it has no multi handle to poll (Shutdown only).
  std::mutex idleMutex;
  std::condition_variable idleWake;
  bool idleStop = false;  // guarded by idleMutex

  // Worker thread only.
  bool curlTried = false;  // OpenCurl() ran: libcurl is opened at the first request
  std::vector<std::unique_ptr<Transfer>> inFlight;
  uint64_t dropsToLog = 0;
  std::string dropUrlToLog;
  Clock::time_point lastDropLog;

  void Enqueue(Request request);  // Get and Post, from any thread
  void Run();
  void OpenCurl();
  void Start(Request request);
  void CollectFinished();
  void Finish(CURL* easy, CURLcode code);
  void AbortEverything();
  void AnswerDropped(std::vector<Request>& drops);
  void LogDrops(bool now);
  // A request stays pending until its callback has returned, so callers that wait for
  // pendingCount() == 0 also see everything the callbacks did (their log lines, for one).
  void Complete(Request& request, const HttpResponse& response) {
    completedTotal.fetch_add(1, std::memory_order_release);
    Deliver(request, response);
    active.fetch_sub(1, std::memory_order_release);
  }
};

HttpClient::HttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
  if (options.maxInFlight == 0) {
    eng::Log::Warn("http: maxInFlight 0 is not usable; using 1");
    options.maxInFlight = 1;
  }
  if (options.maxQueued == 0) {
    eng::Log::Warn("http: maxQueued 0 is not usable; using 1");
    options.maxQueued = 1;
  }
  impl_->options = std::move(options);
  impl_->worker = std::thread([d = impl_.get()] { d->Run(); });
  impl_->workerId = impl_->worker.get_id();
}

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Get(std::string url, HttpCallback onDone) {
  impl_->Enqueue(Request{.url = std::move(url), .onDone = std::move(onDone)});
}

void HttpClient::Post(std::string url, std::string body, std::vector<std::string> headers,
                      HttpCallback onDone) {
  impl_->Enqueue(Request{.url = std::move(url),
                         .onDone = std::move(onDone),
                         .post = true,
                         .body = std::move(body),
                         .headers = std::move(headers)});
}

void HttpClient::Impl::Enqueue(Request request) {
  Impl& d = *this;
  const bool tracing = eng::Trace::enabled();
  if (tracing) eng::TraceEvent("http").Str("url", request.url).Emit();
  Request old;  // a silently dropped request dies here, after the unlock, on this thread
  bool accepted = false;
  {
    std::unique_lock<std::mutex> lock = LockForCaller(d.mutex);
    if (d.accepting) {
      accepted = true;
      if (d.queue.size() >= d.options.maxQueued) {
        old = d.queue.PopFront();
        ++d.droppedTotal;
        ++d.unloggedDrops;
        d.lastDroppedUrl = old.url;
        // Only a request with a callback or a trace line to write needs the worker.
        if (old.onDone || old.traced) d.dropped.push_back(std::move(old));
      }
      request.traced = tracing;
      d.queue.PushBack(std::move(request));
    } else {
      ++d.droppedTotal;
    }
  }
  if (!accepted) {  // `request` was not moved on this path
    eng::Log::Warn("http: client is shut down; not sending " + request.url);
    if (tracing) {
      eng::TraceEvent("http").Str("url", request.url).Str("error", "client is shut down").Emit();
    }
    return;
  }
  if (!d.signal.load(std::memory_order_relaxed)) d.signal.store(true, std::memory_order_release);
}

void HttpClient::Shutdown(std::chrono::milliseconds budget) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> once(d.shutdownMutex);
  if (d.shutDown) return;
  if (std::this_thread::get_id() == d.workerId) {
    eng::Log::Error("http: Shutdown called from a completion callback; ignored");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.accepting = false;
    d.stopping = true;
    d.abortAt = Clock::now() + budget;
  }
  d.signal.store(true, std::memory_order_release);
  if (CURLM* m = d.wakeable.load(std::memory_order_acquire)) Curl().multi_wakeup(m);
  {
    std::lock_guard<std::mutex> lock(d.idleMutex);
    d.idleStop = true;
  }
  d.idleWake.notify_all();
  if (d.worker.joinable()) d.worker.join();
  if (d.multi) Curl().multi_cleanup(d.multi);
  d.multi = nullptr;
  d.shutDown = true;
}

uint64_t HttpClient::droppedCount() const {
  std::unique_lock<std::mutex> lock = LockForCaller(impl_->mutex);
  return impl_->droppedTotal;
}

uint64_t HttpClient::completedCount() const {
  return impl_->completedTotal.load(std::memory_order_relaxed);
}

size_t HttpClient::pendingCount() const {
  std::unique_lock<std::mutex> lock = LockForCaller(impl_->mutex);
  return impl_->queue.size() + impl_->active.load(std::memory_order_relaxed);
}

void HttpClient::Impl::OpenCurl() {
  curlTried = true;
  if (!Curl().ok) return;
  multi = Curl().multi_init();
  if (!multi) eng::Log::Error("http: curl_multi_init failed; every request will fail");
  wakeable.store(multi, std::memory_order_release);
}

void HttpClient::Impl::Run() {
  std::vector<Request> incoming;
  std::vector<Request> drops;
  bool stop = false;
  bool leftovers = false;  // the queue held more than there were free slots
  bool retry = false;      // the lock was busy last time
  for (;;) {
    const bool signalled = signal.exchange(false, std::memory_order_acquire);
    const bool slotFree = inFlight.size() < options.maxInFlight;
    bool abortNow = false;
    const bool wantQueue = signalled || stop || retry || (leftovers && slotFree);
    // The worker never sleeps on the queue lock, so a caller's unlock never has to wake it;
    // when the lock is busy it comes back after a short poll.
    retry = wantQueue && !TryLockSpinning(mutex, 200);
    if (wantQueue && !retry) {
      std::lock_guard<std::mutex> lock(mutex, std::adopt_lock);
      while (inFlight.size() + incoming.size() < options.maxInFlight && !queue.empty()) {
        incoming.push_back(queue.PopFront());
      }
      active.fetch_add(incoming.size(), std::memory_order_relaxed);
      leftovers = !queue.empty();
      drops.swap(dropped);
      dropsToLog += unloggedDrops;
      if (unloggedDrops > 0) dropUrlToLog = lastDroppedUrl;
      unloggedDrops = 0;
      stop = stopping;
      abortNow = stop && Clock::now() >= abortAt;
    }
    AnswerDropped(drops);
    LogDrops(stop);
    if (abortNow) {
      // Answer what was just taken along with everything else.
      for (Request& r : incoming) Complete(r, Failure("aborted: http client shut down"));
      incoming.clear();
      AbortEverything();
      return;
    }
    if (!incoming.empty() && !curlTried) OpenCurl();
    for (Request& r : incoming) Start(std::move(r));
    incoming.clear();

    if (multi) {
      int running = 0;
      Curl().multi_perform(multi, &running);
      CollectFinished();
    }

    if (stop && inFlight.empty()) {
      std::lock_guard<std::mutex> lock(mutex);
      if (queue.empty() && dropped.empty()) return;
    }

    const int pollMs = retry ? 1 : kPollMs;
    if (multi) {
      Curl().multi_poll(multi, nullptr, 0, pollMs, nullptr);
    } else {
      // No curl yet (or none usable): Shutdown() wakes this wait; a new request is seen at
      // the next pass, as Get() makes no syscall to wake it.
      std::unique_lock<std::mutex> lock(idleMutex);
      idleWake.wait_for(lock, std::chrono::milliseconds(pollMs),
                        [this] { return idleStop; });
    }
  }
}

void HttpClient::Impl::Start(Request request) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->maxBody = options.maxBodyBytes;
  t->start = Clock::now();
  CURL* e = multi ? Curl().easy_init() : nullptr;
  if (!e) {
    Complete(t->request, Failure("http client unavailable (curl could not be initialised)"));
    return;
  }
  t->easy = e;
  Curl().easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
  if (t->request.post) {
    Curl().easy_setopt(e, CURLOPT_POST, 1L);
    Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
    Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->request.body.size()));
    for (const std::string& h : t->request.headers) {
      t->headers = Curl().slist_append(t->headers, h.c_str());
    }
    if (t->headers) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  } else {
    Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  Curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSec);
  Curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  Curl().easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
  Curl().easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
  Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  const CURLMcode added = Curl().multi_add_handle(multi, e);
  if (added != CURLM_OK) {
    Curl().easy_cleanup(e);
    Complete(t->request, Failure(std::string("cannot start transfer: ") + Curl().multi_strerror(added)));
    return;
  }
  inFlight.push_back(std::move(t));
}

void HttpClient::Impl::CollectFinished() {
  int left = 0;
  while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copy out before Finish removes the handle, which invalidates `msg`.
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    Finish(easy, code);
  }
}

void HttpClient::Impl::Finish(CURL* easy, CURLcode code) {
  auto it = std::find_if(inFlight.begin(), inFlight.end(),
                         [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
  if (it == inFlight.end()) return;
  std::unique_ptr<Transfer> t = std::move(*it);
  inFlight.erase(it);

  HttpResponse response;
  response.seconds = SecondsSince(t->start);
  long status = 0;
  Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK && status > 0) {
    response.status = static_cast<int>(status);
    response.body = std::move(t->body);
  } else if (t->tooLarge) {
    response.error = "response body larger than " + std::to_string(t->maxBody) + " bytes";
  } else if (code == CURLE_OK) {
    response.error = "no HTTP status in the answer";
  } else {
    response.error = Curl().easy_strerror(code);
    if (t->errorBuffer[0] != '\0') {
      response.error += ": ";
      response.error += t->errorBuffer;
    }
  }
  Curl().multi_remove_handle(multi, easy);
  Curl().easy_cleanup(easy);
  Complete(t->request, response);
}

void HttpClient::Impl::AbortEverything() {
  const HttpResponse aborted = Failure("aborted: http client shut down");
  std::vector<std::unique_ptr<Transfer>> running;
  running.swap(inFlight);
  for (auto& t : running) {
    Curl().multi_remove_handle(multi, t->easy);
    Curl().easy_cleanup(t->easy);
    t->easy = nullptr;
    HttpResponse r = aborted;
    r.seconds = SecondsSince(t->start);
    Complete(t->request, r);
  }
  std::vector<Request> waiting;
  std::vector<Request> drops;
  {
    std::lock_guard<std::mutex> lock(mutex);
    while (!queue.empty()) waiting.push_back(queue.PopFront());
    active.fetch_add(waiting.size(), std::memory_order_relaxed);
    drops.swap(dropped);
    dropsToLog += unloggedDrops;
    if (unloggedDrops > 0) dropUrlToLog = lastDroppedUrl;
    unloggedDrops = 0;
  }
  AnswerDropped(drops);
  LogDrops(true);
  if (!running.empty() || !waiting.empty()) {
    eng::Log::Warn("http: shutdown aborted " + std::to_string(running.size()) +
                   " running and " + std::to_string(waiting.size()) + " waiting request(s)");
  }
  for (Request& r : waiting) Complete(r, aborted);
}

void HttpClient::Impl::AnswerDropped(std::vector<Request>& drops) {
  if (drops.empty()) return;
  const HttpResponse r = Failure("dropped: request queue full");
  for (Request& request : drops) Deliver(request, r);
  drops.clear();
}

// One line for the first drop after a quiet second, then at most one a second.
void HttpClient::Impl::LogDrops(bool now) {
  if (dropsToLog == 0) return;
  const Clock::time_point t = Clock::now();
  if (!now && t - lastDropLog < std::chrono::seconds(1)) return;
  eng::Log::Warn("http: queue full (" + std::to_string(options.maxQueued) + " waiting); dropped " +
                 std::to_string(dropsToLog) + " oldest request(s), the latest " + dropUrlToLog);
  dropsToLog = 0;
  lastDropLog = t;
}

namespace {

size_t PositiveSetting(const char* key, int def) {
  const int v = eng::Settings::GetInt(key, def);
  if (v <= 0) {
    eng::Log::Warn(std::string("settings: '") + key + "' must be positive; using " +
                   std::to_string(def));
    return static_cast<size_t>(def);
  }
  return static_cast<size_t>(v);
}

}  // namespace

HttpOptions HttpClient::OptionsFromSettings() {
  HttpOptions o;
  o.maxQueued = PositiveSetting("http.max_queued", 256);
  o.maxInFlight = PositiveSetting("http.max_in_flight", 8);
  o.connectTimeoutMs = static_cast<long>(PositiveSetting("http.connect_timeout_ms", 5000));
  o.totalTimeoutMs = static_cast<long>(PositiveSetting("http.timeout_ms", 15000));
  o.userAgent = "Gorgostomp/" + eng::Settings::GetString("app.version", "1.0.0");
  return o;
}

namespace {
std::atomic<HttpClient*> g_shared{nullptr};
}

HttpClient& HttpClient::Shared() {
  static HttpClient client(OptionsFromSettings());
  g_shared.store(&client, std::memory_order_release);
  return client;
}

void HttpClient::ShutdownShared(std::chrono::milliseconds budget) {
  if (HttpClient* c = g_shared.load(std::memory_order_acquire)) c->Shutdown(budget);
}

}  // namespace plat

namespace plat {

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto plain = [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.' || c == '~';
  };
  // Most values need no escape at all.
  if (std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (char ch : text) {
    if (plain(ch)) {
      out += ch;
    } else {
      const auto c = static_cast<unsigned char>(ch);
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace plat
