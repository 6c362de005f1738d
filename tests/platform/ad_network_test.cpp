// The stand-in ad network on a real headless engine: delivery, loads, expiry, shows and their
// errors, the rewarded and interstitial timelines with every event-order knob, clicks, banners,
// bad settings and missing creatives.
#include "platform/ads/ads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trace.h"

namespace {

using plat::ads::AdEvent;
using plat::ads::AdNetwork;
using plat::ads::AdNetworkLaunch;
using plat::ads::EventKind;
using plat::ads::Format;

// The load cases below reject 85 letters, and also 86 characters ending in a dash, both as an
// invalid key. This one has the accepted length and holds letters alone.
const std::string kKey(86, 'k');
// Known to the network without any units setting, like the interstitial unit below. A case that
// sets ads.network.units replaces that list, and this unit then fails as unknown.
const std::string kRewarded = "6d2b90f7e4a1c35b";
const std::string kInterstitial = "a3c07e5b21f94d68";

using Settings = std::map<std::string, std::string>;

// Fast, full fill and short timelines; a case overrides what it tests.
Settings Fast(Settings overrides = {}) {
  // Minimum and maximum load times are equal, so the latency is exactly 0.05 s and not a random
  // value in a range. A fill rate of 1 makes a load certain to succeed, which the load helpers of
  // the fixture rely on.
  Settings s = {
      {"ads.network.init_seconds", "0.1"},       {"ads.network.load_seconds_min", "0.05"},
      {"ads.network.load_seconds_max", "0.05"},  {"ads.network.fill_rate", "1"},
      {"ads.network.rewarded_seconds", "2"},     {"ads.network.interstitial_seconds", "1"},
  };
  // Overrides are written last, so a case's value replaces the one above, and keys not listed
  // there are added.
  for (const auto& [k, v] : overrides) s[k] = v;
  return s;
}

// Joins the event names with commas in order of arrival, such as "displayed,hidden", and gives an
// empty string for no events. One comparison therefore checks the count, the kinds and the order
// together.
std::string Kinds(const std::vector<AdEvent>& events) {
  std::string out;
  for (const AdEvent& e : events) {
    if (!out.empty()) out += ",";
    out += plat::ads::EventName(e.kind);
  }
  return out;
}

// Runs one launch of the ad network on a headless engine and records what it sends in events_. A
// test calls Boot, drives the network through its static calls, steps the Sim so that queued
// events are delivered, then compares events_ and AdNetwork::Screen(). Settings, the resource root
// and the network are process-wide, so SetUp and TearDown reset them around each launch. Table
// tests call that pair themselves between cases.
class AdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Settings::Clear();
    // Remembered because UseCreatives points the root at a temporary folder; TearDown puts this
    // one back, so a later SetUp reads the real root again.
    root_ = eng::Resources::root();
  }
  void TearDown() override {
    // Goes before the launch is dropped, since the subscribed handler writes to this fixture. An
    // id of 0 means that no subscription was made.
    if (id_) AdNetwork::Unsubscribe(id_);
    // The launch is dropped while the engine it was created on still exists, the reverse of the
    // order in Boot.
    launch_.reset();
    sim_.reset();
    eng::Resources::SetRoot(root_);
    eng::Settings::Clear();
  }

  // A launch of the game with these settings, the SDK key set, and the network initialised.
  void Boot(const Settings& settings, const std::string& key = kKey, bool initialize = true) {
    // TearDown leaves events_ as it was, so a second launch in the same test must start from an
    // empty record here.
    events_.clear();
    // The settings are in place before the Sim and the launch are created, so both start with
    // them.
    for (const auto& [k, v] : settings) eng::Settings::Set(k, v);
    sim_ = std::make_unique<Sim>();
    launch_ = std::make_unique<AdNetworkLaunch>();
    // Subscribed before InitializeSdk, so that the initialised event is recorded too and can be
    // checked below.
    id_ = AdNetwork::Subscribe([this](const AdEvent& e) { events_.push_back(e); });
    AdNetwork::SetSdkKey(key);
    if (!initialize) return;
    AdNetwork::InitializeSdk();
    ASSERT_TRUE(sim_->RunUntil([] { return AdNetwork::IsInitialized(); }, 5.0));
    // One more frame lets the event be delivered after the state has changed. Exactly one event is
    // expected, and it is cleared so that a test sees just what its own calls cause.
    sim_->Step();
    ASSERT_EQ(Kinds(events_), "initialized");
    events_.clear();
  }

  // Steps until an event of `kind` has arrived; false after `seconds`.
  bool WaitFor(EventKind kind, double seconds = 5.0) {
    // Looks through the whole record, so an event of this kind that is already there ends the wait
    // at once. Clear events_ first when a new one is meant.
    return sim_->RunUntil(
        [&] {
          for (const AdEvent& e : events_) {
            if (e.kind == kind) return true;
          }
          return false;
        },
        seconds);
  }

  // Needs a booted launch whose settings let the unit fill. It ends with an empty record, so the
  // checks after it start from the show and not from the load. Events left from an earlier show
  // are dropped here as well.
  void LoadRewarded() {
    AdNetwork::LoadRewardedAd(kRewarded);
    ASSERT_TRUE(WaitFor(EventKind::Loaded));
    ASSERT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded));
    events_.clear();
  }

  void LoadInterstitial() {
    AdNetwork::LoadInterstitial(kInterstitial);
    ASSERT_TRUE(WaitFor(EventKind::Loaded));
    events_.clear();
  }

  // Writes a creative folder under a resource root of the test's own.
  void UseCreatives(const std::map<std::string, std::string>& creativeJsonById) {
    // Call it before Boot, as both users do. An empty map still creates the folder and moves the
    // root, which gives a network with no creatives at all.
    assets_ = std::make_unique<TempDir>("gs-adnet");
    std::filesystem::create_directories(assets_->file("adnetwork"));
    for (const auto& [id, json] : creativeJsonById) {
      std::filesystem::create_directories(assets_->file("adnetwork/" + id));
      // The folder has to exist first, because a file stream does not create one. The stream is a
      // temporary, so the file is closed and complete at the end of this statement.
      std::ofstream(assets_->file("adnetwork/" + id + "/creative.json")) << json;
    }
    eng::Resources::SetRoot(assets_->path());
  }

  std::unique_ptr<Sim> sim_;
  // Declared after sim_, so on destruction it goes first, as in TearDown.
  std::unique_ptr<AdNetworkLaunch> launch_;
  std::unique_ptr<TempDir> assets_;
  std::vector<AdEvent> events_;
  int id_ = 0;
  std::string root_;
};

