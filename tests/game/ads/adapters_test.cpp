// The network adapters on the real stand-in network: the inert adapters' fixed answers and the
// AppLovin adapter's loads, shows and answers (once per load and per show, never inside the
// call, the reward collected between display and dismissal).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/ads/adapters.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/report_fixture.h"

namespace {

using Morvik::ApplovinController;
using Morvik::IAds;
using plat::ads::AdNetwork;

constexpr const char* kRewarded = "6d2b90f7e4a1c35b";
constexpr const char* kInterstitial = "a3c07e5b21f94d68";

// Every answer an adapter gave one callback.
struct Answers {
  std::vector<bool> got;
  Morvik::BoolCallback Callback() {
    return [this](bool v) { got.push_back(v); };
  }
};

class Adapters : public ReportFixture {
 protected:
  void Start(const std::vector<Setting>& settings = {}) {
    std::vector<Setting> all = gs::testing::FastNetworkSettings();
    for (const Setting& s : settings) all.push_back(s);
    Configure(all);
    SimOptions options;
    options.content = [] { eng::SceneManager::Register("AdapterTest", [] {}); };
    Launch(options);
    ASSERT_TRUE(sim_->LoadScene("AdapterTest"));
    eng::GameObject* go = eng::GameObject::Create("Ads");
    applovin = go->AddComponent<ApplovinController>();
    go->AddComponent<Morvik::AdmobController>();
    go->AddComponent<Morvik::FANController>();
    go->AddComponent<Morvik::IrnSrcController>();
    go->AddComponent<Morvik::UnityAdsController>();
    Answers init;
    applovin->Init(init.Callback());
    ASSERT_TRUE(sim_->RunUntil([&] { return !init.got.empty(); }, 2.0));
    EXPECT_EQ(init.got, std::vector<bool>{true});
  }

  // Loads a rewarded ad and waits for its answer.
  bool LoadRewarded() {
    Answers load;
    applovin->LoadRewardedAd(kRewarded, load.Callback());
    EXPECT_TRUE(load.got.empty()) << "answered later, not inside the call";
    sim_->RunUntil([&] { return !load.got.empty(); }, 3.0);
    return load.got == std::vector<bool>{true};
  }

  bool ClickClose() {
    if (!sim_->RunUntil([] { return AdNetwork::Screen().closable; }, 3.0)) return false;
    return sim_->ClickButton(plat::ads::kCloseButtonName);
  }

