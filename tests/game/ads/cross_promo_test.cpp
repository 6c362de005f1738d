// The full-screen cross-promotion ad on a real launch: the prepared entry's event strings, the
// countdown that keeps the close button away, the video then the end card, the tracking link,
// the counters and the reports a loopback server receives, and the rewarded flow over an
// empty or broken catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/ads/ads_library.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/app_delegate.h"
#include "game/services/networking.h"
#include "tests/game/ads/cross_promo_fixture.h"

namespace {

using crosspromo_test::CrossPromoSim;
using crosspromo_test::Entry;

// Plays the full-screen cross-promotion ad on a launched game and checks it from the outside. Each
// test writes its catalogue before calling Start, because Start loads the ad scene and the loader
// picks its entry from those files about half a second later. The ad is then shown either by
// ShowAd on the loader or through AdViewer's rewarded flow, and simulated time is run past the
// ten-second countdown where a test needs the close button. Results are read from the callback's
// answers, the analytics file (Events, searched with Has) and the requests the loopback server
// recorded (Reports).
bool Has(const std::vector<std::string>& events, const std::string& name) {
  return std::find(events.begin(), events.end(), name) != events.end();
}

class CrossPromo : public CrossPromoSim {};

// Start appends the case's reachability after its own fixed "lan", so the "none" case relies on
// the later of two equal settings winning. Both "lan" and "carrier" count as online.
TEST_F(CrossPromo, EventStringsOfAShowOnlineAndOffline) {
  struct Case {
    const char* reachability;
    const char* suffix;
    const char* word;
  };
  for (const Case& c : {Case{"lan", "OwnAdON_DVD_ab", "Online"},
                        Case{"carrier", "OwnAdON_DVD_ab", "Online"},
                        Case{"none", "OwnAdOFF_DVD_ab", "Offline"}}) {
    WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
    Start({{"device.reachability", c.reachability}});
    EXPECT_EQ(Loader().selectedPackageName, "com.a.b");
    ASSERT_EQ(Loader().selectedAdEventString, c.suffix) << c.reachability;

    int answers = 0;
    bool result = false;
    Loader().ShowAd([&](bool ok) {
      ++answers;
      result = ok;
    });
    sim_->RunSeconds(0.5);
    // Half a second in, the view event and the "Clicked" event are both expected although nothing
    // has been pressed yet. The completed event has to wait for the close.
    std::vector<std::string> events = Events();
    EXPECT_TRUE(Has(events, std::string("gView_") + c.suffix)) << c.reachability;
    EXPECT_TRUE(Has(events, std::string("gaeCrossPromoClicked") + c.word)) << c.reachability;
    EXPECT_FALSE(Has(events, std::string("gaeCrossPromoShowCompleted") + c.word));

    // With the 0.5 s above this makes 10.5 s, just past the ten-second countdown, so the close
    // button can be pressed.
    sim_->RunSeconds(10.0);
    ASSERT_TRUE(sim_->ClickButton("btnCrossPromoClose")) << c.reachability;
    sim_->Step(2);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(Has(Events(), std::string("gaeCrossPromoShowCompleted") + c.word));
    // Ends this launch so that the next case boots afresh with its own reachability.
    Quit();
  }
}

TEST_F(CrossPromo, CloseButtonIsOutOfReachUntilTheCountdownEnds) {
  // The 3 s clips are shorter than the 10 s countdown, so the change from video to end card
  // happens before the close button appears.
  WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"}, 3.0);
  Start();
  int answers = 0;
  Loader().ShowAd([&](bool) { ++answers; });
  sim_->Step(1);
  ASSERT_TRUE(Loader().showing());
  eng::GameObject* timer = sim_->Find("TimerText");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetComponent<eng::Text>()->text, "10 s Remaining");

