// The two small promotions: the rectangle driven by AdLoader (one start report per showing, a
// tap reports install_clicked and keeps it up, a uniform pick, the host that ties it to a
// screen) and the self-contained mini panel (polling, close, open, removal; no reports).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/anim.h"
#include "engine/prefs/prefs.h"
#include "game/ads/ads_library.h"
#include "game/ads/ads_loader_mini.h"
#include "tests/game/ads/cross_promo_fixture.h"

namespace {

using crosspromo_test::CrossPromoSim;
using crosspromo_test::Entry;

// Exercises the two small promotions on a launched game. StartWith writes the catalogue, boots and
// clears the reports, so the counts begin at zero. The rectangle is driven by AdLoader's show and
// stop calls, or by a CPMiniRectHost that follows its screen, and is judged by whether CPPanel is
// active and by the reports that reach the server. The mini panel is built under a canvas made
// here, has its own player and callback, and must leave no reports or analytics events.
eng::Transform* TestCanvas() {
  eng::GameObject* go = eng::GameObject::Create("TestCanvas");
  eng::RectTransform::Of(go);
  go->AddComponent<eng::Canvas>();
  return go->transform();
}

class MiniAds : public CrossPromoSim {
 protected:
  void StartWith(const std::string& catalogue, const std::vector<std::string>& folders) {
    WriteAssets(catalogue, folders);
    Start();
    // Must come after Start, since anything sent during the launch would upset the exact report
    // counts in the tests.
    ClearReports();
  }
};

TEST_F(MiniAds, RectangleSendsOneStartReportWhilePlayingAndATapKeepsItUp) {
  StartWith("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  Morvik::AdLoader& loader = Loader();
  // The loader has prepared this player during Start, before any show is asked for.
  ASSERT_TRUE(loader.videoPlayerCPMiniRect->isPrepared());
  const int counter = eng::PlayerPrefs::GetInt("CrossPromoAdCounter", 0);

  // Three requests, two in one frame and one during play, count as one showing: one start report
  // and one step of the counter.
  loader.ShowCrossPromoMiniAd();
  loader.ShowCrossPromoMiniAd();  // the same frame
  sim_->Step(2);
  loader.ShowCrossPromoMiniAd();  // while it plays
  sim_->Step(2);
  EXPECT_TRUE(loader.currentlyShowingCrossPromoMiniRect);
  EXPECT_TRUE(Active("CPPanel"));
  EXPECT_TRUE(loader.videoPlayerCPMiniRect->isPlaying());
  std::vector<RecordedRequest> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Param("ad_start"), "1");
  EXPECT_EQ(reports[0].Param("ad_start_source"), "HomePanel");
  EXPECT_EQ(reports[0].Param("c1"), "com.a.b");
  EXPECT_EQ(reports[0].Param("c2"), "CrossPromoMini");
  EXPECT_EQ(eng::PlayerPrefs::GetInt("CrossPromoAdCounter", 0) - counter, 1);

  ASSERT_TRUE(sim_->ClickButton("btnCrossPromoMini"));
  sim_->Step(1);
  EXPECT_TRUE(Active("CPPanel")) << "a tap keeps the rectangle up";
  reports = Reports();
  // Reports returns everything since the last clear, so the tap makes the list grow from 1 to 2
  // and its report is the second entry.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].Param("install_clicked"), "1");
  const std::vector<std::string> events = Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "gaeCrossPromoStoreOpenOnline"), events.end());

  // Stop hides and rewinds; a new showing is a new start report.
  sim_->RunSeconds(0.5);
  // The checks that follow run without a step in between, so hiding, stopping and rewinding must
  // all happen within the call.
  loader.StopCrossPromoMiniVideo();
  EXPECT_FALSE(Active("CPPanel"));
  EXPECT_FALSE(loader.videoPlayerCPMiniRect->isPlaying());
  // The player ran for half a second before the stop, so zero here comes from the rewind.
  EXPECT_EQ(loader.videoPlayerCPMiniRect->time(), 0.0);
  loader.StopCrossPromoMiniVideo();  // not showing: nothing
  loader.ShowCrossPromoMiniAd();
  sim_->Step(2);
  // One start from the first showing and one from this one; the stop while hidden neither sent a
  // report nor blocked the new showing.
  EXPECT_EQ(Count(Reports(), "ad_start"), 2);
}

TEST_F(MiniAds, RectanglePicksUniformlyWithoutTheWeights) {
  // By weight, 9 against 0, Beta could never be drawn, so seeing it at all proves that the
  // rectangle ignores the weights.
  StartWith("{\"ads\":[" + Entry("Alpha", "com.a.b", 9) + "," + Entry("Beta", "com.c.d", 0) + "]}",
            {"Alpha", "Beta"});
  std::set<std::string> picked;
  // Stops as soon as both names have come up. With two equally likely entries, forty draws that
  // all give the same name have a chance of about 2 in a million million.
  for (int i = 0; i < 40 && picked.size() < 2; ++i) {
    Loader().SelectCrossPromoMiniAd(0.0f);
    sim_->Step(2);
    picked.insert(Loader().adsLibrary->CPMini_SelectedAd->name);
  }
  EXPECT_EQ(picked, (std::set<std::string>{"Alpha", "Beta"}));
  // The full-screen pick never takes the weight-0 entry.
  EXPECT_EQ(Loader().adsLibrary->selectedAd->name, "Alpha");
}

