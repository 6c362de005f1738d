// The video-ad waterfall on the real stand-in network, booted by the real loader scene: the
// walk over the search order, the fall-through, the restart after 10 s and every ad-status
// report in its order, read from the loopback server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "game/ads/video_ads_manager.h"
#include "game/services/networking.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using gs::testing::AdReport;
using Morvik::VideoAdsManager;
using Morvik::VideoAdsType;
using Strs = std::vector<std::string>;

VideoAdsManager* Ads() {
  return VideoAdsManager::GetInstance();
}

class Waterfall : public gs::testing::AdsFixture {
 protected:
  // The rewarded-side reports (the interstitial manager's go to the same table as "int").
  std::vector<AdReport> RwReports() {
    std::vector<AdReport> out;
    for (const AdReport& r : Reports()) {
      if (r.c3 == "rw") out.push_back(r);
    }
    return out;
  }

  bool WaitReady(double seconds = 5.0) {
    return sim().RunUntil([] { return Ads() && Ads()->IsVideoAdsAvailable(); }, seconds);
  }

  // Times (game seconds) of the waterfall's "ad" trace lines of one step.
  std::vector<double> StepTimes(const std::string& step) {
    std::vector<double> out;
    for (const auto& j : AdLines()) {
      if (j.value("step", "") == step) out.push_back(j.value("t", 0.0));
    }
    return out;
  }
};

TEST_F(Waterfall, StartUpLoadsTheFirstKeyWithTheDesignsLogLines) {
  Boot();
  ASSERT_TRUE(WaitReady());
  EXPECT_EQ(Logs("VideoAdsManager"), (Strs{"VideoAdsManager->AdProviderInitialized: Applovin",
                                           "VideoAdsManager->AdProviderInitialized all initialized",
                                           "VideoAdsManager->runningAdType: VA_Applovin_Rewarded",
                                           "VideoAdsManager->LoadAds",
                                           "VideoAdsManager->runningAdType: VA_Applovin_Rewarded",
                                           "VideoAdsManager->placementKey: adKey_applovin_rw_01",
                                           "VideoAdsManager->OnRWAdLoadComplete success:True"}));
  EXPECT_EQ(Ads()->runningAdType, VideoAdsType::VA_Applovin_Rewarded);
  EXPECT_EQ(Ads()->strRunningAdsUnitId, "6d2b90f7e4a1c35b");
  EXPECT_EQ(Ads()->adSearchIndex, 0);
  EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 701);
  const std::vector<AdReport> rw = RwReports();
  ASSERT_EQ(Names(rw), Strs{"load-complete"});
  EXPECT_EQ(rw[0].c1, "701");
  EXPECT_EQ(rw[0].source, "");
}

// "701" with a network that never fills: every failure exhausts the order, selectedAd is 0
// during each 10 s wait, and each restart loads 701 again and sends one load-failed report.
TEST_F(Waterfall, OrderThatNeverFillsRetriesEveryTenSeconds) {
  Boot({{"ads.network.fill_rate", "0"}});
  ASSERT_TRUE(sim().RunUntil([&] { return !StepTimes("exhausted").empty(); }, 5.0));
  // The first exhaustion sends no report.
  EXPECT_TRUE(RwReports().empty());
  EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 0);
  EXPECT_EQ(Ads()->adSearchIndex, 1);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    // Inside the wait nothing moves.
    sim().RunSeconds(9.0);
    EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 0);
    EXPECT_FALSE(Ads()->IsVideoAdsAvailable());
    ASSERT_TRUE(sim().RunUntil(
        [&] { return static_cast<int>(StepTimes("restart").size()) == cycle; }, 2.0));
    EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 701);
    ASSERT_TRUE(sim().RunUntil(
        [&] { return static_cast<int>(StepTimes("exhausted").size()) == cycle + 1; }, 2.0));
    const std::vector<AdReport> rw = RwReports();
    ASSERT_EQ(rw.size(), static_cast<size_t>(cycle));
    EXPECT_EQ(rw.back().name, "load-failed");
    EXPECT_EQ(rw.back().c1, "701") << "sent right after the restart's load started";
  }
  // Each restart is 10 s after the exhaustion before it (frame-exact on the engine clock).
  const std::vector<double> exhausted = StepTimes("exhausted");
  const std::vector<double> restarts = StepTimes("restart");
  for (size_t i = 0; i < restarts.size(); ++i) {
    EXPECT_NEAR(restarts[i] - exhausted[i], 10.0, 0.05) << i;
  }
  EXPECT_EQ(Logs("VideoAdsManager->RestartAdLoad. adSearchIndex:").front(),
            "VideoAdsManager->RestartAdLoad. adSearchIndex:0");
}

