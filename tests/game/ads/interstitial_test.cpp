// The interstitial manager on the real stand-in network, started by the waterfall in the real
// loader scene: the no-ads switch, the counter, the reload after each show and the 10 s retry.
#include "game/ads/interstitial_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "game/ads/adapters.h"
#include "game/ads/video_ads_manager.h"
#include "game/core/constants.h"
#include "game/services/networking.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using Morvik::MobileAdsManager;
using Strs = std::vector<std::string>;

constexpr const char* kUnit = "a3c07e5b21f94d68";

MobileAdsManager* Int() {
  return MobileAdsManager::Instance();
}

class Interstitial : public gs::testing::AdsFixture {
 protected:
  bool WaitLoaded(double seconds = 5.0) {
    return sim().RunUntil([] { return Int()->IsInterstitialAdAvialable(); }, seconds);
  }
  // The "ad" trace lines of one step, and their times.
  std::vector<double> Times(const std::string& step) {
    std::vector<double> out;
    for (const auto& j : AdLines()) {
      if (j.value("step", "") == step) out.push_back(j.value("t", 0.0));
    }
    return out;
  }
  int NetworkInterstitialCalls() {
    int n = 0;
    for (const auto& j : AdLines()) {
      const std::string step = j.value("step", "");
      if (j.value("type", "") == "interstitial" && step.rfind("sdk.", 0) == 0) ++n;
    }
    return n;
  }
  size_t IntRequests() {
    size_t n = 0;
    for (const auto& r : Reports()) n += r.name == "int-request" ? 1 : 0;
    return n;
  }
};

void SetNoAds(int value) {
  eng::PlayerPrefs::SetInt(Constants::NoAdsFlag, value);
}

TEST_F(Interstitial, NoAdsBeforeStartUpMeansNoRequestEver) {
  Boot({}, [] { SetNoAds(1); });
  ASSERT_TRUE(sim().RunUntil(
      [] {
        Morvik::VideoAdsManager* v = Morvik::VideoAdsManager::GetInstance();
        return v && v->IsVideoAdsAvailable();
      },
      5.0))
      << "the rewarded waterfall is not blocked";
  EXPECT_TRUE(Int()->IsAdBlocked());
  std::vector<bool> answers;
  EXPECT_FALSE(Int()->ShowInterstitial([&](bool v) { answers.push_back(v); }));
  EXPECT_EQ(answers, std::vector<bool>{false}) << "at once";
  sim().RunSeconds(25.0);
  EXPECT_EQ(NetworkInterstitialCalls(), 0);
  EXPECT_EQ(IntRequests(), 0u);
  EXPECT_FALSE(plat::ads::AdNetwork::Screen().showing);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(MobileAdsManager::IntAdCounterKey, -1), -1);
}

TEST_F(Interstitial, NoAdsSetWhileLoadedBlocksTheShow) {
  Boot();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(Morvik::ApplovinController::GetInstance()->IsInterstitialAdAvailable());
  SetNoAds(1);
  EXPECT_FALSE(Int()->IsInterstitialAdAvialable());
  std::vector<bool> answers;
  EXPECT_FALSE(Int()->ShowInterstitial([&](bool v) { answers.push_back(v); }));
  EXPECT_EQ(answers, std::vector<bool>{false});
  sim().RunSeconds(1.0);
  EXPECT_FALSE(plat::ads::AdNetwork::Screen().showing);
  EXPECT_EQ(answers.size(), 1u);
  // Any other value allows ads again.
  SetNoAds(2);
  EXPECT_TRUE(Int()->IsInterstitialAdAvialable());
}

// A fresh install: the first show stores 100000 + 1, the close answers once, the manager
// reloads (a second request report) and the analytics events come in their order.
TEST_F(Interstitial, FirstShowCountsFromTheStartValueAndReloads) {
  Boot();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(IntRequests(), 1u);
  std::vector<bool> answers;
  EXPECT_TRUE(Int()->ShowInterstitial([&](bool v) { answers.push_back(v); }));
  EXPECT_EQ(eng::PlayerPrefs::GetInt(MobileAdsManager::IntAdCounterKey, 0),
            Constants::IntAdCountStart + 1)
      << "counted when the show starts";
  EXPECT_EQ(Morvik::Networking::getInstance()->total_int_ad_show_counter, 1);
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(IntRequests(), 2u);
  Strs events;
  for (const std::string& e : Events()) {
    if (e.rfind("gae_Interstitial", 0) == 0) events.push_back(e);
  }
  EXPECT_EQ(events, (Strs{"gae_InterstitialLoad", "gae_InterstitialShow",
                          "gae_InterstitialCompleted", "gae_InterstitialLoad"}));
  // The second show counts on from the stored value.
  EXPECT_TRUE(Int()->ShowInterstitial());
  EXPECT_EQ(eng::PlayerPrefs::GetInt(MobileAdsManager::IntAdCounterKey, 0),
            Constants::IntAdCountStart + 2);
}

// A failing unit is asked again 10 s after each failure, with a request report each time.
TEST_F(Interstitial, FailedLoadIsRetriedEveryTenSeconds) {
  Boot({{std::string("ads.network.fill_rate.") + kUnit, "0"}});
  sim().RunSeconds(32.0);
  const std::vector<double> loads = Times("int_load");
  const std::vector<double> failures = Times("int_load_failed");
  ASSERT_GE(loads.size(), 4u);
  ASSERT_GE(failures.size(), loads.size() - 1);
  for (size_t i = 1; i < loads.size(); ++i) {
    EXPECT_NEAR(loads[i] - failures[i - 1], 10.0, 0.05) << i;
  }
  EXPECT_EQ(IntRequests(), loads.size());
  EXPECT_FALSE(Int()->ShowInterstitial());
  // The rewarded unit is not affected.
  EXPECT_TRUE(Morvik::VideoAdsManager::GetInstance()->IsVideoAdsAvailable());
}

// A display failure answers false and reloads.
TEST_F(Interstitial, DisplayFailureAnswersFalseAndReloads) {
  Boot({{"ads.network.display_failure_rate", "1"}});
  ASSERT_TRUE(WaitLoaded());
  std::vector<bool> answers;
  EXPECT_TRUE(Int()->ShowInterstitial([&](bool v) { answers.push_back(v); }));
  ASSERT_TRUE(sim().RunUntil([&] { return !answers.empty(); }, 2.0));
  EXPECT_EQ(answers, std::vector<bool>{false});
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(IntRequests(), 2u);
  EXPECT_EQ(answers.size(), 1u);
}

}  // namespace