  ApplovinController* applovin = nullptr;
};

TEST_F(Adapters, InertAdaptersGiveTheirFixedAnswersInsideTheCall) {
  Start();
  const std::vector<std::pair<const char*, IAds*>> inert = {
      {"AdMob", Morvik::AdmobController::GetInstance()},
      {"FAN", Morvik::FANController::GetInstance()},
      {"ironSource", Morvik::IrnSrcController::GetInstance()},
      {"Unity Ads", Morvik::UnityAdsController::GetInstance()},
  };
  for (const auto& [name, ads] : inert) {
    SCOPED_TRACE(name);
    ASSERT_NE(ads, nullptr);
    Answers init, rwLoad, intLoad, rwShow, intShow;
    ads->Init(init.Callback());
    ads->LoadRewardedAd("DefaultRewardedVideo", rwLoad.Callback());
    ads->LoadInterstitialAd("DefaultInterstitial", intLoad.Callback());
    ads->ShowRewardedAd(rwShow.Callback());
    ads->ShowIterstitialAd(intShow.Callback());
    EXPECT_EQ(init.got, std::vector<bool>{true});
    EXPECT_EQ(rwLoad.got, std::vector<bool>{false});
    EXPECT_EQ(intLoad.got, std::vector<bool>{false});
    EXPECT_EQ(rwShow.got, std::vector<bool>{false});
    EXPECT_EQ(intShow.got, std::vector<bool>{false});
    EXPECT_FALSE(ads->IsRewardedAdAvailable());
    EXPECT_FALSE(ads->IsInterstitialAdAvailable());
    // Unset callbacks are simply not called.
    ads->Init(nullptr);
    ads->LoadRewardedAd("x", nullptr);
    ads->ShowRewardedAd(nullptr);
  }
  EXPECT_FALSE(AdNetwork::Screen().showing);
}

TEST_F(Adapters, ASecondCopyOfAnAdapterRemovesItsOwnObject) {
  Start();
  eng::GameObject* extra = eng::GameObject::Create("Extra");
  extra->AddComponent<ApplovinController>();
  extra->AddComponent<Morvik::UnityAdsController>();
  sim_->Step(2);
  EXPECT_EQ(ApplovinController::GetInstance(), applovin);
  EXPECT_EQ(eng::GameObject::Find("Extra"), nullptr);
}

// Loads: the unit the network knows fills; another fails; each answered once.
TEST_F(Adapters, LoadsAnswerOnceThroughTheStoredCallback) {
  Start();
  EXPECT_TRUE(LoadRewarded());
  EXPECT_TRUE(applovin->IsRewardedAdAvailable());
  EXPECT_EQ(applovin->rewardedAdUnitId, kRewarded);

  Answers unknown;
  applovin->LoadInterstitialAd("0000000000000000", unknown.Callback());
  sim_->RunSeconds(0.5);
  EXPECT_EQ(unknown.got, std::vector<bool>{false});
  EXPECT_FALSE(applovin->IsInterstitialAdAvailable());

  Answers ok;
  applovin->LoadInterstitialAd(kInterstitial, ok.Callback());
  sim_->RunSeconds(0.5);
  EXPECT_EQ(ok.got, std::vector<bool>{true});
  EXPECT_TRUE(applovin->IsInterstitialAdAvailable());
}

// An ad that expires while it waits is a failed load for the one who loaded it: they must load
// again. Ready checks say no from then on.
TEST_F(Adapters, ExpiryReachesTheLoadCallbackAsAFailure) {
  Start({{"ads.network.expiry_seconds", "1"}});
  Answers load;
  applovin->LoadRewardedAd(kRewarded, load.Callback());
  ASSERT_TRUE(sim_->RunUntil([&] { return !load.got.empty(); }, 2.0));
  EXPECT_TRUE(applovin->IsRewardedAdAvailable());
  ASSERT_TRUE(sim_->RunUntil([&] { return load.got.size() == 2; }, 3.0));
  EXPECT_EQ(load.got, (std::vector<bool>{true, false}));
  EXPECT_FALSE(applovin->IsRewardedAdAvailable());
  Answers close;
  applovin->ShowRewardedAd(close.Callback());
  sim_->Step(2);
  EXPECT_EQ(close.got, std::vector<bool>{false}) << "the not-ready show is answered";
}

// A show with nothing ready is answered false one frame later (not inside the call), and no
// show reaches the network.
TEST_F(Adapters, ShowWithNothingReadyAnswersFalseNextFrame) {
  Start();
  Answers rw, in;
  applovin->ShowRewardedAd(rw.Callback());
  applovin->ShowIterstitialAd(in.Callback());
  EXPECT_TRUE(rw.got.empty());
  EXPECT_TRUE(in.got.empty());
  sim_->Step(2);
  EXPECT_EQ(rw.got, std::vector<bool>{false});
  EXPECT_EQ(in.got, std::vector<bool>{false});
  sim_->RunSeconds(1.0);
  EXPECT_EQ(rw.got.size(), 1u);
  EXPECT_FALSE(AdNetwork::Screen().showing);
}

// Two rewarded ads in a row, the first watched, the second closed early: the second reports
// false (the reward of the first does not carry over). A show asked while one is on screen is
// answered false and leaves the running one alone.
TEST_F(Adapters, RewardDoesNotCarryOverToTheNextAd) {
  Start();
  ASSERT_TRUE(LoadRewarded());
  Answers first;
  applovin->ShowRewardedAd(first.Callback());
  ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::Screen().showing; }, 2.0));
  Answers during;
  applovin->ShowRewardedAd(during.Callback());
  sim_->Step(2);
  EXPECT_EQ(during.got, std::vector<bool>{false});
  ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::Screen().rewardEarned; }, 5.0));
  ASSERT_TRUE(ClickClose());
  ASSERT_TRUE(sim_->RunUntil([&] { return !first.got.empty(); }, 3.0));
  EXPECT_EQ(first.got, std::vector<bool>{true});

  ASSERT_TRUE(LoadRewarded());
  Answers second;
  applovin->ShowRewardedAd(second.Callback());
  ASSERT_TRUE(ClickClose());
  ASSERT_TRUE(sim_->RunUntil([&] { return !second.got.empty(); }, 3.0));
  sim_->RunSeconds(2.0);
  EXPECT_EQ(second.got, std::vector<bool>{false});
  EXPECT_EQ(first.got.size(), 1u);
}

// An interstitial dismissed normally reports true; one that fails to display reports false.
TEST_F(Adapters, InterstitialAnswers) {
  struct Case {
    const char* name;
    const char* failureRate;
    bool answer;
  };
  for (const Case& c : {Case{"dismissed", "0", true}, Case{"display failure", "1", false}}) {
    SCOPED_TRACE(c.name);
    Quit();
    Start({{"ads.network.display_failure_rate", c.failureRate}});
    Answers load;
    applovin->LoadInterstitialAd(kInterstitial, load.Callback());
    ASSERT_TRUE(sim_->RunUntil([&] { return !load.got.empty(); }, 2.0));
    Answers close;
    applovin->ShowIterstitialAd(close.Callback());
    if (c.answer) {
      ASSERT_TRUE(ClickClose());
    }
    ASSERT_TRUE(sim_->RunUntil([&] { return !close.got.empty(); }, 3.0));
    sim_->RunSeconds(2.0);
    EXPECT_EQ(close.got, std::vector<bool>{c.answer});
  }
}

}  // namespace