// Pins the delivery rule that the other tests build on: a call into the network queues its events
// and a later frame hands them out. A handler may therefore call the network again without being
// re-entered.
TEST_F(AdNetworkTest, EventsNeverArriveInsideTheCallThatCausedThem) {
  Boot(Fast(), kKey, false);
  AdNetwork::InitializeSdk();
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(AdNetwork::IsInitialized());
  ASSERT_TRUE(WaitFor(EventKind::SdkInitialized));
  events_.clear();

  // Errors found in the call come at the next pump, not inside it.
  AdNetwork::ShowRewardedAd(kRewarded);
  // Unlike the failed show, an unknown unit is reported after the load latency of 0.05 s. That is
  // why one Step gives just the display failure, and the load failure has to be waited for.
  AdNetwork::LoadRewardedAd("no-such-unit");
  EXPECT_TRUE(events_.empty());
  sim_->Step();
  EXPECT_EQ(Kinds(events_), "display_failed");
  ASSERT_TRUE(WaitFor(EventKind::LoadFailed));
  EXPECT_EQ(Kinds(events_), "display_failed,load_failed");

  // A handler that calls the SDK gets that call's events at a later pump.
  events_.clear();
  std::vector<std::string> seen;
  int inner = AdNetwork::Subscribe([&](const AdEvent& e) {
    seen.push_back(plat::ads::EventName(e.kind));
    // The size check lets just the first failure trigger another show. Without it each failure
    // would cause the next one, a new event at every pump.
    if (e.kind == EventKind::DisplayFailed && seen.size() == 1) {
      AdNetwork::ShowInterstitial(kInterstitial);
      // Still 1 straight after the nested call: its failure has been queued and has not run this
      // handler a second time.
      EXPECT_EQ(seen.size(), 1u);
    }
  });
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->Step();
  EXPECT_EQ(seen, std::vector<std::string>{"display_failed"});
  sim_->Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"display_failed", "display_failed"}));
  // The handler holds references to locals of this test, while the launch lives on until TearDown,
  // so it must be removed before they go out of scope.
  AdNetwork::Unsubscribe(inner);
}

