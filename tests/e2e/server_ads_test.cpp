// The stand-in ad network asking a real gamedata-server on loopback for its fills
// (ads.network.url): a unit that always fills (after its latency, with the creative the server
// names), one that never fills, a dead server and a server answering nonsense (failed loads
// with a network error). The network runs on a real headless engine; answers come from the
// HTTP worker, so the waits step the engine and give the worker real time between frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/ads/ads.h"
#include "tests/support/server_process.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using plat::ads::AdEvent;
using plat::ads::AdNetwork;
using plat::ads::AdNetworkLaunch;
using plat::ads::EventKind;

const std::string kKey(86, 'k');

// The server's ad settings: one unit that always fills after 300 ms with one creative, one that
// never fills.
std::string WriteConfig(const TempDir& dir) {
  const std::string path = dir.file("server.json");
  std::ofstream(path) << R"({"ads": {"units": {
      "unit_full": {"fill_rate": 1, "latency_ms": [300, 300], "creatives": ["tinyacres"]},
      "unit_empty": {"fill_rate": 0, "latency_ms": [50, 50], "creatives": ["tinyacres"]}}}})";
  return path;
}

class ServerAds : public ::testing::Test {
 protected:
  void TearDown() override {
    if (id_) AdNetwork::Unsubscribe(id_);
    launch_.reset();
    sim_.reset();
    eng::Settings::Clear();
  }

  void Boot(const std::string& fillUrl) {
    eng::Settings::Clear();
    eng::Settings::Set("ads.network.init_seconds", "0.05");
    eng::Settings::Set("ads.network.rewarded_seconds", "1");
    eng::Settings::Set("ads.network.url", fillUrl);
    sim_ = std::make_unique<Sim>();
    launch_ = std::make_unique<AdNetworkLaunch>();
    id_ = AdNetwork::Subscribe([this](const AdEvent& e) {
      events_.push_back(e);
      at_.push_back(now_);
    });
    AdNetwork::SetSdkKey(kKey);
    AdNetwork::InitializeSdk();
    ASSERT_TRUE(Wait([] { return AdNetwork::IsInitialized(); }));
    Step();
    events_.clear();
    at_.clear();
  }

  void Step() {
    sim_->Step();
    now_ += sim_->dt();
  }

  // Steps (with a millisecond of real time between frames, for the HTTP worker) until `done`;
  // false after 20 s of real time.
  bool Wait(const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
      if (done()) return true;
      Step();
      usleep(1000);
    }
    return done();
  }

  // The first event of `kind` for `unit` (waits for it); null when none came.
  const AdEvent* WaitForEvent(EventKind kind, const std::string& unit, double* at = nullptr) {
    const AdEvent* found = nullptr;
    Wait([&] {
      for (size_t i = 0; i < events_.size() && !found; ++i) {
        if ((events_[i].kind == kind) && events_[i].unit == unit) {
          found = &events_[i];
          if (at) *at = at_[i];
        }
      }
      return found != nullptr;
    });
    return found;
  }

  std::unique_ptr<Sim> sim_;
  std::unique_ptr<AdNetworkLaunch> launch_;
  int id_ = 0;
  double now_ = 0.0;  // the network clock as the frames advanced it
  std::vector<AdEvent> events_;
  std::vector<double> at_;
};

TEST_F(ServerAds, LoadsFollowTheServersFillLatencyAndCreative) {
  TempDir dir("gds-ads");
  ServerProcess server({"--config", WriteConfig(dir)});
  ASSERT_GT(server.port(), 0) << server.log();
  Boot(server.base() + "ads/v1/fill");

  const double asked = now_;
  AdNetwork::LoadRewardedAd("unit_full");
  AdNetwork::LoadInterstitial("unit_empty");
  double loadedAt = 0.0;
  const AdEvent* loaded = WaitForEvent(EventKind::Loaded, "unit_full", &loadedAt);
  ASSERT_TRUE(loaded);
  EXPECT_GE(loadedAt - asked, 0.3) << "the fill came before the server's latency";
  EXPECT_TRUE(AdNetwork::IsRewardedAdReady("unit_full"));

  const AdEvent* empty = WaitForEvent(EventKind::LoadFailed, "unit_empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->errorCode, plat::ads::kNoFill);
  EXPECT_FALSE(AdNetwork::IsInterstitialReady("unit_empty"));

  AdNetwork::ShowRewardedAd("unit_full");
  const AdEvent* shown = WaitForEvent(EventKind::Displayed, "unit_full");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->creative, "tinyacres");
  EXPECT_EQ(AdNetwork::Screen().creative, "tinyacres");
}

// Loads the network cannot get an answer for fail with a network error, every time.
TEST_F(ServerAds, ADeadServerOrANonsenseAnswerFailsTheLoad) {
  TestHttpServer nonsense;
  nonsense.Respond("/fill", TestResponse{.status = 200, .body = "{\"fill\": \"maybe\"}"});
  TestHttpServer wrongTypes;
  wrongTypes.Respond("/fill", TestResponse{.status = 200,
                                           .body = R"({"unit":7,"fill":true,"latency_ms":1})"});
  TestHttpServer broken;
  broken.Respond("/fill", TestResponse{.status = 500, .body = "oops"});
  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"dead server", TestHttpServer::RefusingBaseUrl() + "ads/v1/fill"},
      {"not json of a fill", nonsense.url("/fill")},
      {"a unit that is not a string", wrongTypes.url("/fill")},
      {"server error", broken.url("/fill")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.url);
    for (int i = 0; i < 2; ++i) {
      events_.clear();
      AdNetwork::LoadRewardedAd("unit_full");
      const AdEvent* failed = WaitForEvent(EventKind::LoadFailed, "unit_full");
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->errorCode, plat::ads::kNetworkError);
      EXPECT_FALSE(AdNetwork::IsRewardedAdReady("unit_full"));
    }
    TearDown();
  }
}

}  // namespace
