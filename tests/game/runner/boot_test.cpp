// The game loader over whole launches: the bar timeline, completion and hand-over to the runner
// scene, the domain number, the order of the service start-up, re-entry of the loader scene and
// the scene-load counter. The services are the real ones, reporting to a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/ads/video_ads_manager.h"
#include "game/content/content.h"
#include "game/core/app_delegate.h"
#include "game/runner/game_loader.h"
#include "game/runner/scene_helpers.h"
#include "game/runner/scene_rule.h"
#include "game/services/firebase_manager.h"
#include "game/services/haptic_controller.h"
#include "game/services/networking.h"
#include "game/services/notification_manager.h"
#include "game/services/tenjin_manager.h"
#include "game/services/user_stats.h"
#include "platform/firebase/firebase.h"
#include "platform/http/http.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using Morvik::GameLoader;

constexpr const char* kUdid = "9c1e5a7b3d2f4e6a8b0c1d2e3f4a5b6c";

// The loader scene and a placeholder for every other scene of the build order, so these tests
// do not depend on how far the other scenes are.
void RegisterBootScenes() {
  for (const std::string& name : gs::SceneBuildOrder()) {
    if (name == gs::kLoaderScene) {
      eng::SceneManager::Register(name, gs::content::BuildLoaderScene);
    } else {
      eng::SceneManager::Register(name, [name] { gs::content::BuildPlaceholderScene(name); });
    }
  }
  eng::SceneManager::SetBuildOrder(gs::SceneBuildOrder());
}

eng::Image* Bar() {
  eng::GameObject* go = eng::GameObject::Find("LoadingBar");
  return go ? go->GetComponent<eng::Image>() : nullptr;
}

std::string Label() {
  eng::GameObject* go = eng::GameObject::Find("LoadingText");
  return go ? go->GetComponent<eng::Text>()->text : "<none>";
}

std::string ActiveScene() {
  return eng::SceneManager::GetActiveScene().name;
}

template <class T>
size_t CountOf() {
  return eng::FindObjectsOfType<T>(true).size();
}

class BootTest : public ReportFixture {
 protected:
  void SetUp() override { Configure({{"device.unique_id", kUdid}}); }

  // A fresh install: a new Sim has its own data dir (and its own services); every launch
  // registers the boot scenes.
  void Launch(SimOptions options = {}) {
    if (!options.content) options.content = RegisterBootScenes;
    Quit();
    ReportFixture::Launch(options);
  }

  // Steps whole frames until game time reaches t.
  void RunTo(double t) {
    while (eng::Time::timeAsDouble < t - 1e-9) sim_->Step();
  }

};

TEST_F(BootTest, BarStepsAndCompletionFollowTheTimeline) {
  // Small frames, so each step lands within a few milliseconds after its time.
  SimOptions options;
  options.dt = 1.0 / 240.0;
  Launch(options);
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));

  struct Step {
    double t;
    float fill;
    const char* label;
    const char* scene;
  };
  const std::vector<Step> steps = {
      {0.25, 0.1f, "Loading 10%", gs::kLoaderScene},
      {0.60, 0.2f, "Loading. 20%", gs::kLoaderScene},
      {1.05, 0.3f, "Loading.. 30%", gs::kLoaderScene},
      {1.60, 0.4f, "Loading... 40%", gs::kLoaderScene},
      {2.25, 0.5f, "Loading 50%", gs::kLoaderScene},
      // Completion: the bar jumps to full with the next text, and the runner scene loads.
      {3.00, 1.0f, "Loading. 100%", gs::kRunnerScene},
  };
  float fill = 0.0f;
  std::string label = "Loading";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.t);
    RunTo(step.t - 0.005);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FLOAT_EQ(Bar()->fillAmount(), fill);
    EXPECT_EQ(Label(), label);
    EXPECT_EQ(ActiveScene(), gs::kLoaderScene);
    RunTo(step.t + 0.03);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_NEAR(Bar()->fillAmount(), step.fill, 1e-5);
    EXPECT_EQ(Label(), step.label);
    EXPECT_EQ(ActiveScene(), step.scene);
    fill = Bar()->fillAmount();
    label = step.label;
  }
  EXPECT_TRUE(GameLoader::loadCompleted());

  // The sixth step (due after 3.00 s) finds the bar full and changes nothing; the panel covers
  // the runner scene for 0.2 s and then goes.
  RunTo(3.15);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Label(), "Loading. 100%");
  EXPECT_FLOAT_EQ(Bar()->fillAmount(), 1.0f);
  RunTo(3.25);
  EXPECT_EQ(sim_->Find("LoadingPanel"), nullptr);
  EXPECT_EQ(sim_->Find("GameLoader"), nullptr);
  EXPECT_EQ(ActiveScene(), gs::kRunnerScene);
}

