/*
 * Queues requests on the HTTP client against a test server and checks what the server saw, what
 * each callback got and what was counted, logged and traced. Callbacks run on the client's worker
 * thread, so a test hands out tagged callbacks from Completions, blocks in WaitFor and only then
 * reads the results by tag. A failed request shows as status 0 with an error text. The server and
 * the collector belong to the fixture while clients are locals of the tests, so a client is gone
 * before the objects its callbacks write to.
 */
#include "platform/http/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace {

// Waits (bounded, not a timing check) until every request's callback has returned.
bool WaitUntilIdle(const plat::HttpClient& client) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (client.pendingCount() != 0) {
    // Giving up with false lets a stuck request fail one expectation instead of blocking the whole
    // run.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// Collects completions, which arrive on the client's worker thread.
class Completions {
 public:
  // The callback captures this and its own copy of the tag, so the collector must outlive every
  // request that uses it. A second completion under the same tag overwrites the stored response
  // but still adds to the count.
  plat::HttpCallback For(const std::string& tag) {
    return [this, tag](const plat::HttpResponse& r) {
      {
        // The inner scope frees the mutex before the notify, so a woken waiter can take it at
        // once.
        std::lock_guard<std::mutex> lock(mutex_);
        order_.push_back(tag);
        byTag_[tag] = r;
      }
      cv_.notify_all();
    };
  }
  // Here n is the total since the collector was made, not the number of new completions: a test
  // that has waited for 2 waits for 5 to see three more. The predicate is checked under the lock
  // first, so completions that arrived before the call count too. False means the timeout passed.
  bool WaitFor(size_t n, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return order_.size() >= n; });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size();
  }
  // Returns a copy made under the lock, so the worker may go on storing. An unknown tag gives
  // status 0 and "<no callback>", which makes a failed error-text check readable.
  plat::HttpResponse Of(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? plat::HttpResponse{0, "", "<no callback>", 0} : it->second;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  // One entry per callback, repeated tags included; WaitFor and count use its size, which byTag_
  // could not give for repeated tags.
  std::vector<std::string> order_;
  std::map<std::string, plat::HttpResponse> byTag_;
};

// Requests that get this answer stay open until ReleaseHanging is called or the client gives up.
TestResponse Hang() {
  TestResponse r;
  r.hang = true;
  return r;
}

TestResponse Answer(int status, std::string body) {
  TestResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Settings are shared by the whole process, so they are cleared on both sides of a test: values
  // left by others cannot change a client here, and none set here leak out.
  void SetUp() override { eng::Settings::Clear(); }
  void TearDown() override { eng::Settings::Clear(); }

  TestHttpServer server;
  Completions done;
};

