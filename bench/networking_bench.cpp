// One engine frame while reports to a dead game-data server are in flight, against one frame
// with no reports.
//
// report_dead_server/subject: before timing, 64 ad-status reports are started through
// Networking to a loopback port that listens but never accepts, so their connections hang
// until the client's time-outs: the client's in-flight slots stay busy and the rest wait in its
// queue. Each iteration is one engine frame; every 60th frame also starts one more report (one a
// second at 60 frames a second, far more than a session sends), so reports stay in flight for
// the whole run and the cost of starting them is in the measurement. Counter `pending`: the
// client's queued plus in-flight requests at the end, showing the reports were really waiting.
// report_dead_server/peer: the same frame, with no report started or in flight.
//
// A ratio near 1 shows the frame never waits for the network. Both run a real engine with a
// real prefs store in a temp dir; the frame has one behaviour that reads two prefs, so the peer
// is not an empty loop.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/core/app_delegate.h"
#include "game/core/services.h"
#include "game/services/networking.h"
#include "platform/http/http.h"

namespace {

// A loopback port with a listening socket that never accepts. Kept open for the process.
std::string DeadServerUrl() {
  static const std::string url = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return std::string("http://127.0.0.1:9/");
    }
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  }();
  return url;
}

// Something for the frame to do: a behaviour that reads two prefs every frame.
class PrefsReader : public eng::MonoBehaviour {
 public:
  void Update() override {
    sum += eng::PlayerPrefs::GetInt("numberOfSessionPlayed", 0) +
           eng::PlayerPrefs::GetInt("AdCounter", 0);
    benchmark::DoNotOptimize(sum);
  }
  int64_t sum = 0;
};

struct Rig {
  std::string dir;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<gs::Services> services;  // this launch's plain services, made after the engine

  bool Start() {
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    eng::Settings::Set("server_url", DeadServerUrl());
    eng::Settings::Set("device.unique_id", "0123456789abcdef0123456789abcdef");
    dir = (std::filesystem::temp_directory_path() / "gs-net-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    engine = std::make_unique<eng::Engine>(eng::EngineConfig{dir});
    services = std::make_unique<gs::Services>();
    AppDelegate::sharedManager();
    eng::GameObject::Create("reader")->AddComponent<PrefsReader>();
    Morvik::Networking::getInstance()->SetGameStatus();
    return true;
  }
  ~Rig() {
    services.reset();
    engine.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

void ReportDeadServerSubject(benchmark::State& state) {
  Rig rig;
  if (!rig.Start()) {
    state.SkipWithError("cannot make a temp dir");
    return;
  }
  Morvik::Networking* net = Morvik::Networking::getInstance();
  for (int i = 0; i < 64; ++i) net->sendUserAdStatus(0, 1, 0, 0, 0, 0, 0, "0", true);
  int64_t frame = 0;
  for (auto _ : state) {
    if (++frame % 60 == 0) net->sendUserAdStatus(0, 1, 0, 0, 0, 0, 0, "0", true);
    rig.engine->Frame(1.0 / 60);
  }
  state.counters["pending"] =
      static_cast<double>(plat::HttpClient::Shared().pendingCount());
}

void ReportDeadServerPeer(benchmark::State& state) {
  Rig rig;
  if (!rig.Start()) {
    state.SkipWithError("cannot make a temp dir");
    return;
  }
  for (auto _ : state) rig.engine->Frame(1.0 / 60);
}

BENCHMARK(ReportDeadServerSubject)->Name("report_dead_server/subject");
BENCHMARK(ReportDeadServerPeer)->Name("report_dead_server/peer");

}  // namespace