TEST_F(BootTest, BarAtOrAboveTheCapIsLeftAloneEvenByCompletion) {
  struct Case {
    float start;
    float afterFirstStep;  // the bar still moves while below 0.9, past it in one step
  };
  for (const Case& c : {Case{0.85f, 0.95f}, Case{0.9f, 0.9f}}) {
    SCOPED_TRACE(c.start);
    Launch();
    ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
    sim_->Step();
    Bar()->SetFillAmount(c.start);
    sim_->Find("LoadingText")->GetComponent<eng::Text>()->text = "kept";
    RunTo(0.3);
    EXPECT_NEAR(Bar()->fillAmount(), c.afterFirstStep, 1e-5);
    const std::string labelAfterStep = Label();
    RunTo(3.1);
    EXPECT_EQ(ActiveScene(), gs::kRunnerScene);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_NEAR(Bar()->fillAmount(), c.afterFirstStep, 1e-5);
    EXPECT_EQ(Label(), labelAfterStep);
    Quit();
  }
}

TEST_F(BootTest, LoaderWithoutBarOrLabelStillCompletes) {
  eng::SceneManager::Register(
      "BareLoader", [] { eng::GameObject::Create("GameLoader")->AddComponent<GameLoader>(); });
  Launch();
  ASSERT_TRUE(sim_->LoadScene("BareLoader"));
  RunTo(2.9);
  EXPECT_EQ(ActiveScene(), "BareLoader");
  RunTo(3.1);
  EXPECT_EQ(ActiveScene(), gs::kRunnerScene);
  EXPECT_TRUE(GameLoader::loadCompleted());
}

TEST_F(BootTest, FirstLaunchPicksADomainFrom1To4AndLaterLaunchesKeepIt) {
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SimOptions options;
    options.seed = seed;
    Launch(options);
    ASSERT_FALSE(eng::PlayerPrefs::HasKey("DomainId"));
    ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
    const int domain = eng::PlayerPrefs::GetInt("DomainId", 0);
    EXPECT_GE(domain, 1);
    EXPECT_LE(domain, 4);
    seen.insert(domain);
    Quit();
  }
  EXPECT_GE(seen.size(), 2u) << "the domain number is not drawn at random";

  Launch();
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  const int first = eng::PlayerPrefs::GetInt("DomainId", 0);
  for (uint32_t launch = 0; launch < 3; ++launch) {
    sim_->Relaunch();
    ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
    EXPECT_EQ(eng::PlayerPrefs::GetInt("DomainId", 0), first);
  }
}

// The domain is set before the user status is reported, so the first report carries it.
TEST_F(BootTest, FirstOpenReportCarriesTheDomainTypeOfTheStoredDomain) {
  Launch();
  eng::PlayerPrefs::SetInt("DomainId", 4);
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("DomainId", 0), 4);
  ASSERT_TRUE(DrainSharedHttpClient());
  const auto reports = server.requestsTo("/megastompapp/send_unpaid_user_playerprogression_status");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Param("Event_Name"), "first_open");
  EXPECT_EQ(reports[0].Param("Domain_Id"), "2");  // 4 is domain type B
}

