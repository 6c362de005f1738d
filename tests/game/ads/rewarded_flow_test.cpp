// The rewarded flow (AdViewer) over the real loader scene, waterfall and stand-in network: the
// source names in events and reports, one answer per request under every event order the
// network can produce, the busy rule and the cross-promotion fallback.
#include "game/ads/rewarded_flow.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/ads/ad_loader.h"
#include "game/ads/video_ads_manager.h"
#include "game/services/networking.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using Morvik::AdViewer;
using Morvik::VideoAdsManager;
using plat::ads::AdNetwork;
using Strs = std::vector<std::string>;

bool NetworkAdReady() {
  VideoAdsManager* v = VideoAdsManager::GetInstance();
  return v && v->IsVideoAdsAvailable();
}

// One request's answers.
struct Request {
  std::vector<bool> answers;
  Morvik::BoolCallback Callback() {
    return [this](bool v) { answers.push_back(v); };
  }
};

class RewardedFlow : public gs::testing::AdsFixture {
 protected:
  bool WaitReady(double seconds = 5.0) { return sim().RunUntil(NetworkAdReady, seconds); }

  // The analytics events logged since `from` events.
  Strs EventsFrom(size_t from) {
    Strs all = Events();
    return Strs(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }

  bool CloseNow() {
    if (!sim().RunUntil([] { return AdNetwork::Screen().closable; }, 3.0)) return false;
    return sim().ClickButton(plat::ads::kCloseButtonName);
  }
};

// An empty source is stored as "DefaultAdSource", but the first event is "AdWatchCalled".
TEST_F(RewardedFlow, EmptySourceIsStoredAsTheDefaultButLoggedAsPassed) {
  Boot();
  ASSERT_TRUE(WaitReady());
  const size_t before = Events().size();
  Request r;
  AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "");
  EXPECT_TRUE(AdViewer::instance().busy());
  EXPECT_EQ(AdViewer::instance().adSource, "DefaultAdSource");
  EXPECT_EQ(EventsFrom(before), (Strs{"AdWatchCalled", "gae_RewadwatchClicked",
                                      "DefaultAdSourceOnlineAdOpen", "gae_RewadwatchShow"}));
  EXPECT_EQ(Morvik::Networking::getInstance()->video_ad_source, "DefaultAdSourceAdView");
  EXPECT_TRUE(r.answers.empty()) << "never inside the call";
}

// A network ad for "PGBoard": the source in the events and in the show and close reports;
// the completion events only when the reward was earned.
TEST_F(RewardedFlow, SourceNamesTheEventsAndReports) {
  struct Case {
    const char* name;
    bool watch;
    Strs eventsAfterClose;
  };
  const std::vector<Case> cases = {
      {"watched", true, {"PGBoardOnlineAdComplete", "gae_Rewadwatchcompleted"}},
      {"closed early", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quit();
    Boot();
    ASSERT_TRUE(WaitReady());
    ForgetReports();
    Request r;
    AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "PGBoard");
    EXPECT_EQ(Morvik::Networking::getInstance()->video_ad_source, "PGBoardAdView");
    ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
    const size_t opened = Events().size();
    if (c.watch) {
      ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
    } else {
      ASSERT_TRUE(CloseNow());
    }
    ASSERT_TRUE(sim().RunUntil([&] { return !r.answers.empty(); }, 3.0));
    EXPECT_EQ(r.answers, std::vector<bool>{c.watch});
    EXPECT_FALSE(AdViewer::instance().busy());
    EXPECT_EQ(AdViewer::instance().adSource, "");
    Strs completion;
    for (const std::string& e : EventsFrom(opened)) {
      if (e.find("Complete") != std::string::npos || e.find("completed") != std::string::npos) {
        completion.push_back(e);
      }
    }
    EXPECT_EQ(completion, c.eventsAfterClose);
    const auto reports = Reports();
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports[0].name, "show");
    EXPECT_EQ(reports[0].source, "PGBoardAdView");
    EXPECT_EQ(reports[1].name, c.watch ? "close(1)" : "close(0)");
    EXPECT_EQ(reports[3].name, "request");
    EXPECT_EQ(reports[3].source, "PGBoardAdView");
    EXPECT_EQ(Logs("AdViewer ThingsToDoBeforeAdOpened"),
              Strs{"AdViewer ThingsToDoBeforeAdOpened. isOnlineAd: True adSource: PGBoard"});
    EXPECT_EQ(Logs("AdViewer ThingsToDoAfterAdOpened"),
              Strs{"AdViewer ThingsToDoAfterAdOpened. crosspromo: False adSource: PGBoard"});
    EXPECT_EQ(Logs("AdViewer ThingsToDoAfterAdClosed"),
              Strs{std::string("AdViewer ThingsToDoAfterAdClosed. success: ") +
                   (c.watch ? "True" : "False") + " isOnlineAd: True adSource: PGBoard"});
    eng::Trace::Close();
  }
}

