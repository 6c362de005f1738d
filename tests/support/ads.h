// tests/support: the ad layer in tests, on the real stand-in network.
//
// - FastNetwork() sets (eng::Settings) a quick network that fills every load: initialised and
//   loaded in 0.05 s, a rewarded countdown of 2 s, an interstitial closable after 0.5 s, no
//   failures, drops or late events. FastNetworkSettings() is the same list as key/value pairs,
//   for the game binary's --set. Call FastNetwork before the game initialises the network (it
//   reads its settings then); change single keys after it as a test needs.
// - AdOnScreen(): the network's overlay or the full-screen cross-promotion ad is up.
// - WaitForAdOnScreen(sim, maxSeconds): steps until one is up; false if none came.
// - CloseAd(sim): clicks the close button of the ad on screen (the network's
//   plat::ads::kCloseButtonName, else the cross-promotion's "btnCrossPromoClose") through
//   Sim::ClickButton, as a player taps it, then steps until the ad is gone. False when no ad is
//   up, its close button is not there yet, or it did not go.
// - WatchToEnd(sim, maxSeconds): waits until the ad on screen has run to its end (rewarded:
//   the countdown is over and the reward earned; interstitial or cross-promotion: the close
//   button is up), then CloseAd. False if that did not happen in time.
// - BuildAds(): makes what the loader scene makes for ads, once per launch (the persistent ad
//   object with VideoAdsManager and the five adapters, and the cross-promotion objects of
//   Morvik::BuildAdObjects), and starts the waterfall (VideoAdsManager::Init), as the game
//   loader does. Nothing is made when a VideoAdsManager is already up.
// - StartAds(sim, maxSeconds): BuildAds, then steps until a rewarded video and an interstitial
//   are ready (true) or maxSeconds pass (false). For tests that load their own
//   scene instead of the loader scene; call it after the first LoadScene (the objects are
//   DontDestroyOnLoad, like the loader scene's).
// - The helpers use only the Sim's frames, never the wall clock. The settings (ads.cpp) need
//   only the engine; the rest (ads_game.cpp) needs the game.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Sim;

namespace gs::testing {

std::vector<std::pair<std::string, std::string>> FastNetworkSettings();
void FastNetwork();

bool AdOnScreen();
bool WaitForAdOnScreen(Sim& sim, double maxSeconds = 10.0);
bool CloseAd(Sim& sim);
bool WatchToEnd(Sim& sim, double maxSeconds = 30.0);

void BuildAds();
bool StartAds(Sim& sim, double maxSeconds = 5.0);

}  // namespace gs::testing