TEST_F(BootTest, ServicesStartInTheLoadersOrder) {
  TempDir traceDir("gs-boot-trace");
  const std::string tracePath = traceDir.file("trace.jsonl");
  ASSERT_TRUE(eng::Trace::Open(tracePath));
  Launch();
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  sim_->Step();
  eng::Trace::Close();

  // Each service's first preference write shows when it ran.
  std::vector<std::string> keys;
  for (const gs::testing::Json& j : gs::testing::ReadTrace(tracePath).Of("pref")) {
    keys.push_back(j.value("key", ""));
  }
  auto firstWrite = [&](const std::string& key) {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return static_cast<int>(i);
    ADD_FAILURE() << "no write of " << key;
    return -1;
  };
  const int domain = firstWrite("DomainId");
  const int userStatus = firstWrite("userstats_session_start_time");
  const int firebase = firstWrite("gameOpenCounter");
  const int gameStatus = firstWrite("numberOfSessionPlayed");
  EXPECT_LT(domain, userStatus);
  EXPECT_LT(userStatus, firebase);
  EXPECT_LT(firebase, gameStatus);

  EXPECT_TRUE(Morvik::HapticController::Shared().initialised);
  ASSERT_NE(sim_->Find("NotificationManager"), nullptr);
  EXPECT_EQ(Morvik::NotificationManager::instance.get(),
            sim_->Find("NotificationManager")->GetComponent<Morvik::NotificationManager>());
  EXPECT_NE(Morvik::VideoAdsManager::GetInstance(), nullptr);
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestsTo("/megastompapp/send_unpaid_user_session_activity").size(), 1u);
  EXPECT_EQ(server.requestsTo("/megastompapp/send_unpaid_user_current_status").size(), 1u);
}

// After the remote-config fetch ends, whether it got an answer or not, the attribution service
// is started again: the production hook, nothing set by the test.
TEST_F(BootTest, AttributionStartsAgainAfterTheRemoteFetchEnds) {
  struct Case {
    const char* name;
    bool serve;
  };
  for (const Case& c : {Case{"answered", true}, Case{"refused", false}}) {
    SCOPED_TRACE(c.name);
    TestResponse config;
    config.body = R"({"EnableTenjin": 1})";
    config.contentType = "application/json";
    server.Respond("/config", config);
    const std::string configUrl =
        c.serve ? server.url("/config") : TestHttpServer::RefusingBaseUrl() + "config";
    eng::Settings::Set("remote_config_url", configUrl);
    TempDir traceDir("gs-boot-attribution");
    const std::string tracePath = traceDir.file("trace.jsonl");
    ASSERT_TRUE(eng::Trace::Open(tracePath));
    Launch();
    ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));

    // Frames until the fetch has come back and been handled (bounded by wall time, in case it
    // never does).
    auto attributionStarts = [&] {
      eng::Trace::Flush();
      return gs::testing::ReadTrace(tracePath).Game("attribution_init").size();
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (attributionStarts() < 2 && std::chrono::steady_clock::now() < giveUp) {
      sim_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Morvik::TenjinManager::Shared().initialized);
    Quit();
    eng::Trace::Close();

    // In the trace: the loader's start, the fetch going out and ending, then the second start.
    const gs::testing::Trace trace = gs::testing::ReadTrace(tracePath);
    EXPECT_EQ(trace.bad, 0);
    int loaderStart = -1, fetchSent = -1, fetchEnded = -1, afterFetch = -1, connects = 0;
    for (int i = 0; i < static_cast<int>(trace.lines.size()); ++i) {
      const gs::testing::Json& j = trace.lines[static_cast<size_t>(i)];
      const std::string kind = j.value("kind", "");
      if (kind == "game" && j.value("name", "") == "attribution_init") {
        EXPECT_TRUE(j.value("enabled", false));
        EXPECT_TRUE(j.value("connected", false)) << "the first start connects";
        (loaderStart < 0 ? loaderStart : afterFetch) = i;
      } else if (kind == "attribution" && j.value("event", "") == "connect") {
        ++connects;
      } else if (kind == "http" && j.value("url", "") == configUrl) {
        (j.contains("status") || j.contains("error") ? fetchEnded : fetchSent) = i;
      }
    }
    ASSERT_GE(loaderStart, 0) << "the loader did not start attribution";
    ASSERT_GE(fetchEnded, 0) << "the remote-config fetch never ended";
    ASSERT_GE(afterFetch, 0) << "attribution was not started after the fetch";
    EXPECT_LT(loaderStart, fetchSent);
    EXPECT_LT(fetchSent, fetchEnded);
    EXPECT_LT(fetchEnded, afterFetch);
    EXPECT_EQ(connects, 1) << "the start after the fetch must not connect a second time";
    if (c.serve) {
      EXPECT_EQ(trace.lines[static_cast<size_t>(fetchEnded)].value("status", 0), 200);
    }
  }
}