TEST_F(AdNetworkTest, LoadsAnswerAfterTheLatencyWithTheUnitsFillRate) {
  struct Case {
    const char* name;
    Settings settings;
    std::string key;
    std::string unit;
    bool initialize;
    EventKind kind;
    int code;
  };
  // Fill rates are 0 or 1 so that no result depends on chance. A rate with the unit's id appended
  // wins over the general rate in both directions: general 1 with unit 0 gives no fill, and
  // general 0 with unit 1 loads. The key with a dash is 86 characters long, so its length is right
  // and just the character is wrong.
  const std::vector<Case> cases = {
      {"full fill", Fast(), kKey, kRewarded, true, EventKind::Loaded, plat::ads::kNoError},
      {"no fill", Fast({{"ads.network.fill_rate", "0"}}), kKey, kRewarded, true,
       EventKind::LoadFailed, plat::ads::kNoFill},
      {"unit rate over the default",
       Fast({{"ads.network.fill_rate", "1"}, {"ads.network.fill_rate." + kRewarded, "0"}}),
       kKey, kRewarded, true, EventKind::LoadFailed, plat::ads::kNoFill},
      {"the other unit keeps the default",
       Fast({{"ads.network.fill_rate", "1"}, {"ads.network.fill_rate." + kRewarded, "0"}}),
       kKey, kInterstitial, true, EventKind::Loaded, plat::ads::kNoError},
      {"unit rate 1 over default 0",
       Fast({{"ads.network.fill_rate", "0"}, {"ads.network.fill_rate." + kRewarded, "1"}}),
       kKey, kRewarded, true, EventKind::Loaded, plat::ads::kNoError},
      {"unknown unit", Fast(), kKey, "0000000000000000", true, EventKind::LoadFailed,
       plat::ads::kUnknownUnit},
      {"units setting replaces the list", Fast({{"ads.network.units", "u1, u2"}}), kKey,
       kRewarded, true, EventKind::LoadFailed, plat::ads::kUnknownUnit},
      {"a unit from the setting", Fast({{"ads.network.units", "u1, u2"}}), kKey, "u2", true,
       EventKind::Loaded, plat::ads::kNoError},
      {"key too short", Fast(), std::string(85, 'k'), kRewarded, true, EventKind::LoadFailed,
       plat::ads::kInvalidSdkKey},
      {"key with a bad character", Fast(), std::string(85, 'k') + "-", kRewarded, true,
       EventKind::LoadFailed, plat::ads::kInvalidSdkKey},
      {"no key", Fast(), "", kRewarded, true, EventKind::LoadFailed, plat::ads::kInvalidSdkKey},
      {"before initialisation", Fast(), kKey, kRewarded, false, EventKind::LoadFailed,
       plat::ads::kNotInitialized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = c.settings;
    // Set after the case's own settings, so every case has a latency of exactly 0.5 s. Nothing may
    // arrive by 0.4 s and one answer must be there by 0.6 s. This covers the error cases too: a
    // bad key or a missing initialisation also answers after the latency.
    s["ads.network.load_seconds_min"] = "0.5";
    s["ads.network.load_seconds_max"] = "0.5";
    // Boot expects initialisation to succeed even with a bad key; the key error shows up at the
    // load.
    Boot(s, c.key, c.initialize);
    const bool interstitial = c.unit == kInterstitial;
    if (interstitial) AdNetwork::LoadInterstitial(c.unit);
    else AdNetwork::LoadRewardedAd(c.unit);
    sim_->RunSeconds(0.4);
    EXPECT_TRUE(events_.empty()) << Kinds(events_);
    sim_->RunSeconds(0.2);
    ASSERT_EQ(events_.size(), 1u) << Kinds(events_);
    EXPECT_EQ(events_[0].kind, c.kind);
    EXPECT_EQ(events_[0].errorCode, c.code);
    EXPECT_EQ(events_[0].unit, c.unit);
    EXPECT_EQ(events_[0].format, interstitial ? Format::Interstitial : Format::Rewarded);
    const bool ready = interstitial ? AdNetwork::IsInterstitialReady(c.unit)
                                    : AdNetwork::IsRewardedAdReady(c.unit);
    EXPECT_EQ(ready, c.kind == EventKind::Loaded);
    // Ready is per format: the same unit is not a ready ad of the other kind.
    EXPECT_FALSE(interstitial ? AdNetwork::IsRewardedAdReady(c.unit)
                              : AdNetwork::IsInterstitialReady(c.unit));
    // The test framework runs this pair once per test, so the loop runs it by hand to give the
    // next case a new launch with no settings left over.
    TearDown();
    SetUp();
    events_.clear();
  }
}

TEST_F(AdNetworkTest, ALoadWhileReadyAnswersAtOnceAndWhileLoadingIsIgnored) {
  Boot(Fast({{"ads.network.load_seconds_min", "0.5"}, {"ads.network.load_seconds_max", "0.5"}}));
  AdNetwork::LoadRewardedAd(kRewarded);
  sim_->RunSeconds(0.2);
  AdNetwork::LoadRewardedAd(kRewarded);  // still loading: ignored
  // Runs to 1.2 s in all. Had the second request at 0.2 s started its own load, a second answer
  // would have come at about 0.7 s.
  sim_->RunSeconds(1.0);
  EXPECT_EQ(Kinds(events_), "loaded");
  events_.clear();
  AdNetwork::LoadRewardedAd(kRewarded);  // ready: answered at the next pump, ad kept
  // A single frame is far shorter than the 0.5 s latency, so this answer cannot come from a new
  // load.
  sim_->Step();
  EXPECT_EQ(Kinds(events_), "loaded");
  EXPECT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded));
}