// A second request while one waits is answered false on the next frame; the first goes on.
TEST_F(RewardedFlow, ASecondRequestWhileBusyIsAnsweredFalse) {
  Boot();
  ASSERT_TRUE(WaitReady());
  Request first, second;
  AdViewer::instance().ShowVideoAdOrCrossPromo(first.Callback(), "ShopRewAd");
  AdViewer::instance().ShowVideoAdOrCrossPromo(second.Callback(), "RevealRewAd");
  EXPECT_TRUE(second.answers.empty()) << "not inside the call";
  EXPECT_EQ(AdViewer::instance().adSource, "ShopRewAd");
  sim().Step(2);
  EXPECT_EQ(second.answers, std::vector<bool>{false});
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
  ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
  ASSERT_TRUE(sim().RunUntil([&] { return !first.answers.empty(); }, 3.0));
  sim().RunSeconds(2.0);
  EXPECT_EQ(first.answers, std::vector<bool>{true});
  EXPECT_EQ(second.answers.size(), 1u);
}

// No network ad ready: the cross-promotion ad is shown and pays after its countdown.
TEST_F(RewardedFlow, FallsBackToTheCrossPromotionWhenNoNetworkAdIsReady) {
  Boot({{"ads.network.fill_rate", "0"}});
  sim().RunSeconds(1.0);
  ASSERT_FALSE(NetworkAdReady());
  ASSERT_NE(Morvik::AdLoader::Instance.get(), nullptr);
  const size_t before = Events().size();
  Request r;
  AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "CoinShort");
  EXPECT_EQ(Logs("ADREQ_CROSS"), Strs{"ADREQ_CROSS PROMO.............."});
  EXPECT_EQ(Morvik::Networking::getInstance()->cross_promo_ad_source, "CoinShortAdView");
  const Strs events = EventsFrom(before);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(Strs(events.begin(), events.begin() + 3),
            (Strs{"CoinShortAdWatchCalled", "gae_RewadwatchClicked", "CoinShortCrossPromoOpen"}));
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
  EXPECT_FALSE(AdNetwork::Screen().showing);
  ASSERT_TRUE(gs::testing::WatchToEnd(sim(), 20.0));
  ASSERT_TRUE(sim().RunUntil([&] { return !r.answers.empty(); }, 3.0));
  EXPECT_EQ(r.answers, std::vector<bool>{true});
  const Strs after = Events();
  EXPECT_NE(std::find(after.begin(), after.end(), "CoinShortCrossPromoComplete"), after.end());
}

// Neither a network ad nor a cross-promotion loader: false on the next frame, one warning.
TEST_F(RewardedFlow, WithNothingToShowTheAnswerIsFalseNextFrame) {
  Boot({{"ads.network.fill_rate", "0"}});
  sim().RunSeconds(1.0);
  ASSERT_NE(Morvik::AdLoader::Instance.get(), nullptr);
  eng::Object::Destroy(Morvik::AdLoader::Instance->gameObject());
  sim().Step(2);
  ASSERT_EQ(Morvik::AdLoader::Instance.get(), nullptr);
  const int warnings = eng::Log::Count(eng::LogLevel::Warning);
  Request r;
  AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "ShopRewAd");
  EXPECT_TRUE(r.answers.empty());
  sim().Step(2);
  EXPECT_EQ(r.answers, std::vector<bool>{false});
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), warnings + 1);
  EXPECT_FALSE(AdViewer::instance().busy());
}

// Every event order the network can produce: exactly one answer per request, the reward only
// when it was earned, and the next request is served.
TEST_F(RewardedFlow, OneAnswerUnderEveryEventOrder) {
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    bool watch;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"reward before hidden", {}, true, true},
      {"reward after hidden", {{"ads.network.reward_order", "after_hidden"}}, true, true},
      {"reward dropped", {{"ads.network.reward_drop_rate", "1"}}, true, false},
      {"reward duplicated", {{"ads.network.reward_duplicate_rate", "1"}}, true, true},
      {"duplicated after hidden",
       {{"ads.network.reward_duplicate_rate", "1"}, {"ads.network.reward_order", "after_hidden"}},
       true,
       true},
      {"late hidden", {{"ads.network.late_hidden_rate", "1"}}, true, true},
      {"late hidden, reward after it",
       {{"ads.network.late_hidden_rate", "1"}, {"ads.network.reward_order", "after_hidden"}},
       true,
       true},
      {"closed early", {}, false, false},
      {"closed early, late hidden", {{"ads.network.late_hidden_rate", "1"}}, false, false},
      {"display failure", {{"ads.network.display_failure_rate", "1"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quit();
    Boot(c.settings);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(WaitReady(12.0));
      Request r;
      AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "DefaultAdSource");
      const bool displayFails = std::string(c.name) == "display failure";
      if (!displayFails) {
        ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
        if (c.watch) {
          ASSERT_TRUE(gs::testing::WatchToEnd(sim()));
        } else {
          ASSERT_TRUE(CloseNow());
        }
      }
      ASSERT_TRUE(sim().RunUntil([&] { return !r.answers.empty(); }, 4.0));
      sim().RunSeconds(3.0);  // any late or duplicated event has come by now
      EXPECT_EQ(r.answers, std::vector<bool>{c.answer});
      EXPECT_FALSE(AdViewer::instance().busy());
    }
  }
}