// Where the walk resumes after a wait: the second-to-last key (or the only one).
TEST_F(Waterfall, RestartResumesAtTheSecondToLastKey) {
  struct Case {
    const char* order;
    const char* firstKeyAfterRestart;
  };
  const std::vector<Case> cases = {
      {"701", "adKey_applovin_rw_01"},
      {"201,702", "adKey_admob_25"},
      {"201,202,701", "adKey_admob_20"},
      {"201,202,203,701", "adKey_admob_15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Quit();
    Boot({{"ads.network.fill_rate", "0"}, {"ads.search_order", c.order}});
    ASSERT_TRUE(sim().RunUntil([&] { return StepTimes("restart").size() == 1; }, 20.0));
    const Strs logs = Logs("VideoAdsManager->");
    size_t at = 0;
    while (at < logs.size() && logs[at] != "VideoAdsManager->RestartAdLoad") ++at;
    while (at < logs.size() && logs[at].rfind("VideoAdsManager->placementKey: ", 0) != 0) ++at;
    ASSERT_LT(at, logs.size());
    EXPECT_EQ(logs[at], std::string("VideoAdsManager->placementKey: ") + c.firstKeyAfterRestart);
    eng::Trace::Close();
  }
}

// 501 has a unit but the ironSource adapter is inert: one load-failed, then 701 fills and the
// index goes back to 0, so after the show the next walk starts at 501 again.
TEST_F(Waterfall, InertNetworkFallsThroughAndTheWalkStartsAgainAfterTheShow) {
  Boot({{"ads.search_order", "501,701"}});
  ASSERT_TRUE(WaitReady());
  EXPECT_EQ(Ads()->adSearchIndex, 0);
  std::vector<AdReport> rw = RwReports();
  ASSERT_EQ(Names(rw), (Strs{"load-failed", "load-complete"}));
  EXPECT_EQ(rw[0].c1, "501");
  EXPECT_EQ(rw[1].c1, "701");

  std::optional<bool> answer;
  Ads()->ShowVideoAds([&](bool earned) { answer = earned; });
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
  ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
  ASSERT_TRUE(sim().RunUntil([&] { return answer.has_value(); }, 3.0));
  EXPECT_TRUE(*answer);
  ASSERT_TRUE(WaitReady());
  rw = RwReports();
  EXPECT_EQ(Names(rw), (Strs{"load-failed", "load-complete", "show", "close(1)", "close(1)",
                             "request", "load-failed", "load-complete"}));
  EXPECT_EQ(rw[6].c1, "501") << "the next walk starts at the top";
  const Strs keys = Logs("VideoAdsManager->placementKey: ");
  EXPECT_EQ(keys, (Strs{"VideoAdsManager->placementKey: adKey_irnsrc_rw_01",
                        "VideoAdsManager->placementKey: adKey_applovin_rw_01",
                        "VideoAdsManager->placementKey: adKey_irnsrc_rw_01",
                        "VideoAdsManager->placementKey: adKey_applovin_rw_01"}));
}

// 201 and 702 have no unit: both fail without a network call and the order is exhausted.
TEST_F(Waterfall, KeysWithoutAUnitFailAtOnceWithoutTheNetwork) {
  Boot({{"ads.search_order", "201,702"}});
  ASSERT_TRUE(sim().RunUntil([&] { return !StepTimes("exhausted").empty(); }, 5.0));
  EXPECT_EQ(Ads()->runningAdType, VideoAdsType::VA_Applovin_Rewarded) << "702 is in that block";
  EXPECT_EQ(Ads()->adSearchIndex, 2);
  EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 0);
  EXPECT_EQ(Names(RwReports()), Strs{"load-failed"}) << "201's failure; none at the end";
  EXPECT_EQ(Logs("VideoAdsManager->placementKey: "),
            (Strs{"VideoAdsManager->placementKey: adKey_admob_25",
                  "VideoAdsManager->placementKey: 702"}));
  for (const auto& j : AdLines()) {
    if (j.value("step", "") == "sdk.load") {
      EXPECT_EQ(j.value("type", ""), "interstitial") << "no rewarded load reaches the network";
    }
  }
  // The next cycle: the restart walks both keys again (two load-failed reports).
  ASSERT_TRUE(sim().RunUntil([&] { return StepTimes("exhausted").size() == 2; }, 12.0));
  EXPECT_EQ(Names(RwReports()), (Strs{"load-failed", "load-failed", "load-failed"}));
  EXPECT_FALSE(Ads()->IsVideoAdsAvailable());
}