  // Each second: the pill counts down, the X is not there, a tap on it and a direct close
  // both change nothing.
  for (int left = 10; left > 0; --left) {
    // One step after the show the loader still reports 10, and each pass runs one more second: 10,
    // 9, down to 1. After the tenth pass it reports 0.
    EXPECT_EQ(Loader().secondsLeft(), left);
    EXPECT_FALSE(Active("btnCrossPromoClose")) << left;
    EXPECT_FALSE(sim_->ClickButton("btnCrossPromoClose")) << left;
    // Calls the view directly, past the hidden button, so the countdown has to be enforced in the
    // close itself and not only by hiding the X.
    Loader().selectedAdView->TryCloseAd();
    EXPECT_TRUE(Loader().showing()) << left;
    sim_->RunSeconds(1.0);
  }
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(Loader().secondsLeft(), 0);
  EXPECT_TRUE(Active("btnCrossPromoClose"));
  EXPECT_FALSE(Active("TimeIndicator"));

  // The video (3 s) has given way to the end card by now.
  auto* surface = Loader().selectedAdView->videoRawImage->gameObject()->GetComponent<eng::VideoSurface>();
  ASSERT_NE(surface, nullptr);
  // Compares identity: the one surface on the raw image now holds the end card's player. That clip
  // is also 3 s long, yet it must still be playing some seven seconds after the video ended.
  EXPECT_EQ(surface->player.get(), Loader().videoPlayerEndCard.get());
  EXPECT_TRUE(Loader().videoPlayerEndCard->isPlaying());

  ASSERT_TRUE(sim_->ClickButton("btnCrossPromoClose"));
  sim_->Step(2);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(Loader().showing());
  EXPECT_FALSE(Active("btnCrossPromoClose"));
  // A second close after the view went sends nothing more.
  Loader().selectedAdView->TryCloseAd();
  sim_->Step(2);
  EXPECT_EQ(answers, 1);
  // The reports were not cleared in this test, so the single completion covers everything since
  // launch, including the refused closes during the countdown.
  EXPECT_EQ(Count(Reports(), "adshow_complete"), 1);
}

TEST_F(CrossPromo, TwoShowsCountTwiceAndSendTwoStartAndTwoEndReports) {
  WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  Start();
  // Drops whatever the launch itself sent, so that the exact total of four reports below belongs
  // to the two shows.
  ClearReports();
  // The stored counter is compared by difference, so the test does not depend on the value it
  // starts from.
  const int counterBefore = eng::PlayerPrefs::GetInt("CrossPromoAdCounter", 0);
  int trues = 0;
  for (int show = 0; show < 2; ++show) {
    // Adding the bool counts only true answers; a false one would leave the sum short of 2.
    Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo([&](bool ok) { trues += ok; },
                                                         "CoinShort");
    sim_->RunSeconds(10.5);
    ASSERT_TRUE(sim_->ClickButton("btnCrossPromoClose")) << show;
    sim_->RunSeconds(1.0);  // the next promotion is prepared
  }
  EXPECT_EQ(trues, 2);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CrossPromoAdCounter", 0) - counterBefore, 2);
  EXPECT_EQ(Morvik::Networking::getInstance()->total_cross_promo_ad_show_counter, 2);

  const std::vector<RecordedRequest> reports = Reports();
  // Two shows with one start and one completion each make four, so an extra or repeated report
  // fails here.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(Count(reports, "ad_start"), 2);
  EXPECT_EQ(Count(reports, "adshow_complete"), 2);
  for (const RecordedRequest& r : reports) {
    EXPECT_EQ(r.Param("c1"), "com.a.b");
    EXPECT_EQ(r.Param("c2"), "CrossPromo");
    EXPECT_EQ(r.Param("c3"), "3");
    if (r.Param("ad_start") == "1") {
      // The source is the placement passed to the rewarded flow with "AdView" added: "CoinShort"
      // becomes "CoinShortAdView". The same placement begins the flow's own completion event,
      // checked below.
      EXPECT_EQ(r.Param("ad_start_source"), "CoinShortAdView");
    }
    if (r.Param("adshow_complete") == "1") {
      EXPECT_EQ(r.Param("adshow_complete_source"), "CoinShortAdView");
    }
  }
  // The events of the rewarded flow around them.
  const std::vector<std::string> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "CoinShortCrossPromoComplete"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "gaeCrossPromoShowCompletedOnline"), 2);
}