TEST_F(HttpClientTest, DeliversStatusAndBodyOfEveryAnswer) {
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/ok", 200, "hello"},
      {"/missing", 404, "not here"},
      {"/broken", 503, ""},
      {"/redirected", 302, "elsewhere"},  // no Location header: nothing to follow
  };
  for (const Case& c : cases) server.Respond(c.path, Answer(c.status, c.body));

  plat::HttpClient client;
  for (const Case& c : cases) client.Get(server.url(c.path), done.For(c.path));
  ASSERT_TRUE(done.WaitFor(cases.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const plat::HttpResponse r = done.Of(c.path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    // A 404 or 503 is still a delivered answer, so the error stays empty.
    EXPECT_EQ(r.error, "");
  }
  // Read without waiting for idle, so this relies on a completion being counted before its
  // callback runs.
  EXPECT_EQ(client.completedCount(), cases.size());
  // A request stays pending until its callback has returned, a moment after it was delivered.
  EXPECT_TRUE(WaitUntilIdle(client));
  EXPECT_EQ(client.droppedCount(), 0u);
}

TEST_F(HttpClientTest, SendsTheQueryStringUntouched) {
  plat::HttpClient client;
  client.Get(server.url("/report?b=2&a=x%20y&empty=&a=again"), done.For("q"));
  ASSERT_TRUE(done.WaitFor(1));
  ASSERT_EQ(server.requestCount(), 1u);
  const RecordedRequest r = server.requests()[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/report");
  EXPECT_EQ(r.query, "b=2&a=x%20y&empty=&a=again");
  // The server's decoded view of the same query: %20 becomes a space, the empty value stays, and
  // the repeated "a" remains two pairs in their sent order.
  const TestHttpPairs expected = {{"b", "2"}, {"a", "x y"}, {"empty", ""}, {"a", "again"}};
  EXPECT_EQ(r.params, expected);
  EXPECT_THAT(r.Header("user-agent"), HasSubstr("Gorgostomp"));
}

TEST_F(HttpClientTest, RedirectsOnlyToHttpAndHttps) {
  TestResponse toOk = Answer(302, "");
  // A relative Location is resolved against the requested URL, so this lands on the same server.
  toOk.headers = {{"Location", "/ok"}};
  TestResponse toFile = Answer(302, "");
  toFile.headers = {{"Location", "file:///etc/hostname"}};
  server.Respond("/ok", Answer(200, "landed"));
  server.Respond("/to-ok", toOk);
  server.Respond("/to-file", toFile);

  plat::HttpClient client;
  client.Get(server.url("/to-ok"), done.For("to-ok"));
  client.Get(server.url("/to-file"), done.For("to-file"));
  client.Get("file:///etc/hostname", done.For("file"));
  ASSERT_TRUE(done.WaitFor(3));
  EXPECT_EQ(done.Of("to-ok").status, 200);
  EXPECT_EQ(done.Of("to-ok").body, "landed");
  // The scheme limit has to hold in two places, for a redirect target and for the URL passed to
  // Get. The 302 that led to the file URL is not reported as the status.
  for (const char* tag : {"to-file", "file"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(done.Of(tag).status, 0);
    EXPECT_THAT(done.Of(tag).error, HasSubstr("Unsupported protocol"));
    EXPECT_EQ(done.Of(tag).body, "");
  }
}

TEST_F(HttpClientTest, BodyLargerThanTheCapFails) {
  plat::HttpOptions o;
  // The cap is inclusive: 1000 bytes pass and 1001 fail. The failed request reports neither the
  // 200 nor the part of the body already read.
  o.maxBodyBytes = 1000;
  server.Respond("/at-cap", Answer(200, std::string(1000, 'a')));
  server.Respond("/over-cap", Answer(200, std::string(1001, 'b')));
  plat::HttpClient client(o);
  client.Get(server.url("/at-cap"), done.For("at"));
  client.Get(server.url("/over-cap"), done.For("over"));
  ASSERT_TRUE(done.WaitFor(2));
  EXPECT_EQ(done.Of("at").status, 200);
  EXPECT_EQ(done.Of("at").body.size(), 1000u);
  EXPECT_EQ(done.Of("over").status, 0);
  EXPECT_EQ(done.Of("over").body, "");
  EXPECT_THAT(done.Of("over").error, HasSubstr("larger than 1000 bytes"));
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithStatusZeroNotATimeout) {
  plat::HttpOptions o;
  o.connectTimeoutMs = 60000;  // a refusal must not wait for these
  o.totalTimeoutMs = 120000;
  plat::HttpClient client(o);
  client.Get(TestHttpServer::RefusingBaseUrl() + "report", done.For("dead"));
  // WaitFor gives up after 20 s, well before either time-out set above, so a client that sat them
  // out would fail here.
  ASSERT_TRUE(done.WaitFor(1));
  const plat::HttpResponse r = done.Of("dead");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.error, HasSubstr("Couldn't connect"));
  EXPECT_THAT(r.error, Not(HasSubstr("Timeout")));
  EXPECT_EQ(client.completedCount(), 1u);
}

TEST_F(HttpClientTest, HangingServerHitsTheTotalTimeout) {
  server.Respond("/hang", Hang());
  plat::HttpOptions o;
  // The server takes the request before it hangs, so the connect time-out cannot end this one;
  // only the total limit can.
  o.totalTimeoutMs = 200;
  plat::HttpClient client(o);
  client.Get(server.url("/hang"), done.For("hang"));
  ASSERT_TRUE(done.WaitFor(1));
  EXPECT_EQ(done.Of("hang").status, 0);
  EXPECT_THAT(done.Of("hang").error, HasSubstr("Timeout was reached"));
}

TEST_F(HttpClientTest, FullQueueDropsTheOldestWaitingRequest) {
  server.Respond("/hang", Hang());
  plat::HttpOptions o;
  // With one transfer slot and two waiting places, 2 and 3 fill the queue behind 1, then 4 pushes
  // out 2 and 5 pushes out 3.
  o.maxInFlight = 1;
  o.maxQueued = 2;
  plat::HttpClient client(o);

  client.Get(server.url("/hang?n=1"), done.For("1"));
  // Without this wait, 1 could still be in the queue when the others arrive and be dropped as the
  // oldest itself.
  ASSERT_TRUE(server.WaitForRequests(1));  // 1 holds the only transfer slot
  for (const char* n : {"2", "3", "4", "5"}) client.Get(server.url("/hang?n=") + n, done.For(n));
  EXPECT_EQ(client.droppedCount(), 2u);
  EXPECT_EQ(client.pendingCount(), 3u);  // 1 in flight, 4 and 5 waiting

  // Dropped requests still get their callback, and these two arrive while 1 is hanging.
  ASSERT_TRUE(done.WaitFor(2));
  for (const char* n : {"2", "3"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(done.Of(n).status, 0);
    EXPECT_THAT(done.Of(n).error, HasSubstr("dropped"));
  }

  // Let everything through: the survivors reach the server in order.
  server.Respond("/hang", Answer(200, "late"));
  // The new answer has to be in place before the release, or 4 and 5 would hang in their turn.
  server.ReleaseHanging();
  ASSERT_TRUE(done.WaitFor(5));
  for (const char* n : {"1", "4", "5"}) EXPECT_EQ(done.Of(n).status, 200) << n;
  std::vector<std::string> seen;
  for (const RecordedRequest& r : server.requests()) seen.push_back(r.Param("n"));
  // One slot means one transfer at a time, so arrival order is queue order; the list also shows
  // that 2 and 3 were never sent.
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "4", "5"}));
  // Drops are not counted as completed: 3 and 2 make up the five callbacks.
  EXPECT_EQ(client.completedCount(), 3u);
  EXPECT_EQ(client.droppedCount(), 2u);
}

