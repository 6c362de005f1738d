// tests/game/ads: a launch with the cross-promotion objects of the loader scene
// (Morvik::BuildAdObjects) and the coin-offer templates, on a temporary assets root that holds
// the catalogue and clips a test writes, with analytics up and the reports going to a
// recording loopback server (ReportFixture).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_loader.h"
#include "game/ads/ad_request_panel.h"
#include "game/services/firebase_manager.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "platform/io/io.h"

namespace crosspromo_test {

inline constexpr const char* kScene = "CrossPromoTest";
inline constexpr const char* kReports = "/megastompapp/cross_promo_ad_status";

// One catalogue entry; media named as the generated catalogue names them.
inline std::string Entry(const std::string& name, const std::string& bundle, int weight) {
  nlohmann::json e = {{"name", name},
                      {"folder_name", name},
                      {"storelink", "https://play.google.com/store/apps/details?id=" + bundle},
                      {"icon_name", "icon"},
                      {"videoname", "video"},
                      {"endcardname", "endcard"},
                      {"clipWeight", weight}};
  if (!bundle.empty()) e["bundleId"] = bundle;
  return e.dump();
}

class CrossPromoSim : public ReportFixture {
 protected:
  void TearDown() override {
    ReportFixture::TearDown();
    if (!oldRoot_.empty()) eng::Resources::SetRoot(oldRoot_);
  }

  // The catalogue file's text ("" leaves it out) and a clip of `seconds` for each folder.
  void WriteAssets(const std::string& catalogue, const std::vector<std::string>& folders,
                   double seconds = 1.0) {
    namespace fs = std::filesystem;
    fs::create_directories(assets_.path() + "/Ads");
    if (!catalogue.empty()) std::ofstream(assets_.path() + "/Ads/AdsGP.json") << catalogue;
    for (const std::string& f : folders) {
      for (const char* clip : {"video", "endcard"}) {
        const std::string dir = assets_.path() + "/Ads/" + f + "/" + clip;
        fs::create_directories(dir);
        std::ofstream(dir + "/clip.json") << "{\"length\": " << seconds << ", \"frameRate\": 10}";
      }
    }
  }

  // Boots a launch with the ad objects; extra settings after the fixed ones.
  void Start(const std::vector<Setting>& extra = {}) {
    std::vector<Setting> settings = {{"device.unique_id", "5f2c0d9e8a7b6c5d4e3f2a1b0c9d8e7f"},
                                     {"device.reachability", "lan"},
                                     {"device.open_url", "log"},
                                     {"remote_config_url", ""},
                                     {"firebase.dependency_check", "ok"}};
    settings.insert(settings.end(), extra.begin(), extra.end());
    Configure(settings);
    SimOptions options;
    options.content = [] {
      eng::SceneManager::Register(kScene, [] { Morvik::BuildAdObjects(); });
      Morvik::RegisterAdPanelTemplates();
    };
    Launch(options);
    if (oldRoot_.empty()) oldRoot_ = eng::Resources::root();
    eng::Resources::SetRoot(assets_.path());
    Morvik::FirebaseManager* fm = Morvik::FirebaseManager::GetInstance();
    fm->Init();
    for (int i = 0; i < 10 && !fm->firebaseInitialized; ++i) sim_->Step();
    ASSERT_TRUE(fm->firebaseInitialized);
    const int warnings = eng::Log::Count(eng::LogLevel::Warning);
    ASSERT_TRUE(sim_->LoadScene(kScene));
    sim_->RunSeconds(1.0);  // the loader picks and prepares after 0.5 s
    sceneWarnings_ = eng::Log::Count(eng::LogLevel::Warning) - warnings;
    ASSERT_TRUE(Morvik::AdLoader::Instance);
  }

  Morvik::AdLoader& Loader() { return *Morvik::AdLoader::Instance; }

  // Analytics event names so far, in order, without the launch's own.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    plat::FileWriter::Drain();  // the lines handed to the writer thread
    std::ifstream in(sim_->dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || !j.contains("name")) continue;
      const std::string name = j["name"].get<std::string>();
      if (name != "app_open" && name.rfind("retentionDay", 0) != 0) out.push_back(name);
    }
    return out;
  }

  // The cross-promotion reports that reached the server.
  std::vector<RecordedRequest> Reports() {
    EXPECT_TRUE(DrainSharedHttpClient());
    return server.requestsTo(kReports);
  }
  static int Count(const std::vector<RecordedRequest>& reports, const std::string& flag) {
    int n = 0;
    for (const RecordedRequest& r : reports) n += r.Param(flag) == "1";
    return n;
  }

  bool Active(const std::string& name) {
    eng::GameObject* go = sim_->Find(name);
    return go && go->activeInHierarchy();
  }

  TempDir assets_{"gs-ads-assets"};
  std::string oldRoot_;
  int sceneWarnings_ = 0;  // warning lines while the ad objects started
};

}  // namespace crosspromo_test