TEST_F(MiniAds, RectangleWithAnEmptyCatalogueNeverShows) {
  StartWith("{\"ads\":[]}", {});
  // Unlike the full-screen ad, which appears even without an entry, the rectangle stays hidden,
  // leaves its flag unset and reports nothing.
  Loader().ShowCrossPromoMiniAd();
  sim_->Step(3);
  EXPECT_FALSE(Loader().currentlyShowingCrossPromoMiniRect);
  EXPECT_FALSE(Active("CPPanel"));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MiniAds, HostShowsTheRectangleWhileItsScreenIsUp) {
  StartWith("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  eng::GameObject* screen = eng::GameObject::Create("StartScreen", TestCanvas());
  // From here on the test never calls the loader's show or stop itself; the host does so as its
  // screen comes and goes.
  screen->AddComponent<Morvik::CPMiniRectHost>();
  sim_->Step(3);
  EXPECT_TRUE(Active("CPPanel"));
  sim_->RunSeconds(2.0);
  // The clip lasts 1 s, so these two seconds run past its end, and playing on must not count as a
  // new showing.
  EXPECT_EQ(Count(Reports(), "ad_start"), 1) << "one report however long it stays up";
  screen->SetActive(false);  // the run starts
  sim_->Step(1);
  EXPECT_FALSE(Active("CPPanel"));
  EXPECT_FALSE(Loader().currentlyShowingCrossPromoMiniRect);
  screen->SetActive(true);  // back on the start screen
  sim_->Step(3);
  EXPECT_TRUE(Active("CPPanel"));
  EXPECT_EQ(Count(Reports(), "ad_start"), 2);
  // CPPanel is not part of this screen and would outlive it, so the host has to stop the rectangle
  // on destruction as well as on deactivation.
  eng::Object::Destroy(screen);  // the scene goes
  sim_->Step(1);
  EXPECT_FALSE(Active("CPPanel"));
  EXPECT_FALSE(Loader().currentlyShowingCrossPromoMiniRect);
}

TEST_F(MiniAds, MiniPanelPollsShowsClosesAndGoes) {
  StartWith("{\"ads\":[" + Entry("Alpha", "com.a.b", 1) + "]}", {"Alpha"});
  // The launch may already have logged events, so the later check compares with this number and
  // not with zero.
  const size_t eventsBefore = Events().size();
  eng::GameObject* panel = Morvik::MakeMiniPanel(TestCanvas());
  ASSERT_NE(panel, nullptr);
  sim_->Step(1);
  EXPECT_FALSE(Active("PortraitContainer")) << "hidden until its video is prepared";
  sim_->RunSeconds(0.5);
  ASSERT_TRUE(Active("PortraitContainer"));
  Morvik::AdsLoaderMini* mini = Morvik::AdsLoaderMini::Instance.get();
  ASSERT_NE(mini, nullptr);
  EXPECT_TRUE(mini->videoPlayerAd->isPlaying());
  EXPECT_EQ(mini->selectedAdView->lblGameName->text, "Alpha");
  EXPECT_EQ(mini->selectedAdView->adType, "rewarded");

  // A tap opens the store; nothing is reported or logged.
  ASSERT_TRUE(sim_->ClickButton("btnMiniAdOpen"));
  sim_->Step(1);

  // Closing after StartShowAd calls no outside callback and leaves none stored.
  EXPECT_FALSE(mini->RewardedAdCompleteCallback);
  ASSERT_TRUE(sim_->ClickButton("btnMiniAdClose"));
  sim_->Step(1);
  EXPECT_FALSE(mini->RewardedAdCompleteCallback);
  EXPECT_FALSE(mini->videoPlayerAd->isPlaying());
  EXPECT_FALSE(Active("PortraitContainer"));
  EXPECT_TRUE(Reports().empty());
  // Covers the whole round of showing, tapping the store button and closing.
  EXPECT_EQ(Events().size(), eventsBefore);

  // ShowAd's callback is answered once by the close.
  int answers = 0;
  // Shows the panel again after a close, this time with a callback. There is no countdown here:
  // the close button works 0.2 s later.
  mini->ShowAd([&](bool ok) { answers += ok; });
  sim_->RunSeconds(0.2);
  ASSERT_TRUE(Active("PortraitContainer"));
  ASSERT_TRUE(sim_->ClickButton("btnMiniAdClose"));
  sim_->Step(1);
  EXPECT_EQ(answers, 1);
  // The first close used up the callback, so closing again must leave the count at 1.
  mini->selectedAdView->TryCloseAd();
  EXPECT_EQ(answers, 1);

  // Taken before the removal, because the reference turns empty when the object is destroyed,
  // whereas the plain pointer could not be checked afterwards.
  eng::Ref<eng::GameObject> ref(panel);
  mini->RemoveSmallAdPanel();
  sim_->Step(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(Morvik::AdsLoaderMini::Instance);
}

TEST_F(MiniAds, MiniPanelWithNothingToShowKeepsPollingHidden) {
  StartWith("", {});  // no catalogue file
  Morvik::MakeMiniPanel(TestCanvas());
  sim_->RunSeconds(2.0);
  EXPECT_FALSE(Active("PortraitContainer"));
  // Two seconds without a catalogue do not make the panel remove itself; it stays alive, hidden
  // and with its player stopped.
  ASSERT_TRUE(Morvik::AdsLoaderMini::Instance);
  EXPECT_FALSE(Morvik::AdsLoaderMini::Instance->videoPlayerAd->isPlaying());
}

}  // namespace
