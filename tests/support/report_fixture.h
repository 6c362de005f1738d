// tests/support: the set-up the tests of the game-data reports share.
//
// - ReportFixture is a test fixture with a loopback report server (`server`) whose answers close
//   their connection, so it stops at once when the test ends (an idle keep-alive connection
//   would hold it for its keep-alive time-out).
// - Configure(settings, now, localOffset), from SetUp: clears the settings, points
//   "server_url" at the server, applies `settings` (device overrides and the like) and fixes the
//   clock (UTC seconds and the local offset, each when given).
// - Launch(options) starts the game: the first call on a fresh data dir, each later call the next
//   launch on the same one (Sim::Relaunch). Quit() ends it once every report has arrived. A
//   fresh install is Quit() and then Launch(). ClearReports() forgets the reports so far, once
//   every one of them has arrived.
// - TearDown quits, closes the trace and puts the clock and the settings back.
// - Header-only, so it links with whichever Sim the test binary has.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "platform/clock/clock.h"
#include "tests/support/http_server.h"
#include "tests/support/sim.h"

class ReportFixture : public ::testing::Test {
 protected:
  using Setting = std::pair<std::string, std::string>;

  void Configure(const std::vector<Setting>& settings, std::optional<int64_t> now = std::nullopt,
                 std::optional<int> localOffset = std::nullopt) {
    TestResponse ok;
    ok.headers = {{"Connection", "close"}};
    server.SetDefaultResponse(ok);
    eng::Settings::Clear();
    eng::Settings::Set("server_url", server.baseUrl());
    for (const auto& [key, value] : settings) eng::Settings::Set(key, value);
    if (now) plat::Clock::SetNowForTests(*now);
    if (localOffset) plat::Clock::SetLocalOffsetForTests(*localOffset);
  }

  void TearDown() override {
    Quit();
    eng::Trace::Close();
    plat::Clock::SetNowForTests(std::nullopt);
    plat::Clock::SetLocalOffsetForTests(std::nullopt);
    eng::Settings::Clear();
  }

  void Launch(SimOptions options = {}) {
    if (sim_) {
      sim_->Relaunch();
    } else {
      sim_ = std::make_unique<Sim>(options);
    }
  }

  void Quit() {
    EXPECT_TRUE(DrainSharedHttpClient());
    sim_.reset();
  }

  // Forgets the reports so far, once every one of them has arrived.
  void ClearReports() {
    ASSERT_TRUE(DrainSharedHttpClient());
    server.ClearRequests();
  }

  TestHttpServer server;
  std::unique_ptr<Sim> sim_;
};