TEST_F(AdNetworkTest, AReadyAdExpiresAndIsReportedAsAFailedLoad) {
  // The ad lives for 1 s after loading: at 0.8 s it is still ready and nothing has been sent. The
  // expiry then arrives without any call from the game, and a show after it fails as not ready.
  Boot(Fast({{"ads.network.expiry_seconds", "1"}}));
  LoadRewarded();
  sim_->RunSeconds(0.8);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(AdNetwork::IsRewardedAdReady(kRewarded));
  ASSERT_TRUE(WaitFor(EventKind::LoadFailed));
  EXPECT_EQ(Kinds(events_), "load_failed");
  EXPECT_EQ(events_[0].errorCode, plat::ads::kExpired);
  EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
  events_.clear();
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->Step();
  ASSERT_EQ(Kinds(events_), "display_failed");
  EXPECT_EQ(events_[0].errorCode, plat::ads::kNotReady);
  // It loads again like any unit.
  events_.clear();
  LoadRewarded();
}

TEST_F(AdNetworkTest, ShowErrorsFailAtOnceAndSendNothingElse) {
  struct Case {
    const char* name;
    Settings settings;
    bool load;           // a rewarded ad is loaded first
    bool otherShowing;   // an interstitial is on screen at the show
    int code;
    bool stillReady;     // the rewarded ad is kept
  };
  // The last column shows what a failed show costs. When another ad is on screen the rewarded ad
  // is kept for later, but a display failure uses it up.
  const std::vector<Case> cases = {
      {"nothing loaded", Fast(), false, false, plat::ads::kNotReady, false},
      {"another ad on screen", Fast(), true, true, plat::ads::kAlreadyShowing, true},
      {"display failure", Fast({{"ads.network.display_failure_rate", "1"}}), true, false,
       plat::ads::kDisplayFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.settings);
    if (c.load) LoadRewarded();
    if (c.otherShowing) {
      // The interstitial has to be really on screen, with its own event cleared, so that the
      // failure below is the single event left to compare.
      LoadInterstitial();
      AdNetwork::ShowInterstitial(kInterstitial);
      sim_->Step();
      ASSERT_EQ(Kinds(events_), "displayed");
      events_.clear();
    }
    AdNetwork::ShowRewardedAd(kRewarded);
    // The wait is twice the 2 s countdown, so a failed show that had started a countdown anyway
    // would give itself away by a reward event.
    sim_->RunSeconds(4.0);  // past the rewarded countdown
    ASSERT_EQ(Kinds(events_), "display_failed");
    EXPECT_EQ(events_[0].errorCode, c.code);
    EXPECT_EQ(events_[0].format, Format::Rewarded);
    EXPECT_EQ(AdNetwork::IsRewardedAdReady(kRewarded), c.stillReady);
    EXPECT_EQ(AdNetwork::Screen().showing, c.otherShowing);
    if (c.otherShowing) {
      EXPECT_EQ(AdNetwork::Screen().format, Format::Interstitial);
    }
    TearDown();
    SetUp();
    events_.clear();
  }
}

