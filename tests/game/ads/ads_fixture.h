// The ad tests' fixture: the real loader scene (its ad object with the waterfall and the five
// adapters, the cross-promotion objects, the game loader that starts the waterfall) on the real
// stand-in ad network, reporting to a loopback server, with the trace open.
//
// - Boot(settings, beforeScene): a fast, full network (gs::testing::FastNetworkSettings)
//   overridden by `settings`, then the loader scene. The other scenes of the build order are
//   placeholders.
// - Reports(): the ad-status reports so far in the order the game sent them (its "http" trace
//   lines), each by name ("load-complete", "load-failed", "show", "close(0)", "close(1)",
//   "request", "int-request"), with c1 (selectedAd) and the source; it waits until the server
//   has every one of them. ForgetReports(): later calls start after the reports so far.
// - Logs(prefix): the Morvik::Logger debug lines so far that start with prefix (the logger's
//   level has Debug here); AdLines(): the "ad" trace lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "game/content/content.h"
#include "game/runner/scene_rule.h"
#include "game/services/logger.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/report_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace gs::testing {

struct AdReport {
  std::string name;    // see the fixture's contract
  std::string source;  // adrequest_source / adshow_source, or "0"
  std::string c1;      // Networking::selectedAd when it was sent
  std::string c3;      // "rw" or "int"
};

class AdsFixture : public ReportFixture {
 protected:
  using LL = Morvik::Logger::LogLevel;

  void TearDown() override {
    ReportFixture::TearDown();
    Morvik::Logger::Level = LL::Firebase;
  }

  // beforeScene runs on the new launch before the loader scene loads (prefs of the install).
  void Boot(const std::vector<Setting>& settings = {},
            const std::function<void()>& beforeScene = nullptr) {
    std::vector<Setting> all = FastNetworkSettings();
    all.emplace_back("device.unique_id", "5a1c9e7b3d2f4e6a8b0c1d2e3f4a5b6c");
    for (const Setting& s : settings) all.push_back(s);
    Configure(all);
    Morvik::Logger::Level =
        static_cast<LL>(static_cast<int>(LL::Debug) | static_cast<int>(LL::Firebase));
    ASSERT_TRUE(eng::Trace::Open(tracePath_));
    server.ClearRequests();  // an earlier launch of the same test has quit by now
    forgotten_ = 0;
    SimOptions options;
    options.content = [] {
      for (const std::string& name : gs::SceneBuildOrder()) {
        if (name == gs::kLoaderScene) {
          eng::SceneManager::Register(name, gs::content::BuildLoaderScene);
        } else {
          eng::SceneManager::Register(name, [name] { gs::content::BuildPlaceholderScene(name); });
        }
      }
      eng::SceneManager::SetBuildOrder(gs::SceneBuildOrder());
    };
    Launch(options);
    if (beforeScene) beforeScene();
    ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  }

  Sim& sim() { return *sim_; }

  // In the order the game sent them (the "http" trace lines of the sends; the server may see
  // concurrent requests in another order), once the server has every one of them.
  std::vector<AdReport> Reports() {
    EXPECT_TRUE(DrainSharedHttpClient());
    const std::string table = "/megastompapp/rewarded_ad_status?";
    std::vector<AdReport> out;
    for (const Json& j : ReadNow().Of("http")) {
      const std::string url = j.value("url", "");
      if (j.contains("status") || j.contains("error") || url.find(table) == std::string::npos) {
        continue;
      }
      const TestHttpPairs params = QueryParams(url.substr(url.find('?') + 1));
      auto param = [&](const char* key) {
        for (const auto& [k, v] : params) {
          if (k == key) return v;
        }
        return std::string();
      };
      auto on = [&](const char* key) { return param(key) == "1"; };
      AdReport a;
      if (on("request_sent")) {
        a.name = param("c3") == "int" ? "int-request" : "request";
        a.source = param("adrequest_source");
      } else if (on("adload_complete")) {
        a.name = "load-complete";
      } else if (on("adload_failed")) {
        a.name = "load-failed";
      } else if (on("ad_show")) {
        a.name = "show";
        a.source = param("adshow_source");
      } else if (on("ad_cross")) {
        a.name = on("adshow_complete") ? "close(1)" : "close(0)";
      } else {
        a.name = "other";
      }
      a.c1 = param("c1");
      a.c3 = param("c3");
      out.push_back(a);
    }
    EXPECT_EQ(server.requestsTo("/megastompapp/rewarded_ad_status").size() + forgotten_, out.size())
        << "every report sent reached the server";
    out.erase(out.begin(),
              out.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten_, out.size())));
    return out;
  }

  // Reports() starts from here on.
  void ForgetReports() {
    const size_t seen = Reports().size();
    ClearReports();
    forgotten_ += seen;
  }

  static TestHttpPairs QueryParams(const std::string& query) {
    TestHttpPairs out;
    size_t at = 0;
    while (at <= query.size()) {
      size_t amp = query.find('&', at);
      if (amp == std::string::npos) amp = query.size();
      const std::string pair = query.substr(at, amp - at);
      const size_t eq = pair.find('=');
      out.emplace_back(Decode(pair.substr(0, eq)),
                       eq == std::string::npos ? "" : Decode(pair.substr(eq + 1)));
      at = amp + 1;
    }
    return out;
  }

  static std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += s[i] == '+' ? ' ' : s[i];
      }
    }
    return out;
  }

  static std::vector<std::string> Names(const std::vector<AdReport>& reports) {
    std::vector<std::string> out;
    for (const AdReport& r : reports) out.push_back(r.name);
    return out;
  }

  gs::testing::Trace ReadNow() {
    eng::Trace::Flush();
    return ReadTrace(tracePath_);
  }

  std::vector<std::string> Logs(const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const Json& j : ReadNow().Of("log")) {
      const std::string m = j.value("message", "");
      if (m.rfind(prefix, 0) == 0) out.push_back(m);
    }
    return out;
  }

  // The analytics events logged so far, in order (from their "Event: " lines).
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& m : Logs("Event: ")) out.push_back(m.substr(7));
    return out;
  }

  std::vector<Json> AdLines() { return ReadNow().Of("ad"); }

  size_t forgotten_ = 0;
  TempDir dir_{"gs-ads-test"};
  std::string tracePath_ = dir_.file("trace.jsonl");
};

}  // namespace gs::testing
