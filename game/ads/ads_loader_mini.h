// game/ads: the mini cross-promotion panel (AdsLoaderMini with its own AdsLibraryMini, and its
// view AdViewMini). It loops a promoted game's video with its name, opens the store link when
// tapped, and sends no reports and no analytics.
//
// Contract
// - MakeMiniPanel(parent) builds one under a screen's canvas (the level-fail screen hosts one);
//   it is not kept across scene loads. At start: SelectAd(0.1), StartShowAd(0.2); the video is
//   polled every 0.05 s and the panel shows once it is prepared (an empty catalogue keeps it
//   hidden, polling).
// - The close button ("btnMiniAdClose") works when adType is "rewarded": it answers the
//   callback stored by ShowAd (if any), clears it, stops the video and hides the panel. A tap on the video
//   ("btnMiniAdOpen") opens SetConversionURL(link) through plat::Device::OpenURL.
// - RemoveSmallAdPanel() stops the player and destroys the panel's object.
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/ads/ad_types.h"

namespace eng {
class GameObject;
class Transform;
class VideoPlayer;
class RawImage;
class Text;
class Button;
}  // namespace eng

namespace Morvik {

class AdsLibraryMini;
class AdViewMini;

class AdsLoaderMini : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<AdsLoaderMini> Instance;

  eng::Ref<eng::GameObject> portraitContainer;
  eng::Ref<AdViewMini> selectedAdView;
  eng::Ref<eng::VideoPlayer> videoPlayerAd;
  eng::Ref<AdsLibraryMini> adsLibrary;
  std::string storeURL;
  std::string adsLibraryPath = "Ads";
  std::string selectedAdPath, videoPath, iconImagePath, endCardVideoPath;
  int32_t selectedAdIndex = -1;
  bool isNetworkAvailable = false;
  std::string selectedPackageName, selectedAdEventString;
  std::string crossPromoEventString = "gaeCrossPromo";
  BoolCallback RewardedAdCompleteCallback;

  void Awake() override;
  void Start() override;

  void SelectAd(float waitTime);
  void PrepareLoadingAd();
  void SetAdProperties();
  void StartShowAd(float time);
  void ShowAd(BoolCallback CompleteMethod);
  void RewardedCrossPromoComplete(bool complete);
  void StopVideo();
  void OnClickStoreURL(const std::string& url);
  void LoadAdViewPanel();
  std::string SetConversionURL(const std::string& storeURL) const;
  bool CheckInternetAvailability() const;
  void ProcessEventString();
  void RemoveSmallAdPanel();
  void MakeActive(bool isShowed);
};

class AdViewMini : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::RawImage> videoRawImage;
  eng::Ref<eng::Text> lblGameName;
  eng::Ref<eng::Button> onClickAdButton;
  std::string adType;
  int32_t lifeTime = 0;
  std::string bundleId;

  void TryCloseAd();
  void SetComponentsON(const std::string& adType, int clipLength, const std::string& storeURL);
  void SetComponentsOFF();
  std::string getBundleId(const std::string& storeURl) const;
  void sendEvent(bool isStart);
};

// Builds a mini panel under `parent` (see the contract).
eng::GameObject* MakeMiniPanel(eng::Transform* parent);

}  // namespace Morvik
