/*
 * Shows the free-coins offer, asks for a video ad and pays the reward with a burst of flying
 * coins. The screens are built in code and registered as templates, so RegisterAdPanelTemplates
 * has to run before OpenCoinOffer can find one. A tap on a watch button goes through WatchAd to
 * AdViewer, whose answer comes back to AdCallback: true spawns an AdRewardClaim under the panel,
 * false destroys the panel. The claim's Animate routine launches the coins, pays the amount into
 * StorageManager and then closes the panel through sharedInstance. That shared reference also
 * keeps OpenCoinOffer from stacking a second offer.
 */
#include "game/ads/ad_request_panel.h"

#include <string>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/content/ui_build.h"
#include "game/runner/hud/currency_slot.h"
#include "game/runner/storage_manager.h"
#include "game/services/logger.h"

namespace Morvik {

namespace {

namespace ui = gs::content::ui;
using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

constexpr const char* kPanelTemplate = "AdRequestPanel";
// This name and the coin's below must match the default strings of RewardClaimPanel and
// _coinPrefab in the header, because GiveReward and Animate look their templates up by those
// fields.
constexpr const char* kClaimTemplate = "AdRewardClaimPanel";
constexpr const char* kCoinTemplate = "AdRewardCoin";
// Above the HUD's panels (10, 20), below the full-screen promotion and the ad network's overlay.
constexpr int kPanelCanvasOrder = 30;
// Launches start 0.1 s apart, at 0.0 to 0.9 s, and a coin moves for 0.75 + 1.0 = 1.75 s, so the
// last one lands about 2.65 s after the start.
constexpr int kCoins = 10;
constexpr float kCoinGap = 0.1f;
// Applied to x and y separately, so burst points fill a 400 by 400 square around the centre; a
// corner is about 283 units away.
constexpr float kSpread = 200.0f;
constexpr float kBurstSeconds = 0.75f;
constexpr float kFlySeconds = 1.0f;
// Counted from the payment at about 1.0 s, so closing starts near 3.5 s, after the last coin has
// landed. Longer flights or more coins need this checked again.
constexpr float kCloseAfter = 2.5f;
constexpr Color kInk = Color::FromBytes(42, 31, 61);
constexpr Color kGold = Color::FromBytes(255, 210, 60);

// The runner HUD's coin counter (its icon when it has one), where the claimed coins fly.
eng::RectTransform* CoinCounter() {
  // Null when the scene has no currency slot; BuildClaim then leaves _desPos empty.
  auto* slot = eng::FindObjectOfType<Gorgostomp::CurrencySlot>();
  if (!slot) return nullptr;
  Transform* t = slot->transform();
  // Looks at direct children only; a slot without a "CoinIcon" child falls back to its own
  // rectangle.
  for (int i = 0; i < t->childCount(); ++i) {
    if (t->GetChild(i)->gameObject()->name == "CoinIcon")
      return eng::RectTransform::Of(t->GetChild(i)->gameObject());
  }
  return eng::RectTransform::Of(slot->gameObject());
}

// Recolours a label for the light window and returns it, so the call can wrap the one that makes
// the label.
eng::Text* Dark(eng::Text* text) {
  text->color = kInk;
  text->outlineColor = Color::white();
  return text;
}

// Builds the offer and hands its labels and buttons to the AdRequestPanel fields. Listeners are
// attached later, in Start. btnPlus is not created here, which is why the methods test their
// references before use.
GameObject* BuildPanel() {
  GameObject* root = GameObject::Create(kPanelTemplate);
  eng::RectTransform::Of(root);
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kPanelCanvasOrder;
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  auto* panel = root->AddComponent<AdRequestPanel>();

  // The first child is the offer itself (hidden while the claim plays).
  eng::Image* shade = ui::FullImage("Content", root->transform(), Color(0.0f, 0.0f, 0.0f, 0.65f));
  // The whole offer hangs under "Content", which must stay the root's first child: GiveReward
  // hides child 0, and the claim is spawned beside it, not inside it.
  Transform* c = shade->transform();
  eng::Image* window = ui::Art("Window", c, "UI/panels/light", ui::kCentre, {0.0f, -10.0f},
                               {600.0f, 800.0f}, ui::kPanelBorder);
  Transform* w = window->transform();
  eng::Image* ribbon = ui::Art("Ribbon", w, "UI/end/ribbon", {0.5f, 1.0f}, {0.0f, -10.0f},
                               {560.0f, 130.0f});
  ui::Label("Title", ribbon->transform(), "FREE COINS!", ui::kCentre, {0.0f, 8.0f},
            {480.0f, 80.0f}, 50);

  // The balance, in a chip under the ribbon.
  // A solid plate, so the number reads over the glow.
  eng::Image* have = ui::Art("Balance", w, "UI/end/pill", {0.5f, 1.0f}, {0.0f, -160.0f},
                             {250.0f, 64.0f});
  ui::Art("CoinIcon", have->transform(), "UI/coin", {0.0f, 0.5f}, {30.0f, 0.0f}, {48.0f, 48.0f});
  // The "0" is a placeholder until AssignValues writes the stored total.
  panel->textCurrentResourceAmount = eng::Ref<eng::Text>(
      ui::Label("TextCurrentResourceAmount", have->transform(), "0", {0.0f, 0.5f},
                {140.0f, 0.0f}, {160.0f, 56.0f}, 34, eng::TextAnchor::MiddleLeft));

  eng::Image* glow = ui::Art("ImgGlow", w, "UI/ads/glow", ui::kCentre, {0.0f, 70.0f},
                             {360.0f, 360.0f});
  panel->imgGlowImage = eng::Ref<eng::Image>(glow);
  eng::Image* phone =
      ui::Art("ImgPhone", w, "UI/ads/phone", ui::kCentre, {0.0f, 70.0f}, {150.0f, 225.0f});
  panel->imgPhoneImage = eng::Ref<eng::Image>(phone);

  // The offered amount.
  ui::Art("AmountCoin", w, "UI/coin", ui::kCentre, {-80.0f, -95.0f}, {80.0f, 80.0f});
  // Also overwritten by AssignValues, from _amountValue.
  eng::Text* amount = ui::Label("TextAmountValue", w, "200", ui::kCentre, {40.0f, -95.0f},
                                {180.0f, 90.0f}, 68, eng::TextAnchor::MiddleLeft);
  amount->color = kGold;
  amount->outlineColor = kInk;
  amount->outlineWidth = 5.0f;
  panel->textAmountValue = eng::Ref<eng::Text>(amount);
  Dark(ui::Label("Hint", w, "Watch a short video for free coins", ui::kCentre, {0.0f, -160.0f},
                 {540.0f, 50.0f}, 28, eng::TextAnchor::MiddleCenter, false));

  eng::Button* large = ui::MakeButton("btnViewAdLarge", w, "WATCH VIDEO", {0.5f, 0.0f},
                                      {0.0f, 170.0f}, {520.0f, 120.0f}, Color::FromBytes(90, 200, 80),
                                      40);
  ui::Art("VideoIcon", large->transform(), "UI/end/video", {0.0f, 0.5f}, {58.0f, 4.0f},
          {60.0f, 46.0f});
  // Moves the caption 44 units right to make room for the video icon at the button's left edge.
  if (Transform* caption = large->transform()->Find("Label")) {
    eng::RectTransform::Of(caption->gameObject())->anchoredPosition = {44.0f, 0.0f};
  }
  panel->btnViewAdLargeButton = eng::Ref<eng::Button>(large);
  // This caption is fixed text that agrees with the default _amountValue of 200; AssignValues does
  // not rewrite it, so change the two together.
  eng::Button* small = ui::MakeButton("btnViewAd", w, "GET 200", {0.5f, 0.0f}, {0.0f, 62.0f},
                                      {300.0f, 84.0f}, Color::FromBytes(80, 150, 230), 34);
  panel->btnViewAdButton = eng::Ref<eng::Button>(small);

  eng::Button* cross = ui::MakeButton("btnCross", w, "", {1.0f, 1.0f}, {-16.0f, -16.0f},
                                      {88.0f, 88.0f}, Color::white(), 10);
  ui::Skin(cross->gameObject()->GetComponent<eng::Image>(), "UI/ads/close");
  panel->btnCrossCallback = eng::Ref<eng::Button>(cross);
  return root;
}

// Builds the reward screen without a canvas of its own: GiveReward places it under the panel, and
// it stretches over that parent. The amount and balance labels start empty and are filled by
// Assign.
GameObject* BuildClaim() {
  GameObject* root = GameObject::Create(kClaimTemplate);
  eng::RectTransform::Of(root)->Stretch();
  auto* claim = root->AddComponent<AdRewardClaim>();
  ui::FullImage("Shade", root->transform(), Color(0.02f, 0.02f, 0.08f, 0.92f));
  eng::Image* glow = ui::Art("ImgGlow", root->transform(), "UI/ads/glow", ui::kCentre,
                             {0.0f, 80.0f}, {560.0f, 560.0f});
  claim->imgGlow = eng::Ref<Transform>(glow->transform());
  claim->imgResourceChest = eng::Ref<eng::Image>(ui::Art(
      "ImgResourceChest", root->transform(), "UI/icons/chest", ui::kCentre, {0.0f, 80.0f},
      {260.0f, 240.0f}));
  claim->imgResourceImage = eng::Ref<eng::Image>(
      ui::Art("ImgResourceImage", root->transform(), "UI/coin", ui::kCentre, {-215.0f, -140.0f},
              {90.0f, 90.0f}));
  eng::Text* amount = ui::Label("TxtResourcesAmount", root->transform(), "", ui::kCentre,
                                {45.0f, -140.0f}, {420.0f, 110.0f}, 72);
  amount->color = kGold;
  amount->outlineColor = kInk;
  amount->outlineWidth = 6.0f;
  claim->txtResourcesAmount = eng::Ref<eng::Text>(amount);

  eng::Image* owned = ui::Art("Owned", root->transform(), "UI/end/pill", ui::kCentre,
                              {0.0f, -270.0f}, {280.0f, 76.0f});
  claim->imageOwnedResources = eng::Ref<eng::Image>(
      ui::Art("ImageOwnedResources", owned->transform(), "UI/coin", {0.0f, 0.5f}, {34.0f, 0.0f},
              {56.0f, 56.0f}));
  claim->txtCurrentResourcesAmount = eng::Ref<eng::Text>(
      ui::Label("TxtCurrentResourcesAmount", owned->transform(), "", {0.0f, 0.5f},
                {160.0f, 0.0f}, {180.0f, 64.0f}, 38, eng::TextAnchor::MiddleLeft));
  ui::Label("Caption", root->transform(), "REWARD!", ui::kCentre, {0.0f, 270.0f},
            {500.0f, 100.0f}, 72)
      ->color = kGold;
  // The counter belongs to the HUD, not to this screen, so it is searched for in the scene. If
  // none is found the coins have no flight target and stay at their burst points until they are
  // removed.
  if (eng::RectTransform* counter = CoinCounter()) claim->_desPos = eng::Ref<eng::RectTransform>(counter);
  return root;
}

// Anchored to the parent's centre, so an anchoredPosition of zero puts a coin in the middle of the
// claim, where the burst starts. It is no raycast target, so flying coins do not catch taps.
GameObject* BuildCoin() {
  GameObject* coin = GameObject::Create(kCoinTemplate);
  eng::RectTransform* rt = eng::RectTransform::Of(coin);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->sizeDelta = {72.0f, 72.0f};
  ui::Skin(coin->AddComponent<eng::Image>(), "UI/coin")->raycastTarget = false;
  return coin;
}

// Reads the total from the store at the moment of the call; a label does not follow later changes
// by itself.
void ShowBalance(const eng::Ref<eng::Text>& label) {
  if (label) label->text = std::to_string(Gorgostomp::StorageManager::GetTotalCoin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AdRequestPanel

void AdRequestPanel::Awake() {
  // A second panel created while the first lives does not replace it.
  if (!sharedInstance) sharedInstance = eng::Ref<AdRequestPanel>(this);
}

void AdRequestPanel::OnDestroy() {
  // The comparison keeps a later, non-shared panel from clearing the reference to the first one.
  if (sharedInstance.get() == this) sharedInstance = {};
}

void AdRequestPanel::Start() {
  _adClicked = false;
  if (btnViewAdButton) btnViewAdButton->onClick.AddListener(this, &AdRequestPanel::WatchAd);
  if (btnViewAdLargeButton) btnViewAdLargeButton->onClick.AddListener(this, &AdRequestPanel::WatchAd);
  if (btnCrossCallback) btnCrossCallback->onClick.AddListener(this, &AdRequestPanel::CrossCallback);
  if (btnPlus) btnPlus->onClick.AddListener(this, &AdRequestPanel::PlusBtnCallBack);
  AssignValues();
  // The glow turns slowly behind the phone.
  if (imgGlowImage) {
    // One full turn takes 8 s, or 45 degrees a second. FastBeyond360 makes the tween travel the
    // whole -360 degrees, and linear easing hides the seam between loops.
    eng::DOLocalRotate(imgGlowImage->transform(), {0.0f, 0.0f, -360.0f}, 8.0f,
                       eng::RotateMode::FastBeyond360)
        .SetLoops(-1)
        .SetEase(eng::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(imgGlowImage->gameObject());
  }
}

void AdRequestPanel::AssignValues() {
  ShowBalance(textCurrentResourceAmount);
  if (textAmountValue) textAmountValue->text = std::to_string(_amountValue);
}

void AdRequestPanel::WatchAd() {
  // Hidden before the request goes out, so the player cannot close the panel while an answer is
  // pending; a refusal closes it through AdCallback.
  if (btnCrossCallback) btnCrossCallback->gameObject()->SetActive(false);
  // One offer makes one request: a second tap would be refused and close the panel under it.
  if (btnViewAdButton) btnViewAdButton->interactable = false;
  if (btnViewAdLargeButton) btnViewAdLargeButton->interactable = false;
  // The answer may arrive after the panel is gone, so the callback holds a Ref and tests it
  // instead of capturing the bare pointer.
  eng::Ref<AdRequestPanel> self(this);
  AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool ok) {
        if (self) self->AdCallback(ok);
      },
      "CoinShort");
}

void AdRequestPanel::AdCallback(bool isRewardEnable) {
  if (isRewardEnable) {
    GiveReward();
  } else {
    CrossCallback();
  }
}

// Spawns the claim and starts it. The offer is hidden only once the claim and its component exist,
// and the amount is set before Assign, which prints it at once and starts the routine that pays
// it.
void AdRequestPanel::GiveReward() {
  GameObject* go = eng::Instantiate(eng::Templates::Find(RewardClaimPanel), transform(), false);
  if (!go) return;
  auto* claim = go->GetComponent<AdRewardClaim>();
  if (!claim) return;
  if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
  claim->ResourceType = RewardType;
  claim->ResourceValue = _amountValue;
  claim->Assign();
}

void AdRequestPanel::CrossCallback() { eng::Object::Destroy(gameObject()); }
void AdRequestPanel::PlusBtnCallBack() { eng::Object::Destroy(gameObject()); }

// Has the same two outcomes as AdCallback and also logs an event on success.
void AdRequestPanel::OnlineAdViewComplete(bool complete) {
  if (complete) {
    Logger::LogEvent("CoinShortAdInternatAdComplete");
    GiveReward();
  } else {
    CrossCallback();
  }
}

void AdRequestPanel::CrossPromoAdViewComplete(bool complete) {
  if (complete) {
    Logger::LogEvent("CoinShortAdCrossPromoAdComplete");
    GiveReward();
  } else {
    CrossCallback();
  }
}

// ---------------------------------------------------------------------------------------------
// AdRewardClaim

void AdRewardClaim::Assign() {
  // With the default amount this reads "+200Coins", with no space.
  if (txtResourcesAmount) txtResourcesAmount->text = "+" + std::to_string(ResourceValue) + "Coins";
  ShowBalance(txtCurrentResourcesAmount);
  if (imgGlow) {
    eng::DOLocalRotate(imgGlow.get(), {0.0f, 0.0f, -360.0f}, 6.0f, eng::RotateMode::FastBeyond360)
        .SetLoops(-1)
        .SetEase(eng::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(imgGlow->gameObject());
  }
  StartCoroutine(Animate());
}

eng::Routine AdRewardClaim::Animate() {
  eng::RectTransform* self = eng::RectTransform::Of(gameObject());
  for (int i = 0; i < kCoins; ++i) {
    GameObject* coin = eng::Instantiate(eng::Templates::Find(_coinPrefab), transform(), false);
    if (coin) {
      eng::RectTransform* rt = eng::RectTransform::Of(coin);
      rt->anchoredPosition = {0.0f, 0.0f};
      const Vector2 burst{eng::Random::Range(-kSpread, kSpread),
                          eng::Random::Range(-kSpread, kSpread)};
      // Starts as the burst point so that, without a counter, the second tween has somewhere valid
      // to end; otherwise the counter's centre, converted to this screen's local space, replaces
      // it.
      Vector2 target = burst;
      if (_desPos) self->ScreenPointToLocalPoint(_desPos->GetWorldRect().center(), target);
      // The tween callbacks run after this loop pass has ended, when the coin may already be
      // destroyed, so they capture Refs and check them.
      eng::Ref<eng::RectTransform> moving(rt);
      eng::Ref<GameObject> coinRef(coin);
      eng::DOAnchorPos(rt, burst, kBurstSeconds)
          .SetEase(eng::Ease::OutQuad)
          .SetUpdate(true)
          .SetTarget(coin)
          .OnComplete([moving, coinRef, target] {
            if (!moving) return;
            eng::DOAnchorPos(moving.get(), target, kFlySeconds)
                .SetEase(eng::Ease::InQuad)
                .SetUpdate(true)
                .SetTarget(coinRef.get())
                .OnComplete([coinRef] {
                  if (coinRef) eng::Object::Destroy(coinRef.get());
                });
          });
    }
    // Counts loop passes, including one whose template gave no object.
    ++launched_;
    co_await eng::WaitRealtime(kCoinGap);
  }
  // The wait after the tenth coin is the loop's last one.
  Gorgostomp::StorageManager::AddTotalCoin(ResourceValue, "ad_reward");
  // Read again after the payment, so a total of 350 now shows as 550 for a reward of 200.
  ShowBalance(txtCurrentResourcesAmount);
  co_await eng::WaitRealtime(kCloseAfter);
  // The claim's own removal is delayed by DestroyTimer, while the shared panel is closed straight
  // away in the next step, if there still is one.
  eng::Object::Destroy(gameObject(), DestroyTimer);
  if (AdRequestPanel::sharedInstance) AdRequestPanel::sharedInstance->CrossCallback();
}

// ---------------------------------------------------------------------------------------------

void RegisterAdPanelTemplates() {
  eng::Templates::Register(kPanelTemplate, [] { return BuildPanel(); });
  eng::Templates::Register(kClaimTemplate, [] { return BuildClaim(); });
  eng::Templates::Register(kCoinTemplate, [] { return BuildCoin(); });
}

// Returns the live offer if there is one, otherwise makes a new one. The result is null when the
// template gives no object or the object has no AdRequestPanel, so callers must test it.
AdRequestPanel* OpenCoinOffer() {
  if (AdRequestPanel::sharedInstance) return AdRequestPanel::sharedInstance.get();
  GameObject* go = eng::Instantiate(eng::Templates::Find(kPanelTemplate));
  return go ? go->GetComponent<AdRequestPanel>() : nullptr;
}

}  // namespace Morvik
