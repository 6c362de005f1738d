// game/ads: the coin-offer panel (AdRequestPanel) and its reward animation (AdRewardClaim).
//
// Contract
// - The templates "AdRequestPanel" and "AdRewardClaimPanel" (RegisterAdPanelTemplates, part of
//   the game's content) build real screens on their own canvas above the HUD. The runner HUD's
//   coin counter opens the coin offer ("btnCoinOffer"), at most one at a time.
// - AdRequestPanel: both watch buttons ("btnViewAd", "btnViewAdLarge") hide the close button
//   and ask AdViewer with the source "CoinShort"; true spawns the claim panel (amount
//   _amountValue, default 200, RewardType 1), false closes the panel. "btnCross" and the
//   optional "btnPlus" close it.
// - sharedInstance is the first live panel; it is cleared when that panel goes, so the next
//   offer becomes it.
// - AdRewardClaim::Assign shows "+<amount>Coins" and the coin total, then launches ten coins
//   0.1 s apart (each to a random point within 200 units, 0.75 s, then to the coin counter, 1 s,
//   then gone), adds the amount ONCE 0.1 s after the tenth through the coin store, and 2.5 s
//   later schedules its own object to go after DestroyTimer and closes the shared panel.
// - Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace eng {
class GameObject;
class Transform;
class RectTransform;
class Image;
class Text;
class Button;
}  // namespace eng

namespace Morvik {

class AdRequestPanel : public eng::MonoBehaviour {
 public:
  static inline eng::Ref<AdRequestPanel> sharedInstance;

  int32_t RewardType = 1;
  int32_t _amountValue = 200;
  eng::Ref<eng::Text> textCurrentResourceAmount, textAmountValue;
  eng::Ref<eng::Image> imgGlowImage, imgPhoneImage;
  eng::Ref<eng::Button> btnViewAdButton, btnViewAdLargeButton, btnCrossCallback, btnPlus;
  std::string RewardClaimPanel = "AdRewardClaimPanel";  // the template spawned
  bool _adClicked = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void AssignValues();
  void WatchAd();
  void AdCallback(bool isRewardEnable);
  void GiveReward();
  void CrossCallback();
  void PlusBtnCallBack();
  void OnlineAdViewComplete(bool complete);
  void CrossPromoAdViewComplete(bool complete);
};

class AdRewardClaim : public eng::MonoBehaviour {
 public:
  float DestroyTimer = 2.0f;
  int32_t ResourceType = 0;
  int32_t ResourceValue = 0;
  eng::Ref<eng::Text> txtCurrentResourcesAmount, txtResourcesAmount;
  eng::Ref<eng::Image> imageOwnedResources, imgResourceChest, imgResourceImage;
  eng::Ref<eng::Transform> imgGlow;
  std::string _coinPrefab = "AdRewardCoin";  // the template of one flying coin
  eng::Ref<eng::RectTransform> _desPos;

  void Assign();
  int coinsLaunched() const { return launched_; }

 private:
  eng::Routine Animate();
  int launched_ = 0;
};

void RegisterAdPanelTemplates();
// Opens the coin offer over the current scene (one at a time); returns it.
AdRequestPanel* OpenCoinOffer();

}  // namespace Morvik