// Types that are never available, even with an AppLovin ad ready behind them: ShowVideoAds
// neither stores nor calls the callback and sends no report.
TEST_F(Waterfall, ShowWithAnUnavailableTypeDoesNothing) {
  Boot();
  ASSERT_TRUE(WaitReady());
  for (VideoAdsType type : {VideoAdsType::VA_Unity_Rewarded, VideoAdsType::VA_Unity_Interstitial,
                            VideoAdsType::VA_None}) {
    SCOPED_TRACE(Morvik::TypeName(type));
    Ads()->runningAdType = type;
    EXPECT_FALSE(Ads()->IsVideoAdsAvailable());
    bool called = false;
    Ads()->ShowVideoAds([&](bool) { called = true; });
    EXPECT_FALSE(static_cast<bool>(Ads()->rewardCallback));
    sim().RunSeconds(0.5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(plat::ads::AdNetwork::Screen().showing);
  }
  EXPECT_EQ(Names(RwReports()), Strs{"load-complete"});
}

// A Unity Ads order: the inert adapter fails, and the type it leaves is never shown.
TEST_F(Waterfall, UnityOrderIsNeverReady) {
  Boot({{"ads.search_order", "901"}});
  ASSERT_TRUE(sim().RunUntil([&] { return !StepTimes("exhausted").empty(); }, 5.0));
  EXPECT_EQ(Ads()->runningAdType, VideoAdsType::VA_Unity_Rewarded);
  bool called = false;
  Ads()->ShowVideoAds([&](bool) { called = true; });
  sim().RunSeconds(0.5);
  EXPECT_FALSE(called);
  for (const AdReport& r : RwReports()) EXPECT_NE(r.name, "show");
}

// The close of each format: the answer, the counters and the three reports after the show.
TEST_F(Waterfall, CloseReportsCountersAndTheAnswer) {
  struct Case {
    const char* name;
    const char* order;
    bool watch;  // to the end, else closed at once
    bool answer;
    int impressions;  // "videoAdsImpression" added
    const char* firstClose;
  };
  const std::vector<Case> cases = {
      {"rewarded closed early", "701", false, false, 1, "close(0)"},
      {"rewarded watched", "701", true, true, 1, "close(1)"},
      {"interstitial in the slot, closed", "801", true, true, 0, "close(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quit();
    Boot({{"ads.search_order", c.order}});
    ASSERT_TRUE(WaitReady());
    ForgetReports();
    const int adCounter = eng::PlayerPrefs::GetInt(VideoAdsManager::AdCounterKey, 0);
    const int impressions = eng::PlayerPrefs::GetInt(VideoAdsManager::RWAdsImpressionKey, 0);
    const int shows = Morvik::Networking::getInstance()->total_ad_show_counter;
    std::optional<bool> answer;
    int answers = 0;
    Ads()->ShowVideoAds([&](bool earned) {
      answer = earned;
      ++answers;
    });
    ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
    if (c.watch) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
    } else {
      ASSERT_TRUE(sim().RunUntil([] { return plat::ads::AdNetwork::Screen().closable; }, 2.0));
      ASSERT_TRUE(sim().ClickButton(plat::ads::kCloseButtonName));
    }
    ASSERT_TRUE(sim().RunUntil([&] { return answer.has_value(); }, 3.0));
    sim().RunSeconds(0.5);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(VideoAdsManager::AdCounterKey, 0), adCounter + 1);
    EXPECT_EQ(eng::PlayerPrefs::GetInt(VideoAdsManager::RWAdsImpressionKey, 0),
              impressions + c.impressions);
    EXPECT_EQ(Morvik::Networking::getInstance()->total_ad_show_counter, shows + 1);
    const Strs names = Names(RwReports());
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(Strs(names.begin(), names.begin() + 4),
              (Strs{"show", c.firstClose, "close(1)", "request"}));
    const std::string closeLine =
        std::string(c.order) == "801"
            ? "VideoAdsManager->OnINTAdClose"
            : std::string("VideoAdsManager-> OnRWAdClose:") + (c.answer ? "True" : "False");
    EXPECT_EQ(Logs(closeLine), Strs{closeLine});
    eng::Trace::Close();
  }
}

}  // namespace
