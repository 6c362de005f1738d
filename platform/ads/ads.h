// platform/ads: our desktop stand-in for a mobile ad-network SDK. It has the calls and events a
// mediation SDK gives a game (SDK key, initialise, load / ready / show of rewarded ads and
// interstitials per ad unit, banners) and it behaves like a network: things take time, fills
// fail, ads expire, and a shown ad is a real full-screen overlay in the game window.
//
// Contract
// - AdNetworkLaunch is what the SDK keeps in its process. One launch of the game owns one
//   (gs::Services holds it); the calls below work on the newest live one. With none alive every
//   call is logged once and does nothing (no event is ever delivered).
// - Settings are read once per launch, by InitializeSdk or by the first call before it (so a
//   test sets them before the game boots); every key is listed in docs/settings.md:
//     ads.network.seed                 the network's own random stream (default 1)
//     ads.network.init_seconds         initialise -> SdkInitialized (default 0.5)
//     ads.network.units                comma list of the units the network knows
//                                      (default: the game's rewarded and interstitial units,
//                                      "6d2b90f7e4a1c35b,a3c07e5b21f94d68")
//     ads.network.fill_rate            chance a load fills (default 0.9)
//     ads.network.fill_rate.<unit>     the same for one unit, over the default
//     ads.network.load_seconds_min/max a load answers after a uniform time in [min,max]
//                                      (defaults 0.8 / 2.5)
//     ads.network.expiry_seconds       a ready ad not shown by then expires (default 3600)
//     ads.network.display_failure_rate chance a show of a ready ad fails to display (0)
//     ads.network.rewarded_seconds     the rewarded countdown (default 15)
//     ads.network.interstitial_seconds the interstitial's wait before it can be closed (5)
//     ads.network.reward_order         "before_hidden" (default), "after_hidden" or "random"
//     ads.network.reward_drop_rate     chance an earned reward event is never sent (0)
//     ads.network.reward_duplicate_rate chance the reward event is sent twice (0)
//     ads.network.late_hidden_rate     chance "hidden" comes late (0)
//     ads.network.late_hidden_seconds  how late (default 1.5)
//     ads.network.url                  the fill server (default empty: this network decides).
//                                      Set, each load past the initialisation and SDK-key
//                                      checks asks GET <url>?unit=U&format=F on
//                                      plat::HttpClient::Shared() and follows the answer: Loaded
//                                      (with the answered creative) or kNoFill, latency_ms after
//                                      the answer came; the unit list and fill rates are not
//                                      used. A dead server or a bad answer fails the load with
//                                      kNetworkError, with one warning line a launch.
//   A value that does not parse or is out of range keeps the default, with one warning line.
// - Time is the engine's unscaled time, advanced by the network's host object (a
//   DontDestroyOnLoad object "AdNetwork" that InitializeSdk makes); slow motion or a paused
//   game does not slow an ad. Headless runs use the same clock, so a headless run plays the
//   same timeline frame by frame.
// - Delivery: every event goes to the subscribers on the main thread, from the host's Update,
//   never from inside the call that caused it (an error found in a call is delivered at the
//   next pump). Subscribers run in subscription order; a subscriber may call the SDK from its
//   handler (those calls' events come at a later pump).
// - Loads: a load for a unit the network does not know, before initialisation, or with an
//   invalid SDK key (not 86 letters, digits or underscores) fails after the load time with
//   kUnknownUnit / kNotInitialized / kInvalidSdkKey. Otherwise it fills with the unit's fill
//   rate (Loaded) or fails with kNoFill. A load while that unit already has a ready ad answers
//   Loaded again at once (next pump) and keeps the ad; a load while one is loading is ignored.
//   A ready ad that reaches its expiry is dropped and reported as LoadFailed with kExpired, so
//   the game learns it must load again. Ready checks answer false from that moment on.
// - Shows: a show with no ready ad for the unit, or while any ad is on screen, fails with
//   DisplayFailed (kNotReady / kAlreadyShowing) and sends nothing else. A show can also fail
//   with kDisplayFailed at the display-failure rate (the ad is used up). Otherwise the overlay
//   opens, Displayed is sent, and:
//     rewarded: the creative plays under a countdown of rewarded_seconds; the close button is
//       there from the start. When the countdown ends the reward is earned: RewardReceived is
//       sent then (before_hidden) or right after Hidden (after_hidden), subject to the drop
//       and duplicate rates. Closing before the end sends Hidden with no reward.
//     interstitial: the close button appears after interstitial_seconds; closing sends Hidden.
//   Hidden is sent when the overlay closes, or late_hidden_seconds later at the late rate.
//   A click on the creative or its install button sends Clicked and opens the creative's
//   store link through plat::Device::OpenURL; the ad stays up.
// - Banners: CreateBanner makes a hidden strip for the unit at the position; Show/Hide toggle
//   it. It shows a creative's icon and title and is drawn under the ad overlay; a tap on it
//   sends Clicked (format Banner) and opens the creative's store link. Banners send no other
//   event.
// - Creatives: assets/adnetwork/<id>/creative.json (see docs/ad-network.md), loaded on first show; a
//   missing or bad creative is one warning, and the overlay shows a plain card instead.
// - Trace: every call and event is one "ad" line {step:"sdk.<name>", type, unit, result}.
// - Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat::ads {

