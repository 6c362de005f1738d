// The bot's ad skill on the real stand-in network: it watches rewarded ads to their end, closes
// early only at low skill (and then gets no reward), closes interstitials and the
// cross-promotion ad once their close button is up, and never taps "install".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/core/core.h"
#include "game/ads/ads_bot.h"
#include "game/ads/interstitial_manager.h"
#include "game/ads/rewarded_flow.h"
#include "game/ads/video_ads_manager.h"
#include "platform/ads/ads.h"
#include "tests/support/ads.h"
#include "tests/support/sim.h"

namespace {

class AdScreenSkillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    gs::testing::FastNetwork();
  }
  void TearDown() override { eng::Settings::Clear(); }

  // Boots the ads and hands the screen to the bot at `skill`; counts the network's clicks.
  void Start(float skill, bool waitForVideo = true) {
    eng::SceneManager::Register("AdBotTest", [] { eng::GameObject::Create("Empty"); });
    ASSERT_TRUE(sim.LoadScene("AdBotTest"));
    if (waitForVideo) {
      ASSERT_TRUE(gs::testing::StartAds(sim));
    } else {
      gs::testing::BuildAds();
      sim.RunSeconds(1.0);
    }
    plat::ads::AdNetwork::Subscribe([this](const plat::ads::AdEvent& e) {
      if (e.kind == plat::ads::EventKind::Clicked) ++clicks;
    });
    ASSERT_TRUE(gs::app::AutoplayBot::Attach({.skill = skill, .seed = 7}));
  }

  // One rewarded request, left to the bot: 1 earned, 0 not, -1 no answer.
  int Request() {
    int answer = -1;
    Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo([&answer](bool r) { answer = r; },
                                                         "BotTest");
    if (!sim.RunUntil([&] { return answer >= 0; }, 40.0)) return -1;
    // The waterfall loads the next video before the next request.
    sim.RunUntil(
        [] {
          Morvik::VideoAdsManager* v = Morvik::VideoAdsManager::GetInstance();
          return v && v->IsVideoAdsAvailable();
        },
        2.0);
    return answer;
  }

  Sim sim;
  int clicks = 0;
};

TEST_F(AdScreenSkillTest, WatchesToTheEndAndClosesEarlyOnlyAtLowSkill) {
  struct Case {
    float skill;
    bool someEarly;  // at least one of the ads closed early (no reward)
  };
  for (const Case& c : std::vector<Case>{{1.0f, false}, {0.75f, false}, {0.0f, true}}) {
    SCOPED_TRACE("skill " + std::to_string(c.skill));
    Start(c.skill);
    int early = 0;
    int earned = 0;
    for (int i = 0; i < 8; ++i) {
      const int answer = Request();
      ASSERT_GE(answer, 0) << "ad " << i << " was never answered";
      ++(answer ? earned : early);
    }
    EXPECT_EQ(early > 0, c.someEarly) << early << " early of 8";
    EXPECT_GT(earned, 0) << "even a hopeless player watches some ads to their end";
    EXPECT_EQ(clicks, 0) << "the bot tapped the ad";
    sim.Relaunch();
    clicks = 0;
  }
}

TEST_F(AdScreenSkillTest, ClosesTheInterstitialAndTheCrossPromotionWhenItCan) {
  Start(1.0f);
  ASSERT_TRUE(Morvik::MobileAdsManager::Instance()->ShowInterstitial());
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim));
  // Up until it can be closed; then the bot closes it after a look.
  sim.RunSeconds(eng::Settings::GetFloat("ads.network.interstitial_seconds", 0.0) * 0.5);
  EXPECT_TRUE(plat::ads::AdNetwork::Screen().showing);
  EXPECT_TRUE(sim.RunUntil([] { return !gs::testing::AdOnScreen(); }, 5.0));

  // No network fill: the cross-promotion ad, closed when its countdown is over, rewards.
  sim.Relaunch();
  eng::Settings::Set("ads.network.fill_rate", "0");
  clicks = 0;
  Start(1.0f, /*waitForVideo=*/false);
  EXPECT_EQ(Request(), 1);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
