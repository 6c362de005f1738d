// fuzz/remote_config_fetch_entry: the entry for the fetched remote-config body (see
// fuzz/fuzz_entries.h for the contract every entry keeps). The body is served with status 200
// by a loopback cpp-httplib server started for the one call, fetched with
// plat::RemoteConfig::FetchAsync, activated, and read back by the next launch.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/core/core.h"
#include "fuzz/fuzz_entries.h"
#include "platform/firebase/firebase.h"

namespace gs::fuzz {

namespace detail {

// Runs posted main-thread work until `done()` or a generous deadline; false on the deadline.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (eng::MainThread::Drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A loopback HTTP server answering every GET with 200 and `body`.
class BodyServer {
 public:
  explicit BodyServer(std::string body) : body_(std::move(body)) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~BodyServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  BodyServer(const BodyServer&) = delete;
  BodyServer& operator=(const BodyServer&) = delete;

  bool ok() const { return port_ > 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

 private:
  std::string body_;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace detail

inline Outcome FuzzRemoteConfigFetch(std::string_view input) {
  using namespace detail;
  Outcome o;
  Scratch dir;
  BodyServer server{std::string(input)};
  if (!dir.ok() || !server.ok()) return o;
  // An earlier launch activated {"kept": "old"}.
  if (!WriteBytes(dir.file("remote_config.json"), R"({"version":1,"active":{"kept":"old"}})")) {
    return o;
  }
  DataPathGuard pathGuard;
  SettingsGuard settingsGuard;
  eng::Application::persistentDataPath = dir.path();
  eng::Settings::Set("remote_config_url", server.url());
  std::optional<plat::FirebaseLaunch> launch(std::in_place);
  const std::map<std::string, std::string> old = {{"kept", "old"}};
  Expect(o, RemoteValues() == old, "the earlier launch's values were not read back");

  std::optional<plat::TaskStatus> fetched;
  plat::RemoteConfig::FetchAsync(0, [&](plat::TaskStatus s) { fetched = s; });
  if (!PumpUntil([&] { return fetched.has_value(); })) {
    o.broken.push_back("the fetch never finished");
    return o;
  }
  o.accepted = *fetched == plat::TaskStatus::Completed;
  Expect(o, o.accepted || *fetched == plat::TaskStatus::Faulted,
         "the fetch ended neither Completed nor Faulted");
  std::optional<bool> activated;
  plat::RemoteConfig::ActivateAsync([&](bool a) { activated = a; });
  PumpUntil([&] { return activated.has_value(); });
  Expect(o, activated == o.accepted, "ActivateAsync did not answer whether a fetch arrived");

  const std::map<std::string, std::string> now = RemoteValues();
  if (o.accepted) {
    for (const auto& [k, v] : now) {
      Expect(o, plat::RemoteConfig::GetValue(k).source == plat::ValueSource::Remote,
             "an activated value does not read as remote");
    }
  } else {
    Expect(o, now == old, "a failed fetch changed the active values");
  }
  launch.reset();
  launch.emplace();  // the next launch
  Expect(o, RemoteValues() == now, "the next launch did not read back the active values");
  return o;
}

}  // namespace gs::fuzz
