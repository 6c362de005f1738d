// The coin offer on a real launch: one panel at a time, a watch through the rewarded flow (the
// full-screen promotion, as no network ad is ready), the claim's ten coins, the 200 coins paid
// once through the coin store, and the panel closing itself; closing without a reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_request_panel.h"
#include "game/ads/rewarded_flow.h"
#include "game/runner/storage_manager.h"
#include "tests/game/ads/cross_promo_fixture.h"

namespace {

using crosspromo_test::CrossPromoSim;
using crosspromo_test::Entry;
using Morvik::AdRequestPanel;
using Morvik::AdRewardClaim;

int Coins() { return Gorgostomp::StorageManager::GetTotalCoin(); }

int CoinsInFlight() {
  int n = 0;
  for (const auto& go : eng::World::Current()->objects()) {
    n += go->name == "AdRewardCoin(Clone)" && go->activeInHierarchy();
  }
  return n;
}

class CoinOffer : public CrossPromoSim {
 protected:
  void SetUp() override {
    WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
    Start();
  }
};

TEST_F(CoinOffer, WatchingPaysTwoHundredOnceWithTenCoinsAndClosesOnTime) {
  Gorgostomp::StorageManager::SaveTotalCoin(35);
  AdRequestPanel* panel = Morvik::OpenCoinOffer();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Morvik::OpenCoinOffer(), panel) << "one offer at a time";
  sim_->Step(1);
  EXPECT_EQ(panel->textAmountValue->text, "200");
  EXPECT_EQ(panel->textCurrentResourceAmount->text, "35");
  eng::Ref<AdRequestPanel> ref(panel);

  ASSERT_TRUE(sim_->ClickButton("btnViewAdLarge"));
  sim_->Step(1);
  EXPECT_FALSE(Active("btnCross")) << "no closing while the ad is asked for";
  EXPECT_FALSE(sim_->ClickButton("btnViewAd")) << "one offer, one request";
  ASSERT_TRUE(Loader().showing());
  sim_->RunSeconds(10.5);
  ASSERT_TRUE(sim_->ClickButton("btnCrossPromoClose"));
  sim_->Step(2);  // the flow answers; the claim starts

  AdRewardClaim* claim = eng::FindObjectOfType<AdRewardClaim>();
  ASSERT_NE(claim, nullptr);
  EXPECT_EQ(claim->ResourceValue, 200);
  EXPECT_EQ(claim->ResourceType, 1);
  EXPECT_EQ(claim->txtResourcesAmount->text, "+200Coins");
  EXPECT_FALSE(Active("Content")) << "the offer gives way to the claim";

  // The coins go out 0.1 s apart; the amount is added once, after the tenth.
  int mostInFlight = 0;
  double t = 0.0;
  while (claim->coinsLaunched() < 10 && t < 2.0) {
    mostInFlight = std::max(mostInFlight, CoinsInFlight());
    EXPECT_EQ(Coins(), 35) << "paid before the last coin, at " << t;
    sim_->Step(1);
    t += sim_->dt();
  }
  EXPECT_EQ(claim->coinsLaunched(), 10);
  EXPECT_NEAR(t, 0.9, 0.05);
  sim_->RunSeconds(0.2);
  EXPECT_EQ(Coins(), 235);
  EXPECT_EQ(claim->txtCurrentResourcesAmount->text, "235");
  EXPECT_EQ(claim->coinsLaunched(), 10);
  mostInFlight = std::max(mostInFlight, CoinsInFlight());
  EXPECT_EQ(mostInFlight, 10);

  // Closed 2.5 s after the last coin's 0.1 s: still there just before, gone just after.
  sim_->RunSeconds(2.2);  // 3.3 s since the claim began
  EXPECT_TRUE(ref);
  sim_->RunSeconds(0.4);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(AdRequestPanel::sharedInstance);
  sim_->RunSeconds(3.0);
  EXPECT_EQ(Coins(), 235) << "paid once";
  EXPECT_EQ(CoinsInFlight(), 0);

  // The next offer is a new panel.
  AdRequestPanel* next = Morvik::OpenCoinOffer();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(AdRequestPanel::sharedInstance.get(), next);
}

TEST_F(CoinOffer, CrossOrAFailedAdClosesWithoutCoins) {
  Gorgostomp::StorageManager::SaveTotalCoin(10);
  struct Case {
    const char* what;
    std::function<void(AdRequestPanel*)> act;
  };
  for (const Case& c : {Case{"the X", [this](AdRequestPanel*) { sim_->ClickButton("btnCross"); }},
                        Case{"a failed ad", [](AdRequestPanel* p) { p->AdCallback(false); }},
                        Case{"the plus", [](AdRequestPanel* p) { p->PlusBtnCallBack(); }}}) {
    AdRequestPanel* panel = Morvik::OpenCoinOffer();
    ASSERT_NE(panel, nullptr) << c.what;
    eng::Ref<AdRequestPanel> ref(panel);
    sim_->Step(1);
    c.act(panel);
    sim_->Step(1);
    EXPECT_FALSE(ref) << c.what;
    EXPECT_EQ(eng::FindObjectOfType<AdRewardClaim>(), nullptr) << c.what;
    EXPECT_EQ(Coins(), 10) << c.what;
  }
}

}  // namespace