TEST_F(HttpClientTest, ShutdownAbortsWhatStillHangsAndRefusesLaterRequests) {
  server.Respond("/hang", Hang());
  plat::HttpOptions o;
  o.maxInFlight = 2;
  plat::HttpClient client(o);  // default time-outs: far longer than the budget
  for (const char* n : {"a", "b", "c", "d"}) client.Get(server.url("/hang?n=") + n, done.For(n));
  // Now a and b hold both slots while c and d wait, so the shutdown has to abort sent and unsent
  // requests alike.
  ASSERT_TRUE(server.WaitForRequests(2));

  client.Shutdown(50ms);
  // The worker has been joined, so every callback has already run.
  EXPECT_EQ(done.count(), 4u);
  for (const char* n : {"a", "b", "c", "d"}) {
    EXPECT_EQ(done.Of(n).status, 0) << n;
    EXPECT_THAT(done.Of(n).error, HasSubstr("aborted")) << n;
  }
  EXPECT_EQ(client.pendingCount(), 0u);

  client.Shutdown(50ms);  // a second call is harmless
  // The log count is a running total for the process, so only the difference is compared.
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  client.Get(server.url("/late"), done.For("late"));
  // A request after shutdown is dropped with a warning and its callback is not run. The count of 1
  // also shows that the four aborted requests were not counted as drops.
  EXPECT_EQ(client.droppedCount(), 1u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  EXPECT_EQ(done.count(), 4u);
}

TEST_F(HttpClientTest, CallbackMayQueueAnotherRequest) {
  plat::HttpClient client;
  // Get runs here on the worker thread, inside a callback. The client must therefore not hold a
  // lock that Get needs while it calls back, nor may Get wait for the worker.
  client.Get(server.url("/first"), [&](const plat::HttpResponse&) {
    client.Get(server.url("/second"), done.For("second"));
  });
  ASSERT_TRUE(done.WaitFor(1));
  // No answer was registered for this path, so the 200 is the test server's default.
  EXPECT_EQ(done.Of("second").status, 200);
}

TEST_F(HttpClientTest, TraceShowsEachRequestQueuedThenFinished) {
  TempDir dir;
  ASSERT_TRUE(eng::Trace::Open(dir.file("trace.jsonl")));
  server.Respond("/missing", Answer(404, ""));
  const std::string ok = server.url("/ok?x=1");
  const std::string missing = server.url("/missing");
  const std::string dead = TestHttpServer::RefusingBaseUrl() + "dead";
  {
    // The scope destroys the client before the trace is closed and read back.
    plat::HttpClient client;
    client.Get(ok, done.For("ok"));
    client.Get(missing, done.For("missing"));
    client.Get(dead, done.For("dead"));
    ASSERT_TRUE(done.WaitFor(3));
  }
  eng::Trace::Close();

  std::map<std::string, std::vector<nlohmann::json>> byUrl;
  std::ifstream in(dir.file("trace.jsonl"));
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json j = nlohmann::json::parse(line);
    // Lines of the three requests may interleave, so they are grouped by URL; within one URL the
    // file order is queued, then finished.
    if (j.at("kind") == "http") byUrl[j.at("url").get<std::string>()].push_back(j);
  }
  ASSERT_EQ(byUrl.size(), 3u);
  for (const std::string& url : {ok, missing, dead}) {
    SCOPED_TRACE(url);
    ASSERT_EQ(byUrl[url].size(), 2u);
    const nlohmann::json& queued = byUrl[url][0];
    EXPECT_FALSE(queued.contains("status"));
    EXPECT_FALSE(queued.contains("error"));
  }
  EXPECT_EQ(byUrl[ok][1].at("status"), 200);
  EXPECT_EQ(byUrl[missing][1].at("status"), 404);
  // In the trace a failed transfer has no status field at all, unlike the response, where it is 0.
  EXPECT_FALSE(byUrl[dead][1].contains("status"));
  EXPECT_THAT(byUrl[dead][1].at("error").get<std::string>(), HasSubstr("Couldn't connect"));
}