TEST_F(AdNetworkTest, RewardedTimelineUnderEveryEventOrderKnob) {
  struct Case {
    const char* name;
    Settings settings;
    double closeAfter;     // seconds after the show that the close button is pressed
    const char* expected;  // the events after "displayed", in order
  };
  // The countdown is 2 s, so closing at 3 s has earned the reward and closing at 1 s has not. With
  // the drop rate at 1 an earned reward sends no event. With the duplicate rate at 1 it sends two,
  // both on the same side of the hidden event.
  const std::vector<Case> cases = {
      {"reward before hidden", Fast(), 3.0, "reward_received,hidden"},
      {"reward after hidden", Fast({{"ads.network.reward_order", "after_hidden"}}), 3.0,
       "hidden,reward_received"},
      {"closed early", Fast(), 1.0, "hidden"},
      {"closed early, after-hidden order", Fast({{"ads.network.reward_order", "after_hidden"}}),
       1.0, "hidden"},
      {"reward dropped", Fast({{"ads.network.reward_drop_rate", "1"}}), 3.0, "hidden"},
      {"reward dropped, after hidden",
       Fast({{"ads.network.reward_drop_rate", "1"}, {"ads.network.reward_order", "after_hidden"}}),
       3.0, "hidden"},
      {"reward twice", Fast({{"ads.network.reward_duplicate_rate", "1"}}), 3.0,
       "reward_received,reward_received,hidden"},
      {"reward twice, after hidden",
       Fast({{"ads.network.reward_duplicate_rate", "1"},
             {"ads.network.reward_order", "after_hidden"}}),
       3.0, "hidden,reward_received,reward_received"},
      {"late hidden", Fast({{"ads.network.late_hidden_rate", "1"}}), 3.0,
       "reward_received,hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.settings);
    LoadRewarded();
    AdNetwork::ShowRewardedAd(kRewarded);
    // The screen state changes inside the show call, while the event waits for the next frame.
    EXPECT_TRUE(AdNetwork::Screen().showing);
    EXPECT_TRUE(events_.empty());
    sim_->Step();
    ASSERT_EQ(Kinds(events_), "displayed");
    events_.clear();
    EXPECT_TRUE(AdNetwork::Screen().closable);  // rewarded: closable from the start
    EXPECT_NEAR(AdNetwork::Screen().secondsLeft, 2.0, 0.1);

    sim_->RunSeconds(c.closeAfter);
    // Follows the countdown alone. In the dropped cases the screen still says the reward was
    // earned although no reward event is sent.
    const bool earned = c.closeAfter > 2.0;
    EXPECT_EQ(AdNetwork::Screen().rewardEarned, earned);
    if (earned) {
      EXPECT_EQ(AdNetwork::Screen().secondsLeft, 0.0);
    }
    ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
    // The ad leaves the screen with the click itself, even when its hidden event is set to come
    // late.
    EXPECT_FALSE(AdNetwork::Screen().showing);
    sim_->RunSeconds(3.0);  // past any late hidden
    EXPECT_EQ(Kinds(events_), c.expected);
    EXPECT_EQ(eng::GameObject::Find(plat::ads::kOverlayName), nullptr);
    TearDown();
    SetUp();
    events_.clear();
  }
}

TEST_F(AdNetworkTest, LateHiddenComesLateHiddenSecondsAfterTheClose) {
  Boot(Fast({{"ads.network.late_hidden_rate", "1"}, {"ads.network.late_hidden_seconds", "1"}}));
  LoadInterstitial();
  AdNetwork::ShowInterstitial(kInterstitial);
  // 1.5 s is past the 1 s wait of the interstitial, so its close button is there to press.
  sim_->RunSeconds(1.5);
  events_.clear();
  ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
  // The hidden event is due 1 s after the close: nothing at 0.8 s, and it has come by 1.2 s.
  sim_->RunSeconds(0.8);
  EXPECT_TRUE(events_.empty()) << Kinds(events_);
  sim_->RunSeconds(0.4);
  EXPECT_EQ(Kinds(events_), "hidden");
}

TEST_F(AdNetworkTest, InterstitialCloseButtonAppearsAfterItsWait) {
  Boot(Fast({{"ads.network.interstitial_seconds", "1"}}));
  LoadInterstitial();
  AdNetwork::ShowInterstitial(kInterstitial);
  sim_->RunSeconds(0.5);
  EXPECT_FALSE(AdNetwork::Screen().closable);
  // The click finds no usable button at 0.5 s of the 1 s wait, so it returns false and the ad
  // stays. At 1.1 s the ad can be closed.
  EXPECT_FALSE(sim_->ClickButton(plat::ads::kCloseButtonName));
  EXPECT_TRUE(AdNetwork::Screen().showing);
  sim_->RunSeconds(0.6);
  EXPECT_TRUE(AdNetwork::Screen().closable);
  // The ad waits for the player: it stays up with the button there.
  sim_->RunSeconds(5.0);
  EXPECT_TRUE(AdNetwork::Screen().showing);
  EXPECT_EQ(Kinds(events_), "displayed");
  ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
  sim_->Step();
  EXPECT_EQ(Kinds(events_), "displayed,hidden");
  EXPECT_FALSE(AdNetwork::IsInterstitialReady(kInterstitial));  // used up
}

TEST_F(AdNetworkTest, TheAdKeepsTimeWhileTheGameIsPausedOrSlowed) {
  Boot(Fast());
  LoadRewarded();
  // With a time scale of 0 the game clock stops, yet the 2 s countdown must finish within the 2.5
  // s run below.
  eng::Time::timeScale = 0.0f;
  const float gameTime = eng::Time::time;
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->RunSeconds(2.5);
  EXPECT_EQ(eng::Time::time, gameTime);  // the game stood still
  EXPECT_TRUE(AdNetwork::Screen().rewardEarned);
  eng::Time::timeScale = 0.25f;  // slow motion
  events_.clear();
  // The first ad has to be closed and a new one loaded, because a show while another ad is up
  // fails.
  ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
  LoadRewarded();
  AdNetwork::ShowRewardedAd(kRewarded);
  // At a scale of 0.25 these 2.1 s are about 0.5 s of game time. The reward can be earned here
  // just because the 2 s countdown ignores the scale.
  sim_->RunSeconds(2.1);
  EXPECT_TRUE(AdNetwork::Screen().rewardEarned);
  // The time scale is static state, so it is put back to normal speed before the test ends.
  eng::Time::timeScale = 1.0f;
}

TEST_F(AdNetworkTest, AClickSendsClickedAndOpensTheStoreLinkAndTheAdStaysUp) {
  // With a single creative in the folder, the ad on screen must be this one.
  UseCreatives({{"gamea", R"({"id":"gamea","title":"Game A","rating":4.5,)"
                          R"("storeLink":"https://play.google.com/store/apps/details?id=com.example.gamea"})"}});
  TempDir traceDir;
  eng::Settings::Set("device.open_url", "log");
  Boot(Fast());
  ASSERT_TRUE(eng::Trace::Open(traceDir.file("t.jsonl")));
  LoadRewarded();
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->Step();
  EXPECT_EQ(AdNetwork::Screen().creative, "gamea");
  // Both the install button and the picture itself lead to the store. The two clicks account for
  // the two open_url lines expected in the trace.
  for (const char* button : {plat::ads::kInstallButtonName, "AdCreative"}) {
    SCOPED_TRACE(button);
    events_.clear();
    ASSERT_TRUE(sim_->ClickButton(button));
    EXPECT_TRUE(events_.empty());
    sim_->Step();
    ASSERT_EQ(Kinds(events_), "clicked");
    EXPECT_EQ(events_[0].creative, "gamea");
    EXPECT_TRUE(AdNetwork::Screen().showing);
  }
  eng::Trace::Close();
  const auto trace = gs::testing::ReadTrace(traceDir.file("t.jsonl"));
  const auto opened = trace.Of("open_url");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].at("url"), "https://play.google.com/store/apps/details?id=com.example.gamea");
  // Every call and event is an "ad" line.
  bool sawClickEvent = false, sawShowCall = false;
  for (const auto& line : trace.Of("ad")) {
    ASSERT_TRUE(line.contains("type") && line.contains("unit") && line.contains("result"));
    if (line.at("step") == "sdk.clicked") sawClickEvent = true;
    if (line.at("step") == "sdk.show" && line.at("result") == "displayed") sawShowCall = true;
  }
  EXPECT_TRUE(sawClickEvent);
  EXPECT_TRUE(sawShowCall);
}

TEST_F(AdNetworkTest, TheOverlayBlocksTouchesBeneathIt) {
  Boot(Fast());
  LoadRewarded();
  AdNetwork::ShowRewardedAd(kRewarded);
  sim_->Step();
  auto* overlay = eng::GameObject::Find(plat::ads::kOverlayName);
  ASSERT_NE(overlay, nullptr);
  auto* canvas = overlay->GetComponent<eng::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 30000);
  // A game button under the ad does not get the tap.
  auto* gameCanvasObject = eng::GameObject::Create("GameCanvas");
  auto* gameCanvas = gameCanvasObject->AddComponent<eng::Canvas>();
  // Below the overlay's 30000, so the overlay lies on top although this canvas was created later.
  // The button is stretched over its canvas so that it would get the taps if nothing covered it.
  gameCanvas->sortingOrder = 20000;
  auto* gameButtonObject = eng::GameObject::Create("GameButton", gameCanvasObject->transform());
  eng::RectTransform::Of(gameButtonObject)->Stretch();
  gameButtonObject->AddComponent<eng::Image>();
  int clicks = 0;
  gameButtonObject->AddComponent<eng::Button>()->onClick.AddListener([&] { ++clicks; });
  sim_->Tap({360.0f, 640.0f});
  sim_->Tap({20.0f, 300.0f});
  EXPECT_EQ(clicks, 0);
  // The overlay hangs under the network's host, which belongs to no scene.
  auto* host = eng::GameObject::Find("AdNetwork");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(overlay->transform()->parent(), host->transform());
}

TEST_F(AdNetworkTest, BannersAreHiddenStripsThatShowAndHide) {
  Boot(Fast());
  AdNetwork::ShowBanner("never-created");  // nothing to show: no crash, no event
  AdNetwork::CreateBanner("banner-unit", plat::ads::BannerPosition::BottomCenter);
  sim_->Step();
  auto* host = eng::GameObject::Find("AdNetwork");
  ASSERT_NE(host, nullptr);
  auto* bannerTransform = host->transform()->Find("AdNetworkBanner");
  ASSERT_NE(bannerTransform, nullptr);
  auto* banner = bannerTransform->gameObject();
  // A new banner exists but is switched off. Showing and hiding it take effect inside the call,
  // with no frame in between, and send no event.
  EXPECT_FALSE(banner->activeSelf());
  AdNetwork::ShowBanner("banner-unit");
  EXPECT_TRUE(banner->activeSelf());
  auto* canvas = banner->GetComponent<eng::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_LT(canvas->sortingOrder, 30000);  // under the ad overlay
  AdNetwork::HideBanner("banner-unit");
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_TRUE(events_.empty());
}

TEST_F(AdNetworkTest, ABadSettingKeepsItsDefaultWithOneWarning) {
  struct Case {
    const char* key;
    const char* value;
  };
  // Covers text that is no number, a negative time, trailing characters, rates outside 0 to 1, an
  // unknown word, a list with no names in it, and a value that is not a number although it parses
  // as one.
  const std::vector<Case> cases = {
      {"ads.network.rewarded_seconds", "soon"},
      {"ads.network.rewarded_seconds", "-3"},
      {"ads.network.rewarded_seconds", "12x"},
      {"ads.network.fill_rate", "1.5"},
      {"ads.network.display_failure_rate", "-0.1"},
      {"ads.network.reward_order", "sometimes"},
      {"ads.network.units", " , "},
      {"ads.network.load_seconds_max", "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    Settings s = Fast();
    // The short countdown is removed so that the default can be seen: a bad value must leave 15 s
    // on the clock, not the 2 s that Fast would give.
    s.erase("ads.network.rewarded_seconds");
    s[c.key] = c.value;
    // The warning count runs on from case to case, so the difference is compared and not the
    // total.
    const int before = eng::Log::Count(eng::LogLevel::Warning);
    Boot(s);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 1);
    // The network still works with the default in place.
    LoadRewarded();
    AdNetwork::ShowRewardedAd(kRewarded);
    sim_->Step();
    if (std::string(c.key) == "ads.network.rewarded_seconds") {
      EXPECT_NEAR(AdNetwork::Screen().secondsLeft, 15.0, 0.1);
    }
    EXPECT_EQ(Kinds(events_), "displayed");
    TearDown();
    SetUp();
    events_.clear();
  }
}

TEST_F(AdNetworkTest, AMissingOrBadCreativeShowsAPlainCardWithOneWarning) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> creatives;
  };
  const std::vector<Case> cases = {
      {"no creatives at all", {}},
      {"a creative that is not JSON", {{"broken", "{not json"}}},
      {"a creative without a store link", {{"nolink", R"({"id":"nolink","title":"T"})"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseCreatives(c.creatives);
    Boot(Fast());
    LoadRewarded();
    // Taken after the boot and the first load, so the one warning allowed must come from the two
    // shows below. The second show must not repeat it.
    const int before = eng::Log::Count(eng::LogLevel::Warning);
    for (int show = 0; show < 2; ++show) {
      AdNetwork::ShowRewardedAd(kRewarded);
      sim_->Step();
      EXPECT_TRUE(AdNetwork::Screen().showing);
      EXPECT_EQ(AdNetwork::Screen().creative, "");
      EXPECT_NE(eng::GameObject::Find(plat::ads::kCloseButtonName), nullptr);
      ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
      sim_->Step();
      // Each show uses up the ad, so the next round needs a new load. This also clears the events
      // of the show just closed.
      LoadRewarded();
    }
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), before + 1);
    TearDown();
    SetUp();
    events_.clear();
  }
}