TEST_F(BootTest, ReenteringTheLoaderClosesThePanelAtOnceAndNeverCompletesAgain) {
  Launch();
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  RunTo(3.5);
  ASSERT_EQ(ActiveScene(), gs::kRunnerScene);
  ASSERT_TRUE(DrainSharedHttpClient());
  server.ClearRequests();
  const int launches = eng::PlayerPrefs::GetInt("gameOpenCounter", 0);

  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));  // loads at the end of a frame
  ASSERT_EQ(ActiveScene(), gs::kLoaderScene);
  sim_->Step();  // the new loader starts, closes its panel; it goes at the end of the frame
  EXPECT_EQ(sim_->Find("LoadingPanel"), nullptr);
  EXPECT_EQ(sim_->Find("GameLoader"), nullptr);

  // The start-up routine ran again: the status report went out once more. Firebase counts a
  // launch only once per process.
  ASSERT_TRUE(DrainSharedHttpClient());
  EXPECT_EQ(server.requestsTo("/megastompapp/send_unpaid_user_session_activity").size(), 1u);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("gameOpenCounter", 0), launches);

  // The copies of the kept objects built with the scene removed themselves.
  EXPECT_EQ(CountOf<Morvik::VideoAdsManager>(), 1u);
  EXPECT_EQ(CountOf<Gorgostomp::SceneLoadCounter>(), 1u);
  EXPECT_EQ(CountOf<Morvik::NotificationManager>(), 1u);

  sim_->RunSeconds(4.0);
  EXPECT_EQ(ActiveScene(), gs::kLoaderScene);
}

TEST_F(BootTest, SceneLoadCounterCountsLoadsOfScenesAwayFromItsCount) {
  Launch();
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  sim_->Step();
  ASSERT_FALSE(eng::PlayerPrefs::HasKey("Count"));  // starts from the default 1

  // A load stores Count + 1 when the build index of the new scene differs from the count.
  struct Load {
    const char* scene;
    int count;
  };
  const std::vector<Load> loads = {
      {gs::kRunnerScene, 1},     // index 1 = count 1: no change
      {gs::kBossScene, 2},       // index 3
      {gs::kTransformScene, 2},  // index 2 = count 2
      {gs::kTransformScene, 2}, {gs::kRunnerScene, 3}, {gs::kLoaderScene, 4},
  };
  for (const Load& load : loads) {
    SCOPED_TRACE(load.scene);
    ASSERT_TRUE(sim_->LoadScene(load.scene));
    EXPECT_EQ(eng::PlayerPrefs::GetInt("Count", 1), load.count);
    ASSERT_NE(Gorgostomp::SceneLoadCounter::s_Instance.get(), nullptr);
    EXPECT_EQ(Gorgostomp::SceneLoadCounter::s_Instance->SceneLoadCount, load.count);
  }

  // The next launch starts from the stored count.
  sim_->Relaunch();
  ASSERT_TRUE(sim_->LoadScene(gs::kLoaderScene));
  sim_->Step();
  EXPECT_EQ(Gorgostomp::SceneLoadCounter::s_Instance->SceneLoadCount, 4);
}

// The whole content as the game registers it: the loader hands over to the real runner scene.
TEST_F(BootTest, RegisteredContentBootsFromBuildIndex0IntoTheRunnerScene) {
  SimOptions options;
  options.content = [] {
    gs::content::RegisterAll();
    gs::content::RegisterAll();  // the app calls it once; tests may call it again
  };
  Launch(options);
  ASSERT_EQ(eng::SceneManager::sceneCountInBuildSettings(),
            static_cast<int>(gs::SceneBuildOrder().size()));
  EXPECT_EQ(eng::SceneManager::NameOfBuildIndex(0), gs::kLoaderScene);
  ASSERT_TRUE(sim_->LoadScene(eng::SceneManager::NameOfBuildIndex(0)));
  RunTo(3.3);
  EXPECT_EQ(ActiveScene(), gs::kRunnerScene);
  EXPECT_EQ(sim_->Find("Message"), nullptr) << "the runner scene is a placeholder";
  EXPECT_EQ(sim_->Find("LoadingPanel"), nullptr);
}

}  // namespace
