// game/ads: the full-screen cross-promotion ad (AdLoader, AdView) and the small rectangle
// (CPMiniRectView, driven by AdLoader).
//
// Contract
// - BuildAdObjects() (called by the loader scene's builder) makes the persistent "AdLoader"
//   object: AdsLibrary, AdLoader, two VideoPlayers and the screens: a full-screen canvas above
//   every game canvas (below the ad network's overlay) holding the AdView (video surface, game
//   icon and name, "Install" button "btnCrossPromoInstall", the countdown "N s Remaining" and
//   the close button "btnCrossPromoClose", shown only when the countdown is over) and the small
//   rectangle's CPMiniRectView (hidden until a screen calls ShowCrossPromoMiniAd).
// - AdLoader follows the design: SelectAd(0.5) at start (weighted pick, media loaded from
//   "Ads/<folder_name>/<name>"), ShowAd(cb) plays the video and then the end card under a 10 s
//   countdown; AdView.TryCloseAd works only when the countdown is over and answers cb(true);
//   the next promotion is prepared at once. The store button opens SetConversionURL(link)
//   through plat::Device::OpenURL, any number of times. Analytics events ("gView_...",
//   "gaeCrossPromo<Step><Online|Offline>", "gURL_..."), the preference "CrossPromoAdCounter",
//   Networking's cross-promotion fields and reports (sendUserCrossPromoAdStatus) are exactly
//   the design's.
// - With an empty catalogue a show plays no video; the countdown, close and reward still work.
//   Missing media are one warning each (the resources module's) and simply do not appear.
// - showing() while the full-screen view is up; secondsLeft() is its countdown.
// - Small rectangle: SelectCrossPromoMiniAd(0.5) at start picks uniformly from the accepted
//   list; ShowCrossPromoMiniAd() plays it (one start report however often it is called while
//   playing); a tap opens the link, sends install_clicked and keeps it up;
//   StopCrossPromoMiniVideo() hides and rewinds it. The start screen shows it while it is up
//   and stops it when it goes.
// - CPMiniRectHost (on a screen's panel) shows the small rectangle while that panel is active,
//   once its video is prepared and the loader's "LoadingPanel" no longer covers the screen,
//   and stops it when the panel goes (the start screen hosts one).
// - Routines are the component's own (stopped with it). Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ads/ad_types.h"

namespace eng {
class GameObject;
class VideoPlayer;
class RawImage;
class Image;
class Text;
class Button;
}  // namespace eng

namespace Morvik {

class AdsLibrary;
class AdView;
class CPMiniRectView;

class AdLoader : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<AdLoader> Instance;

  eng::Ref<eng::GameObject> adContainerPortrait;
  eng::Ref<eng::GameObject> adContainerLandscape;
  eng::Ref<AdsLibrary> adsLibrary;
  eng::Ref<AdView> selectedAdView;
  eng::Ref<eng::VideoPlayer> videoPlayerAd;
  eng::Ref<eng::VideoPlayer> videoPlayerEndCard;
  std::string storeURL;
  std::string bundleId;
  std::string adsLibraryPath = "Ads";
  std::string selectedAdPath;
  std::string videoPath, endCardVideoPath, iconImagePath;
  int32_t selectedAdIndex = -1;
  bool isNetworkAvailable = false;
  std::string selectedPackageName;
  std::string selectedAdEventString;
  std::string crossPromoEventString = "gaeCrossPromo";
  BoolCallback RewardedAdCompleteCallback;

  // Small rectangle.
  eng::Ref<eng::GameObject> adContainerCrossPromoMiniRect;
  eng::Ref<CPMiniRectView> cpMiniRectView;
  eng::Ref<eng::VideoPlayer> videoPlayerCPMiniRect;
  bool currentlyShowingCrossPromoMiniRect = false;
  std::string CPMini_VideoPath;
  std::string CPMini_storeURL;
  std::string CPMini_bundleId;

  void Awake() override;
  void Start() override;

  void ShowAd(BoolCallback CompleteMethod);
  void RewardedCrossPromoComplete(bool complete);
  void StopVideo();
  void OnClickStoreURL(const std::string& url);
  void SelectAd(float waitTime);
  void PrepareLoadingAd();
  void SetAdProperties();
  void EndReached(eng::VideoPlayer* vp);
  void ProcessEventString();
  std::string SetConversionURL(const std::string& _storeURL) const;
  bool CheckInternetAvailability() const;

  void SelectCrossPromoMiniAd(float waitTime);
  void PrepareLoadingCrossPromoMiniAd();
  void SetCrossPromoMiniAdProperties();
  void ShowCrossPromoMiniAd();
  void StopCrossPromoMiniVideo();
  void OnClickStoreURLFromMini(const std::string& url);
  void sendEvent(bool isStart);

  bool showing() const;
  int secondsLeft() const;
};

class AdView : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> info, statusPanel, timeIndicator, skipWarningPanel, imgTouchBlocker;
  eng::Ref<eng::Image> iconImage, storeImageGP, storeImageIOS;
  eng::Ref<eng::Text> gameName, timerText;
  eng::Ref<eng::RawImage> videoRawImage;
  eng::Ref<eng::Button> onClickAdButton, closeButton;
  int32_t lifeTime = 0;
  std::string adType;
  std::string bundleId;

  void TryCloseAd();
  void SetComponentsON(const std::string& adType, int clipLength, const std::string& _build_id);
  void SetComponentsOFF();
  void sendEvent(bool isStart);
  void StartRewardedTimeCount();
  void StartNonRewardedTimeCount();
};

class CPMiniRectView : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::GameObject> CPPanel;
  eng::Ref<eng::RawImage> crossPromoMiniRawImage;
  eng::Ref<eng::Text> gameName;
  eng::Ref<eng::Button> onClickAdButton;

  void SetComponentsON();
  void SetComponentsOFF();
  void ClearPreviousCrossPromoData();
};

class CPMiniRectHost : public eng::MonoBehaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool asked_ = false;
};

// Builds the persistent "AdLoader" object and its screens (see the contract).
void BuildAdObjects();

}  // namespace Morvik