TEST_F(AdNetworkTest, WithoutALaunchEveryCallDoesNothing) {
  Sim sim;
  // Without a launch there is nothing to subscribe to and the id is 0, the value TearDown treats
  // as no subscription. The handler fails the test if an event reaches it at all.
  EXPECT_EQ(AdNetwork::Subscribe([](const AdEvent&) { FAIL(); }), 0);
  AdNetwork::SetSdkKey(kKey);
  AdNetwork::InitializeSdk();
  AdNetwork::LoadRewardedAd(kRewarded);
  AdNetwork::ShowRewardedAd(kRewarded);
  sim.RunSeconds(3.0);
  EXPECT_FALSE(AdNetwork::IsInitialized());
  EXPECT_FALSE(AdNetwork::IsRewardedAdReady(kRewarded));
  EXPECT_FALSE(AdNetwork::Screen().showing);
  EXPECT_EQ(eng::GameObject::Find("AdNetwork"), nullptr);
}

// Many shows with every knob at a middle rate: each show ends in exactly one display failure,
// or one "displayed" and one "hidden" with at most two rewards and only when earned.
TEST_F(AdNetworkTest, MixedRatesKeepEveryShowWellFormed) {
  Boot(Fast({{"ads.network.rewarded_seconds", "0.2"},
             {"ads.network.display_failure_rate", "0.2"},
             {"ads.network.reward_order", "random"},
             {"ads.network.reward_drop_rate", "0.3"},
             {"ads.network.reward_duplicate_rate", "0.3"},
             {"ads.network.late_hidden_rate", "0.3"},
             {"ads.network.late_hidden_seconds", "0.1"}}));
  std::map<std::string, int> seen;  // what the shows looked like
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    // Every fifth show is closed at 0.1 s, before the 0.2 s countdown ends, which makes 30 of the
    // 150. The others run for 0.3 s and earn the reward.
    const bool early = i % 5 == 0;
    LoadRewarded();
    AdNetwork::ShowRewardedAd(kRewarded);
    sim_->RunSeconds(early ? 0.1 : 0.3);
    // After a display failure there is no ad up and no button to press.
    if (AdNetwork::Screen().showing) {
      ASSERT_TRUE(sim_->ClickButton(plat::ads::kCloseButtonName));
    }
    // Long enough for a hidden event that comes 0.1 s late, and for rewards sent after it, to land
    // in this round and not in the next.
    sim_->RunSeconds(0.2);
    const std::string kinds = Kinds(events_);
    ++seen[kinds];
    if (kinds == "display_failed") {
      EXPECT_EQ(events_[0].errorCode, plat::ads::kDisplayFailed);
      // The record is not cleared on this path; the load at the top of the next round does it.
      continue;
    }
    int hidden = 0, rewards = 0;
    for (const AdEvent& e : events_) {
      hidden += e.kind == EventKind::Hidden;
      rewards += e.kind == EventKind::RewardReceived;
    }
    EXPECT_EQ(events_.front().kind, EventKind::Displayed) << kinds;
    EXPECT_EQ(hidden, 1) << kinds;
    EXPECT_LE(rewards, early ? 0 : 2) << kinds;
    events_.clear();
  }
  // Every shape the knobs make came up.
  for (const char* shape : {"display_failed", "displayed,hidden", "displayed,reward_received,hidden",
                            "displayed,hidden,reward_received",
                            "displayed,reward_received,reward_received,hidden",
                            "displayed,hidden,reward_received,reward_received"}) {
    // Looking up a shape that never came up adds it with a count of 0, so the check fails and
    // names it.
    EXPECT_GT(seen[shape], 0) << shape;
  }
}