TEST_F(CrossPromo, InstallOpensTheTrackingLinkAndReportsEachPress) {
  WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  Start();
  // The tracking link names this game: AppDelegate's identifier, else the setting.
  EXPECT_EQ(Loader().SetConversionURL("https://s/x?id=com.a.b"),
            "https://s/x?id=com.a.b&referrer=utm_source%3Dcom.morvik.gorgostomp%26utm_medium%3D_"
            "Morvik_AD");
  AppDelegate::sharedManager()->bundleIdentifier = "com.other.id";
  // The suffix is simply appended with "&": the bare "L" comes back as "L&referrer=...", with no
  // question mark put in.
  EXPECT_EQ(Loader().SetConversionURL("L"),
            "L&referrer=utm_source%3Dcom.other.id%26utm_medium%3D_Morvik_AD");
  // The manager is shared, so the identifier is emptied again and the presses below go by the
  // setting.
  AppDelegate::sharedManager()->bundleIdentifier.clear();

  ClearReports();
  Loader().ShowAd([](bool) {});
  sim_->Step(2);
  // Presses are not merged: three presses must give three link events, three store events and
  // three reports.
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(sim_->ClickButton("btnCrossPromoInstall")) << press;
    sim_->Step(1);
  }
  EXPECT_TRUE(Loader().showing()) << "the store button keeps the ad up";
  const std::vector<std::string> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "gURL_OwnAdON_DVD_ab"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "gaeCrossPromoStoreOpenOnline"), 3);
  EXPECT_EQ(Count(Reports(), "install_clicked"), 3);
}

TEST_F(CrossPromo, EmptyOrBrokenCatalogueStillAnswersTheRewardedFlowWithTrue) {
  struct Case {
    const char* what;
    std::string catalogue;
    int warnings;
  };
  // Unreadable text and an empty list each log one warning. A catalogue that lists only this game
  // logs none: its entry is left out because the bundle matches the game's own identifier,
  // whatever its weight.
  for (const Case& c : {Case{"not JSON", "{ads: nope", 1}, Case{"no entries", "{\"ads\":[]}", 1},
                        Case{"only this game",
                             "{\"ads\":[" + Entry("Self", "com.morvik.gorgostomp", 3) + "]}", 0}}) {
    WriteAssets(c.catalogue, {});
    Start();
    EXPECT_EQ(sceneWarnings_, c.warnings) << c.what;
    EXPECT_TRUE(Loader().adsLibrary->allAdsGP.empty()) << c.what;
    EXPECT_FALSE(Loader().adsLibrary->selectedAd.has_value()) << c.what;

    // With no entry selected and no clips on disk the ad still comes up, runs its countdown and
    // can be closed. The rewarded flow therefore gets exactly one answer, and it is true.
    int answers = 0;
    bool result = false;
    Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
        [&](bool ok) {
          ++answers;
          result = ok;
        },
        "PGBoard");
    sim_->RunSeconds(10.5);
    EXPECT_TRUE(Loader().showing()) << c.what;
    ASSERT_TRUE(sim_->ClickButton("btnCrossPromoClose")) << c.what;
    sim_->RunSeconds(1.0);
    EXPECT_EQ(answers, 1) << c.what;
    EXPECT_TRUE(result) << c.what;
    Quit();
  }
}

TEST_F(CrossPromo, TheChineseVersionReadsItsOwnCatalogue) {
  WriteAssets("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  // WriteAssets writes only AdsGP.json, so this file is added by hand, after that call has created
  // the Ads folder. Beta and Gamma get no clips, and they are listed all the same.
  std::ofstream(assets_.path() + "/Ads/AdsGP_CN.json")
      << "{\"ads\":[" << Entry("Beta", "com.c.d", 1) << "," << Entry("Gamma", "com.e.f", 1) << "]}";
  Start({{"app.identifier", "cn.morvik.gorgostomp"}});
  // Two entries against the single one in AdsGP.json show which file was read. The assertion also
  // guards the index below.
  ASSERT_EQ(Loader().adsLibrary->allAdsGP.size(), 2u);
  EXPECT_EQ(Loader().adsLibrary->allAdsGP[0].name, "Beta");
}

}  // namespace