TEST_F(HttpClientTest, OptionsComeFromSettingsWithSafeFallbacks) {
  eng::Settings::Set("http.max_queued", "16");
  eng::Settings::Set("http.max_in_flight", "0");  // not usable: default
  eng::Settings::Set("http.connect_timeout_ms", "750");
  eng::Settings::Set("http.timeout_ms", "soon");  // not a number: default
  eng::Settings::Set("app.version", "2.3.4");
  // Each option falls back on its own: 16 and 750 are taken, while "0" and "soon" give the
  // defaults 8 and 15000.
  const plat::HttpOptions o = plat::HttpClient::OptionsFromSettings();
  EXPECT_EQ(o.maxQueued, 16u);
  EXPECT_EQ(o.maxInFlight, 8u);
  EXPECT_EQ(o.connectTimeoutMs, 750);
  EXPECT_EQ(o.totalTimeoutMs, 15000);
  EXPECT_EQ(o.userAgent, "Gorgostomp/2.3.4");
}

}  // namespace

namespace {
bool CurlMapped() {
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A hit adds a reference, which dlclose gives back.
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(lib);
      return true;
    }
  }
  return false;
}
}  // namespace

// A client that never gets a request never loads libcurl (the game's start-up makes clients
// before any request); the first request loads it on the worker and still gets its answer.
TEST_F(HttpClientTest, LoadsCurlOnlyForTheFirstRequest) {
  // The checks below need a process that has not loaded the library yet, so the test only tells
  // something when no request ran before it, for instance when it is run alone.
  if (CurlMapped()) GTEST_SKIP() << "libcurl was loaded by an earlier test in this process";
  {
    plat::HttpClient idle;
    idle.Shutdown();
  }
  EXPECT_FALSE(CurlMapped());
  server.Respond("/ping", Answer(200, "pong"));
  plat::HttpClient client;
  client.Get(server.url("/ping"), done.For("ping"));
  ASSERT_TRUE(done.WaitFor(1));
  EXPECT_EQ(done.Of("ping").status, 200);
  EXPECT_EQ(done.Of("ping").body, "pong");
  EXPECT_TRUE(CurlMapped());
}