TEST_F(AdNetworkTest, TheSameSeedGivesTheSameFills) {
  // Gives 24 load results as a string, 1 for filled and 0 for not, from a launch of its own. The
  // new launch starts the random sequence again from the seed, which makes two runs comparable.
  auto fills = [&](const std::string& seed) {
    Boot(Fast({{"ads.network.fill_rate", "0.5"}, {"ads.network.seed", seed}}));
    std::string out;
    for (int i = 0; i < 24; ++i) {
      events_.clear();
      AdNetwork::LoadInterstitial(kInterstitial);
      // A fatal assertion needs a function that returns nothing, and this one returns the string,
      // so the check is a non-fatal one.
      EXPECT_TRUE(sim_->RunUntil([&] { return !events_.empty(); }, 2.0));
      out += events_.at(0).kind == EventKind::Loaded ? "1" : "0";
      // A ready ad has to be shown and closed first. Another load would otherwise be answered at
      // once with the ad already held, and the string would stop reflecting new fills. The 1.1 s
      // run gets past the 1 s wait for the close button.
      if (AdNetwork::IsInterstitialReady(kInterstitial)) {
        AdNetwork::ShowInterstitial(kInterstitial);
        sim_->RunSeconds(1.1);
        sim_->ClickButton(plat::ads::kCloseButtonName);
        sim_->Step();
      }
    }
    TearDown();
    SetUp();
    return out;
  };
  const std::string a = fills("7"), b = fills("7"), c = fills("8");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // At a rate of 0.5 both results must occur. A string of one digit repeated would match itself
  // for a seed without showing that the seed matters.
  EXPECT_NE(a.find('0'), std::string::npos);
  EXPECT_NE(a.find('1'), std::string::npos);
}

}  // namespace