enum class Format { Rewarded, Interstitial, Banner };
const char* FormatName(Format format);  // "rewarded", "interstitial", "banner"

// Error codes as a network gives them.
enum ErrorCode : int {
  kNoError = 0,
  kNoFill = 204,
  kUnknownUnit = -5601,
  kNotInitialized = -5602,
  kInvalidSdkKey = -5603,
  kExpired = -5604,
  kNetworkError = -5605,  // the fill server was unreachable or answered nonsense
  kNotReady = -5201,
  kAlreadyShowing = -5202,
  kDisplayFailed = -5203,
};

enum class EventKind {
  SdkInitialized,
  Loaded,
  LoadFailed,
  DisplayFailed,
  Displayed,
  Clicked,
  Hidden,
  RewardReceived,
};
const char* EventName(EventKind kind);  // "initialized", "loaded", "load_failed", ...

struct Reward {
  std::string label = "coins";
  int amount = 1;
};

struct AdEvent {
  EventKind kind = EventKind::SdkInitialized;
  Format format = Format::Rewarded;
  std::string unit;
  int errorCode = kNoError;
  Reward reward;          // RewardReceived only
  std::string creative;   // the creative's id, when the ad has one
};

enum class BannerPosition { TopCenter, BottomCenter };

// What is on screen now, for the bot and tests.
struct OnScreen {
  bool showing = false;         // the overlay is up
  Format format = Format::Rewarded;
  std::string unit;
  std::string creative;
  double elapsed = 0.0;         // seconds since it opened
  double secondsLeft = 0.0;     // countdown left (0 when done)
  bool rewardEarned = false;    // rewarded: the countdown has ended
  bool closable = false;        // the close button is up and can be pressed
};

// The names of the overlay's objects (for the bot's hand and for tests).
inline constexpr const char* kOverlayName = "AdNetworkOverlay";
inline constexpr const char* kCloseButtonName = "btnAdClose";
inline constexpr const char* kInstallButtonName = "btnAdInstall";

class AdNetworkLaunch {
 public:
  AdNetworkLaunch();
  ~AdNetworkLaunch();
  AdNetworkLaunch(const AdNetworkLaunch&) = delete;
  AdNetworkLaunch& operator=(const AdNetworkLaunch&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
  State* previous_ = nullptr;
};

using Handler = std::function<void(const AdEvent&)>;

class AdNetwork {
 public:
  AdNetwork() = delete;

  static void SetSdkKey(const std::string& key);
  static void InitializeSdk();
  static bool IsInitialized();

  static void LoadRewardedAd(const std::string& unit);
  static bool IsRewardedAdReady(const std::string& unit);
  static void ShowRewardedAd(const std::string& unit);

  static void LoadInterstitial(const std::string& unit);
  static bool IsInterstitialReady(const std::string& unit);
  static void ShowInterstitial(const std::string& unit);

  static void CreateBanner(const std::string& unit, BannerPosition position);
  static void ShowBanner(const std::string& unit);
  static void HideBanner(const std::string& unit);

  // Subscribers get every event; Unsubscribe(id) in the owner's OnDestroy. Returns 0 (and
  // nothing happens) with no live launch.
  static int Subscribe(Handler handler);
  static void Unsubscribe(int id);

  static OnScreen Screen();
};

}  // namespace plat::ads