// The ready ad expires before anyone asks: the waterfall learns it (a failed load), and the
// request goes to the cross-promotion ad and is answered once.
TEST_F(RewardedFlow, AnAdThatExpiredBeforeTheRequestIsNotShown) {
  Boot({{"ads.network.expiry_seconds", "1"}});
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(sim().RunUntil([] { return !NetworkAdReady(); }, 3.0));
  EXPECT_EQ(Morvik::Networking::getInstance()->selectedAd, 0) << "exhausted, waiting";
  Request r;
  AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "RevealRewAd");
  ASSERT_TRUE(gs::testing::WaitForAdOnScreen(sim()));
  EXPECT_FALSE(AdNetwork::Screen().showing);
  ASSERT_TRUE(gs::testing::WatchToEnd(sim(), 20.0));
  ASSERT_TRUE(sim().RunUntil([&] { return !r.answers.empty(); }, 3.0));
  EXPECT_EQ(r.answers, std::vector<bool>{true});
  // After the wait the waterfall loads again, and the next request gets a network ad.
  ASSERT_TRUE(WaitReady(15.0));
}

// 1,000 network shows with every rate mixed, closed early or late at random: one answer per
// request, and a reward only for an ad whose countdown ended.
TEST_F(RewardedFlow, SoakOfAThousandShows) {
  Boot({{"ads.network.seed", "7"},
        {"ads.network.rewarded_seconds", "0.5"},
        {"ads.network.reward_order", "random"},
        {"ads.network.reward_drop_rate", "0.1"},
        {"ads.network.reward_duplicate_rate", "0.1"},
        {"ads.network.late_hidden_rate", "0.2"},
        {"ads.network.late_hidden_seconds", "0.8"},
        {"ads.network.display_failure_rate", "0.05"},
        {"ads.network.fill_rate", "0.9"}});
  std::mt19937 rng(20261225);
  std::bernoulli_distribution closeEarly(0.3);
  int shows = 0, rewards = 0, earnedCloses = 0, wrongAnswers = 0;

  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(WaitReady(60.0)) << i;  // a run of no-fills waits 10 s each
    Request r;
    AdViewer::instance().ShowVideoAdOrCrossPromo(r.Callback(), "SoakAd");
    bool earned = false;
    if (sim().RunUntil([] { return AdNetwork::Screen().showing; }, 0.5)) {
      ++shows;
      if (closeEarly(rng)) {
        const double at = std::uniform_real_distribution<double>(0.0, 0.4)(rng);
        sim().RunUntil([&] { return AdNetwork::Screen().elapsed >= at; }, 1.0);
      } else {
        sim().RunUntil([] { return AdNetwork::Screen().rewardEarned; }, 2.0);
      }
      earned = AdNetwork::Screen().rewardEarned;
      ASSERT_TRUE(sim().ClickButton(plat::ads::kCloseButtonName)) << i;
    }
    ASSERT_TRUE(sim().RunUntil([&] { return !r.answers.empty(); }, 4.0)) << i;
    sim().Step(3);
    ASSERT_EQ(r.answers.size(), 1u) << i;
    if (r.answers[0]) ++rewards;
    if (earned) ++earnedCloses;
    if (r.answers[0] && !earned) ++wrongAnswers;
  }
  RecordProperty("shows", shows);
  RecordProperty("rewards", rewards);
  RecordProperty("earned_closes", earnedCloses);
  // Late or duplicated events of the last show have come by now.
  sim().RunSeconds(3.0);
  EXPECT_EQ(wrongAnswers, 0) << "a reward for an ad closed before its end";
  EXPECT_LE(rewards, earnedCloses);
  EXPECT_GT(shows, 900) << "most requests got a network ad";
  EXPECT_GT(rewards, 0);
  EXPECT_LT(rewards, earnedCloses) << "some rewards were dropped by the network";
}

}  // namespace
