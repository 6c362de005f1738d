/*
 * Picks, loads, plays and reports cross-promotion videos: a full-screen view with a countdown, and
 * a small looping rectangle. A delayed coroutine takes an entry from AdsLibrary and loads its
 * clip, texts and store link into players and views that are built once and reused, so a show only
 * starts what is already there. The full-screen path runs from ShowAd through the countdown to
 * TryCloseAd, which delivers the callback, hides the parts and picks the next promotion.
 * CPMiniRectHost starts the rectangle and stops it when disabled. AdLoader::Instance links the
 * views to the loader, and both kinds report through one Networking object.
 */
#include "game/ads/ad_loader.h"

#include <utility>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_library.h"
#include "game/content/ui_build.h"
#include "game/core/progress.h"
#include "game/services/logger.h"
#include "game/services/networking.h"
#include "platform/device/device.h"

namespace Morvik {

namespace {

namespace ui = gs::content::ui;
using eng::Color;
using eng::GameObject;
using eng::Transform;
using eng::Vector2;

// Above every game canvas (the loading panel is 100), below the ad network's overlay.
constexpr int kFullScreenCanvasOrder = 400;
// Above the HUD (0), below the panels the HUD opens (10, 20), so a shop covers the rectangle.
constexpr int kMiniRectCanvasOrder = 5;
// The wait before the close button, counted apart from the video's length: a 30 s clip can be
// closed after 10 s, and a 4 s clip gives way to the end card while the count goes on.
constexpr int kRewardedSeconds = 10;
constexpr const char* kLoadingPanel = "LoadingPanel";  // the loader scene's cover

// The slash goes in even when a part is empty: "Ads" and "x" give "Ads/x", and an empty file name
// after that gives "Ads/x/".
std::string Join(const std::string& a, const std::string& b) { return a + "/" + b; }

// An unset reference is skipped, so a view with some parts missing can still be shown and hidden.
void SetActive(const eng::Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
// Switches the whole object the component sits on, not the component's own enabled state. A
// Ref<GameObject> still takes the overload above, because a plain function wins over an equally
// good template.
template <class T>
void SetActive(const eng::Ref<T>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// Puts a player's picture on a raw image (the renderer reads it through the surface).
void ShowPlayerOn(eng::RawImage* image, eng::VideoPlayer* player) {
  if (!image) return;
  auto* surface = image->gameObject()->GetComponent<eng::VideoSurface>();
  // Added on first use and then kept, so later calls on the same image find it and only swap the
  // player.
  if (!surface) surface = image->gameObject()->AddComponent<eng::VideoSurface>();
  surface->player = eng::Ref<eng::VideoPlayer>(player);
  // Without a picture the surface would draw as a plain white sheet; it stays clear instead.
  image->color = player && player->isPrepared() ? Color::white() : Color(0.0f, 0.0f, 0.0f, 0.0f);
}

// Loads a clip into a player and prepares it; a missing clip leaves the player unprepared.
void LoadClip(eng::VideoPlayer* player, const std::string& path) {
  if (!player) return;
  // The players are reused for every pick, so the former clip is stopped before it is replaced.
  player->Stop();
  player->clip = eng::Resources::Load<eng::VideoClip>(path);
  player->url.clear();
  if (player->clip) player->Prepare();
}

// The ending comes from isNetworkAvailable, which PrepareLoadingAd samples at pick time; a
// connection lost since then does not change the name. With the step "Clicked" the prefix is
// followed by "ClickedOnline" or "ClickedOffline".
std::string StatusEvent(const AdLoader& loader, const char* step) {
  return loader.crossPromoEventString + step + (loader.isNetworkAvailable ? "Online" : "Offline");
}

// The Ref is taken by value so that the coroutine frame holds its own copy. It is tested again
// after the wait, since the loader may have been destroyed meanwhile.
eng::Routine SelectAdAfter(eng::Ref<AdLoader> self, float waitTime) {
  co_await eng::WaitRealtime(waitTime);
  if (!self || !self->adsLibrary) co_return;
  AdsLibrary* lib = self->adsLibrary.get();
  if (lib->allAdsGP.empty()) {
    // With an empty library the pick is cleared and PrepareLoadingAd is not reached, so the
    // players and the view keep what was loaded before.
    lib->selectedAd.reset();
    self->selectedAdIndex = -1;
    co_return;
  }
  const int32_t r = eng::Random::Range(0, lib->totalWeight);
  // The pick is weighted by r and is also given the previous index, which is still in
  // selectedAdIndex here. The result indexes allAdsGP directly on the next line, so it must lie
  // inside the list.
  self->selectedAdIndex = lib->PickWeighted(r, self->selectedAdIndex);
  lib->selectedAd = lib->allAdsGP[static_cast<size_t>(self->selectedAdIndex)];
  self->PrepareLoadingAd();
}

// Runs one frame after ShowAd has switched the view on. A clip that is not prepared takes the same
// exit as a finished one, EndReached, so the end card fills the countdown instead.
eng::Routine PlayAdVideo(eng::Ref<AdLoader> self) {
  co_await eng::NextFrame();
  if (!self) co_return;
  if (self->videoPlayerAd && self->videoPlayerAd->isPrepared() && self->selectedAdView) {
    ShowPlayerOn(self->selectedAdView->videoRawImage.get(), self->videoPlayerAd.get());
    self->videoPlayerAd->Play();
  } else {
    self->EndReached(self->videoPlayerAd.get());
  }
}

// Unlike the full-screen pick this one is uniform: weights and the previous choice play no part.
// With an empty library an earlier CPMini_SelectedAd stays and is simply prepared again.
eng::Routine SelectMiniAfter(eng::Ref<AdLoader> self, float waitTime) {
  co_await eng::WaitRealtime(waitTime);
  if (!self) co_return;
  if (!self->cpMiniRectView && self->adContainerCrossPromoMiniRect) {
    self->cpMiniRectView =
        eng::Ref<CPMiniRectView>(self->adContainerCrossPromoMiniRect->GetComponent<CPMiniRectView>());
  }
  // The old click handler goes before the new pick, so if nothing can be prepared the button is
  // left without a store link.
  if (self->cpMiniRectView) self->cpMiniRectView->ClearPreviousCrossPromoData();
  if (self->adsLibrary && !self->adsLibrary->allAdsGP.empty()) {
    const auto& all = self->adsLibrary->allAdsGP;
    // The result is used as an index without a check, so the upper bound passed to Range has to be
    // exclusive: three ads must give 0, 1 or 2.
    self->adsLibrary->CPMini_SelectedAd =
        all[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(all.size())))];
  }
  self->PrepareLoadingCrossPromoMiniAd();
}

// The show is reported and marked only once the player is known to be prepared and idle. An
// unready clip is therefore not counted, and a second request during playback is not counted
// twice.
eng::Routine PlayMiniVideo(eng::Ref<AdLoader> self) {
  co_await eng::NextFrame();
  if (!self) co_return;
  eng::VideoPlayer* player = self->videoPlayerCPMiniRect.get();
  if (!player || !player->isPrepared()) {
    Logger::Log("CPMINI_VIDEO AD NOT READY..");
    co_return;
  }
  if (player->isPlaying()) co_return;
  self->sendEvent(true);
  self->currentlyShowingCrossPromoMiniRect = true;
  if (self->cpMiniRectView) {
    self->cpMiniRectView->SetComponentsON();
    ShowPlayerOn(self->cpMiniRectView->crossPromoMiniRawImage.get(), player);
  }
  player->Play();
}

// Counts lifeTime down once a second and then puts up the close button. A startFrom of 0 keeps the
// lifeTime already set; a positive one replaces it. From 10 the label shows 10 at once, then 9 to
// 0 over ten waits.
eng::Routine RewardedTimeCount(eng::Ref<AdView> view, int startFrom) {
  if (!view) co_return;
  if (startFrom > 0) view->lifeTime = startFrom;
  // Capturing view by reference works across the waits because the parameter lives in the
  // coroutine frame, as the lambda does.
  auto show = [&view] {
    if (view->timerText) view->timerText->text = std::to_string(view->lifeTime) + " s Remaining";
  };
  show();
  while (view && view->lifeTime > 0) {
    co_await eng::WaitRealtime(1.0f);
    // The view can disappear during any wait, so it is tested before lifeTime is touched.
    if (!view) co_return;
    --view->lifeTime;
    show();
  }
  if (!view) co_return;
  // The non-rewarded count hides the indicator first; the rewarded one shows the button first.
  if (startFrom > 0) SetActive(view->timeIndicator, false);
  SetActive(view->closeButton, true);
  SetActive(view->timeIndicator, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AdLoader: the full-screen promotion.

void AdLoader::Awake() {
  // The first loader keeps the role. A later one destroys its whole object, which in
  // BuildAdObjects is the root of the players and canvases too.
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = eng::Ref<AdLoader>(this);
}

void AdLoader::Start() {
  adsLibrary = eng::Ref<AdsLibrary>(gameObject()->GetComponent<AdsLibrary>());
  adsLibraryPath = "Ads";
  if (adContainerPortrait) {
    selectedAdView = eng::Ref<AdView>(adContainerPortrait->GetComponent<AdView>());
  }
  // Both picks are delayed and read adsLibrary and selectedAdView when they resume, so those are
  // set above first.
  SelectAd(0.5f);
  SelectCrossPromoMiniAd(0.5f);
}

void AdLoader::SelectAd(float waitTime) {
  StartCoroutine(SelectAdAfter(eng::Ref<AdLoader>(this), waitTime));
}

// Order matters: SetAdProperties builds on selectedAdPath and storeURL, and ProcessEventString
// puts the freshly sampled isNetworkAvailable into the event suffix.
void AdLoader::PrepareLoadingAd() {
  if (!adsLibrary || !adsLibrary->selectedAd) return;
  const AdsLibrary::Ad& ad = *adsLibrary->selectedAd;
  selectedAdPath = Join(adsLibraryPath, ad.folder_name);
  storeURL = ad.storelink;
  bundleId = ad.bundleId;
  SetAdProperties();
  isNetworkAvailable = CheckInternetAvailability();
  ProcessEventString();
}

void AdLoader::SetAdProperties() {
  if (!adsLibrary || !adsLibrary->selectedAd) return;
  const AdsLibrary::Ad& ad = *adsLibrary->selectedAd;
  videoPath = Join(selectedAdPath, ad.videoname);
  LoadClip(videoPlayerAd.get(), videoPath);
  if (videoPlayerAd) {
    // The player outlives each pick, so without the clear every new pick would add one more
    // handler and EndReached would run several times per video.
    videoPlayerAd->loopPointReached.Clear();
    eng::Ref<AdLoader> self(this);
    // The handler holds a Ref and tests it, so an end signal that comes after the loader is gone
    // does nothing.
    videoPlayerAd->loopPointReached.Add([self](eng::VideoPlayer* vp) {
      if (self) self->EndReached(vp);
    });
  }
  endCardVideoPath = Join(selectedAdPath, ad.endcardname);
  LoadClip(videoPlayerEndCard.get(), endCardVideoPath);

  iconImagePath = Join(selectedAdPath, ad.icon_name);
  if (selectedAdView) {
    if (selectedAdView->iconImage) {
      auto icon = eng::Resources::Load<eng::Sprite>(iconImagePath);
      selectedAdView->iconImage->sprite = icon;
      // A missing icon disables the image, which would otherwise be drawn without a sprite.
      selectedAdView->iconImage->SetEnabled(static_cast<bool>(icon));
    }
    if (selectedAdView->gameName) selectedAdView->gameName->text = ad.name;
    if (selectedAdView->onClickAdButton) {
      // The link is built now and copied into the handler, so a tap opens the store page of the ad
      // prepared here even if storeURL changes later. Removing the old listeners keeps one tap
      // from opening several pages.
      const std::string link = SetConversionURL(storeURL);
      selectedAdView->onClickAdButton->onClick.RemoveAllListeners();
      selectedAdView->onClickAdButton->onClick.AddListener(
          this, [this, link] { OnClickStoreURL(link); });
    }
  }
}

// The callback is stored before anything starts and replaces one still pending. It is called from
// RewardedCrossPromoComplete, not when the video ends.
void AdLoader::ShowAd(BoolCallback CompleteMethod) {
  RewardedAdCompleteCallback = std::move(CompleteMethod);
  // This switches the view on and starts the countdown, so the count runs whether or not the video
  // turns out to be playable.
  if (selectedAdView) selectedAdView->SetComponentsON("rewarded", kRewardedSeconds, bundleId);
  StartCoroutine(PlayAdVideo(eng::Ref<AdLoader>(this)));
  Logger::LogEvent("gView_" + selectedAdEventString);
  Logger::LogEvent(StatusEvent(*this, "Clicked"));
}

// Reached from the player's end signal or straight from PlayAdVideo. ShowPlayerOn runs even for an
// unprepared end card, which turns the image clear rather than leaving the last video picture up.
void AdLoader::EndReached(eng::VideoPlayer* /*vp*/) {
  if (!selectedAdView) return;
  ShowPlayerOn(selectedAdView->videoRawImage.get(), videoPlayerEndCard.get());
  if (videoPlayerEndCard && videoPlayerEndCard->isPrepared()) videoPlayerEndCard->Play();
}

void AdLoader::RewardedCrossPromoComplete(bool complete) {
  // Moved out and cleared before the call, so one ShowAd is answered at most once and a callback
  // that sets a new one does not have it wiped afterwards. With no callback the completion event
  // is not logged either.
  BoolCallback cb = std::move(RewardedAdCompleteCallback);
  RewardedAdCompleteCallback = nullptr;
  if (!cb) return;
  cb(complete);
  Logger::LogEvent(StatusEvent(*this, "ShowCompleted"));
}

void AdLoader::StopVideo() {
  // Either player can be the one running, depending on whether the end card has taken over, so
  // both are stopped.
  if (videoPlayerAd) videoPlayerAd->Stop();
  if (videoPlayerEndCard) videoPlayerEndCard->Stop();
}

void AdLoader::OnClickStoreURL(const std::string& url) {
  plat::Device::OpenURL(url);
  Logger::LogEvent("gURL_" + selectedAdEventString);
  Logger::LogEvent(StatusEvent(*this, "StoreOpen"));
  Networking* net = Networking::getInstance();
  // A tap is reported by the 1 in fourth place; AdView::sendEvent puts it first for a show and
  // third for a close.
  net->sendUserCrossPromoAdStatus(0, 0, 0, 1, 0, 0, net->cross_promo_ad_source);
}

std::string AdLoader::SetConversionURL(const std::string& _storeURL) const {
  return ConversionURL(_storeURL);
}

bool AdLoader::CheckInternetAvailability() const { return NetworkReachable(); }

void AdLoader::ProcessEventString() {
  selectedAdEventString = EventSuffix(storeURL, isNetworkAvailable, &selectedPackageName);
}

bool AdLoader::showing() const {
  // The bottom card stands for the whole view, as SetComponentsON and SetComponentsOFF switch it
  // with the rest. The answer therefore stays true through the end card until the close.
  return selectedAdView && selectedAdView->info && selectedAdView->info->activeSelf();
}

int AdLoader::secondsLeft() const { return selectedAdView ? selectedAdView->lifeTime : 0; }

// ---------------------------------------------------------------------------------------------
// AdLoader: the small rectangle.

void AdLoader::SelectCrossPromoMiniAd(float waitTime) {
  StartCoroutine(SelectMiniAfter(eng::Ref<AdLoader>(this), waitTime));
}

void AdLoader::PrepareLoadingCrossPromoMiniAd() {
  if (!adsLibrary || !adsLibrary->CPMini_SelectedAd) return;
  // CPMini_VideoPath holds only the folder at this point; SetCrossPromoMiniAdProperties appends
  // the file name.
  CPMini_VideoPath = Join(adsLibraryPath, adsLibrary->CPMini_SelectedAd->folder_name);
  CPMini_storeURL = adsLibrary->CPMini_SelectedAd->storelink;
  SetCrossPromoMiniAdProperties();
}

// Relies on its caller having checked the library and the pick, and having just reset
// CPMini_VideoPath to the folder. "Ads/x" becomes "Ads/x/v" here; a second call without that reset
// would append the name again.
void AdLoader::SetCrossPromoMiniAdProperties() {
  const AdsLibrary::Ad& ad = *adsLibrary->CPMini_SelectedAd;
  CPMini_VideoPath = Join(CPMini_VideoPath, ad.videoname);
  LoadClip(videoPlayerCPMiniRect.get(), CPMini_VideoPath);
  if (!cpMiniRectView) return;
  if (cpMiniRectView->gameName) cpMiniRectView->gameName->text = ad.name;
  if (cpMiniRectView->onClickAdButton) {
    const std::string link = SetConversionURL(CPMini_storeURL);
    cpMiniRectView->onClickAdButton->onClick.RemoveAllListeners();
    cpMiniRectView->onClickAdButton->onClick.AddListener(
        this, [this, link] { OnClickStoreURLFromMini(link); });
  }
}

void AdLoader::ShowCrossPromoMiniAd() { StartCoroutine(PlayMiniVideo(eng::Ref<AdLoader>(this))); }

void AdLoader::StopCrossPromoMiniVideo() {
  // A stop without a running show leaves the player and the view alone, so CPMiniRectHost can call
  // this on every disable.
  if (!currentlyShowingCrossPromoMiniRect) return;
  if (videoPlayerCPMiniRect) {
    // Paused and rewound, with no Prepare on this path: CPMiniRectHost::Update needs the player
    // still prepared before it asks for the next show.
    videoPlayerCPMiniRect->Pause();
    videoPlayerCPMiniRect->SetTime(0.0);
  }
  if (cpMiniRectView) {
    cpMiniRectView->SetComponentsOFF();
    cpMiniRectView->StopAllCoroutines();
  }
  // While this flag is set CPMiniRectHost::Update does not ask again, so it has to be cleared for
  // the rectangle to return.
  currentlyShowingCrossPromoMiniRect = false;
}

void AdLoader::OnClickStoreURLFromMini(const std::string& url) {
  plat::Device::OpenURL(url);
  Logger::LogEvent("gURL_" + selectedAdEventString);
  Logger::LogEvent(StatusEvent(*this, "StoreOpen"));
  sendEvent(false);
}

// A start fills the Networking fields and raises both counters before it reports. A tap, passed as
// false, sends only the status and relies on the fields left by that start.
void AdLoader::sendEvent(bool isStart) {
  Networking* net = Networking::getInstance();
  if (isStart) {
    gs::progress::SetCrossPromoAdCounter(gs::progress::CrossPromoAdCounter(0) + 1);
    ++net->total_cross_promo_ad_show_counter;
    net->cross_promo_ad_bundle_id =
        adsLibrary && adsLibrary->CPMini_SelectedAd ? adsLibrary->CPMini_SelectedAd->bundleId : "";
    net->cross_promo_ad_category = "CrossPromoMini";
    net->cross_promo_ad_source = "HomePanel";
    net->cross_promo_ad_type = "3";
    net->sendUserCrossPromoAdStatus(1, 0, 0, 0, 0, 0, net->cross_promo_ad_source);
  } else {
    net->sendUserCrossPromoAdStatus(0, 0, 0, 1, 0, 0, net->cross_promo_ad_source);
  }
}

// ---------------------------------------------------------------------------------------------
// AdView

void AdView::SetComponentsON(const std::string& type, int clipLength, const std::string& _build_id) {
  adType = type;
  bundleId = _build_id;
  // Has to be set before StartRewardedTimeCount below, which counts from the lifeTime it finds. A
  // length of 0 would skip the loop and raise the close button at once.
  lifeTime = clipLength;
  SetActive(imgTouchBlocker, true);
  SetActive(info, true);
  SetActive(videoRawImage, true);
  SetActive(statusPanel, true);
  SetActive(timeIndicator, true);
  SetActive(onClickAdButton, true);
  SetActive(closeButton, false);
  StartRewardedTimeCount();
  sendEvent(true);
}

// The 0 means "keep lifeTime", which SetComponentsON has just filled.
void AdView::StartRewardedTimeCount() { StartCoroutine(RewardedTimeCount(eng::Ref<AdView>(this), 0)); }

// The 5 overrides whatever lifeTime held, so this count takes five seconds whatever length was
// given to SetComponentsON.
void AdView::StartNonRewardedTimeCount() {
  StartCoroutine(RewardedTimeCount(eng::Ref<AdView>(this), 5));
}

void AdView::TryCloseAd() {
  // The close button is only up once the countdown is over; a call before that (or after the
  // view closed) changes nothing.
  if (adType != "rewarded" || !closeButton || !closeButton->gameObject()->activeSelf()) return;
  // The callback runs before the parts are hidden, so showing() is still true inside it.
  if (AdLoader::Instance) AdLoader::Instance->RewardedCrossPromoComplete(true);
  SetComponentsOFF();
}

// Closes without answering the callback; TryCloseAd does that first. The listeners removed here
// come back when the next pick runs SetAdProperties.
void AdView::SetComponentsOFF() {
  if (AdLoader::Instance) AdLoader::Instance->StopVideo();
  SetActive(imgTouchBlocker, false);
  SetActive(info, false);
  SetActive(videoRawImage, false);
  SetActive(statusPanel, false);
  SetActive(timeIndicator, false);
  SetActive(closeButton, false);
  if (onClickAdButton) {
    onClickAdButton->onClick.RemoveAllListeners();
    onClickAdButton->gameObject()->SetActive(false);
  }
  // Ends a countdown still in progress, which would otherwise raise the close button again on a
  // hidden view.
  StopAllCoroutines();
  // The pick runs as a coroutine of the loader, so the stop above, which concerns this view, does
  // not cancel it.
  if (AdLoader::Instance) AdLoader::Instance->SelectAd(0.0f);
  sendEvent(false);
}

// Shares its counters with the rectangle's reports. cross_promo_ad_source is not assigned here and
// goes out as it stands on the Networking object.
void AdView::sendEvent(bool isStart) {
  Networking* net = Networking::getInstance();
  if (isStart) {
    gs::progress::SetCrossPromoAdCounter(gs::progress::CrossPromoAdCounter(0) + 1);
    ++net->total_cross_promo_ad_show_counter;
    net->cross_promo_ad_bundle_id = bundleId;
    net->cross_promo_ad_category = "CrossPromo";
    net->cross_promo_ad_type = "3";
    net->sendUserCrossPromoAdStatus(1, 0, 0, 0, 0, 0, net->cross_promo_ad_source);
  } else {
    net->sendUserCrossPromoAdStatus(0, 0, 1, 0, 0, 0, net->cross_promo_ad_source);
  }
}

// ---------------------------------------------------------------------------------------------
// CPMiniRectView and its host

void CPMiniRectView::SetComponentsON() { SetActive(CPPanel, true); }
void CPMiniRectView::SetComponentsOFF() { SetActive(CPPanel, false); }
// Only the click handler is dropped; the name and picture stay until the next pick overwrites
// them.
void CPMiniRectView::ClearPreviousCrossPromoData() {
  if (onClickAdButton) onClickAdButton->onClick.RemoveAllListeners();
}

void CPMiniRectHost::OnEnable() { asked_ = false; }

// Covers leaving the screen while the rectangle plays: the video stops, and clearing asked_ lets
// the next enable start it again.
void CPMiniRectHost::OnDisable() {
  if (AdLoader::Instance) AdLoader::Instance->StopCrossPromoMiniVideo();
  asked_ = false;
}

// Tries each frame until every condition holds, then asks once per enable. A clip still being
// prepared only delays the request, because asked_ is set after all the tests.
void CPMiniRectHost::Update() {
  if (asked_ || !AdLoader::Instance) return;
  // Not while the loader's panel still covers the first moments of the scene: the player
  // would not see it, yet it would count as shown.
  if (eng::GameObject::Find(kLoadingPanel)) return;
  AdLoader* loader = AdLoader::Instance.get();
  if (loader->currentlyShowingCrossPromoMiniRect) return;
  if (!loader->videoPlayerCPMiniRect || !loader->videoPlayerCPMiniRect->isPrepared()) return;
  // PlayMiniVideo marks the show as running a frame later, so this flag is what prevents a second
  // request in between.
  asked_ = true;
  loader->ShowCrossPromoMiniAd();
}

// ---------------------------------------------------------------------------------------------
// The objects and screens

namespace {

constexpr Color kInk = Color::FromBytes(42, 31, 61);
constexpr Color kInstall = Color::FromBytes(90, 200, 80);

GameObject* MakeCanvas(const std::string& name, Transform* parent, int order) {
  GameObject* go = GameObject::Create(name, parent);
  eng::RectTransform::Of(go);
  auto* canvas = go->AddComponent<eng::Canvas>();
  canvas->sortingOrder = order;
  canvas->screenMatchMode = eng::Canvas::ScreenMatchMode::Expand;
  return go;
}

eng::RawImage* VideoImage(const std::string& name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  eng::RectTransform::Of(go)->Stretch();
  auto* raw = go->AddComponent<eng::RawImage>();
  // The picture takes no taps itself, so they are left to the blocker and the buttons of the view.
  raw->raycastTarget = false;
  go->AddComponent<eng::VideoSurface>();
  return raw;
}

// Looping is off only for the main ad, whose end has to lead to the end card; the end card and the
// rectangle repeat until stopped.
eng::VideoPlayer* MakePlayer(const std::string& name, Transform* parent, bool loop) {
  GameObject* go = GameObject::Create(name, parent);
  auto* player = go->AddComponent<eng::VideoPlayer>();
  player->isLooping = loop;
  // Unscaled time keeps the video moving when the game's time scale is 0, in step with the
  // countdown's real-time waits.
  player->timeUpdateMode = eng::VideoTimeUpdateMode::UnscaledGameTime;
  return player;
}

// Builds the parts and hands them to AdView, leaving the icon, name and install link empty for
// SetAdProperties to fill at each pick.
AdView* BuildFullScreenView(Transform* canvas) {
  GameObject* container = ui::Panel("AdContainerPortrait", canvas);
  auto* view = container->AddComponent<AdView>();
  Transform* c = container->transform();

  // Blocks every tap on the game below while the promotion is up.
  eng::Image* blocker = ui::FullImage("imgTouchBlocker", c, Color::black());
  view->imgTouchBlocker = eng::Ref<GameObject>(blocker->gameObject());
  view->videoRawImage = eng::Ref<eng::RawImage>(VideoImage("VideoRawImage", c));

  // The top strip: the "AD" tag at the left, the countdown pill or the close X at the right.
  GameObject* status = ui::Panel("StatusPanel", c);
  view->statusPanel = eng::Ref<GameObject>(status);
  eng::Image* tag = ui::Art("AdTag", status->transform(), "UI/ads/tag", {0.0f, 1.0f},
                            {70.0f, -60.0f}, {96.0f, 56.0f});
  ui::Label("Text", tag->transform(), "AD", ui::kCentre, {}, {96.0f, 56.0f}, 30);

  eng::Image* pill = ui::Art("TimeIndicator", c, "UI/ads/pill", {1.0f, 1.0f}, {-170.0f, -60.0f},
                             {300.0f, 72.0f}, ui::kChipBorder);
  view->timeIndicator = eng::Ref<GameObject>(pill->gameObject());
  // The text is only a placeholder; the countdown writes its own as soon as it starts.
  view->timerText = eng::Ref<eng::Text>(ui::Label("TimerText", pill->transform(), "10 s Remaining",
                                                  ui::kCentre, {}, {280.0f, 64.0f}, 32));

  eng::Button* close = ui::MakeButton("btnCrossPromoClose", c, "", {1.0f, 1.0f},
                                      {-66.0f, -66.0f}, {96.0f, 96.0f}, Color::white(), 10);
  ui::Skin(close->gameObject()->GetComponent<eng::Image>(), "UI/ads/close");
  // The close handler is bound once for good, while the install button gets a new handler with
  // each pick.
  close->onClick.AddPersistentListener(view, &AdView::TryCloseAd);
  view->closeButton = eng::Ref<eng::Button>(close);

  // The bottom card: icon, name and the install button.
  eng::Image* card = ui::Art("Info", c, "UI/panels/light", {0.5f, 0.0f}, {0.0f, 190.0f},
                             {680.0f, 340.0f}, ui::kPanelBorder);
  view->info = eng::Ref<GameObject>(card->gameObject());
  Transform* k = card->transform();
  eng::Image* iconFrame = ui::Box("IconFrame", k, {0.0f, 0.5f}, {110.0f, 62.0f}, {150.0f, 150.0f},
                                  Color::FromBytes(255, 255, 255));
  ui::Skin(iconFrame, "UI/ads/icon_frame", ui::kChipBorder);
  eng::Image* icon = ui::Box("IconImage", iconFrame->transform(), ui::kCentre, {}, {128.0f, 128.0f},
                             Color::white());
  icon->preserveAspect = true;
  view->iconImage = eng::Ref<eng::Image>(icon);
  eng::Text* name = ui::Label("GameName", k, "", {0.0f, 0.5f}, {430.0f, 92.0f}, {460.0f, 70.0f}, 42,
                              eng::TextAnchor::MiddleLeft);
  name->color = kInk;
  name->outlineColor = Color::white();
  view->gameName = eng::Ref<eng::Text>(name);
  eng::Text* sub = ui::Label("Tagline", k, "FREE  -  Tap to install", {0.0f, 0.5f},
                             {430.0f, 36.0f}, {460.0f, 44.0f}, 28, eng::TextAnchor::MiddleLeft,
                             false);
  sub->color = Color::FromBytes(110, 100, 130);
  sub->outlineColor = Color::white();

  eng::Button* install = ui::MakeButton("btnCrossPromoInstall", k, "INSTALL", {0.5f, 0.0f},
                                        {0.0f, 70.0f}, {600.0f, 104.0f}, kInstall, 52);
  view->onClickAdButton = eng::Ref<eng::Button>(install);

  // Hidden until a show (SetComponentsOFF would also report and pick).
  for (GameObject* part : {blocker->gameObject(), view->videoRawImage->gameObject(), status,
                           pill->gameObject(), close->gameObject(), card->gameObject(),
                           install->gameObject()}) {
    // Only the parts are hidden. The container with the AdView on it stays active, since a show
    // switches on just these parts and nothing here would reactivate the container.
    part->SetActive(false);
  }
  return view;
}

CPMiniRectView* BuildMiniRect(Transform* canvas) {
  GameObject* container = ui::Panel("AdContainerCrossPromoMiniRect", canvas);
  auto* view = container->AddComponent<CPMiniRectView>();
  // On the start screen's left, below the hint and clear of its buttons.
  eng::Image* frame = ui::Art("CPPanel", container->transform(), "UI/ads/mini_frame",
                              {0.0f, 0.5f}, {150.0f, 170.0f}, {250.0f, 230.0f}, ui::kChipBorder);
  view->CPPanel = eng::Ref<GameObject>(frame->gameObject());
  Transform* f = frame->transform();
  GameObject* videoGo = GameObject::Create("CrossPromoMiniRawImage", f);
  ui::Place(videoGo, {0.5f, 1.0f}, {0.0f, -76.0f}, {230.0f, 136.0f});
  auto* raw = videoGo->AddComponent<eng::RawImage>();
  videoGo->AddComponent<eng::VideoSurface>();
  view->crossPromoMiniRawImage = eng::Ref<eng::RawImage>(raw);
  // The button sits on the video's own object, so tapping the picture opens the store. For that
  // reason the raw image keeps its default raycastTarget, unlike the full-screen one.
  auto* button = videoGo->AddComponent<eng::Button>();
  // The object is renamed once complete, so a lookup by name has to use this one.
  videoGo->name = "btnCrossPromoMini";
  view->onClickAdButton = eng::Ref<eng::Button>(button);
  eng::Text* name = ui::Label("GameName", f, "", {0.5f, 0.0f}, {0.0f, 58.0f}, {236.0f, 40.0f}, 26);
  view->gameName = eng::Ref<eng::Text>(name);
  eng::Image* play = ui::Art("PlayTag", f, "UI/buttons/green", {0.5f, 0.0f}, {0.0f, 22.0f},
                             {150.0f, 38.0f}, ui::kPillBorder);
  ui::Label("Text", play->transform(), "PLAY FREE", ui::kCentre, {}, {150.0f, 38.0f}, 20);
  // Hides the frame, the same object that CPPanel refers to, so SetComponentsON can bring
  // everything inside it back with one switch.
  frame->gameObject()->SetActive(false);
  return view;
}

}  // namespace

// Builds the whole tree in code: one root with the library and loader, three players and two
// canvases.
void BuildAdObjects() {
  GameObject* root = GameObject::Create("AdLoader");
  // The root survives scene changes, so loaded clips and the current pick carry over from one
  // scene to the next.
  eng::Object::DontDestroyOnLoad(root);
  root->AddComponent<AdsLibrary>();
  // The library is on the same object because Start looks for it there. The players and containers
  // are assigned after this line, so Awake must not need them, and Start has to run after they are
  // set.
  auto* loader = root->AddComponent<AdLoader>();
  Transform* t = root->transform();
  loader->videoPlayerAd = eng::Ref<eng::VideoPlayer>(MakePlayer("VideoPlayerAd", t, false));
  loader->videoPlayerEndCard = eng::Ref<eng::VideoPlayer>(MakePlayer("VideoPlayerEndCard", t, true));
  loader->videoPlayerCPMiniRect =
      eng::Ref<eng::VideoPlayer>(MakePlayer("VideoPlayerCPMiniRect", t, true));

  GameObject* full = MakeCanvas("CrossPromoCanvas", t, kFullScreenCanvasOrder);
  AdView* view = BuildFullScreenView(full->transform());
  loader->adContainerPortrait = eng::Ref<GameObject>(view->gameObject());

  GameObject* mini = MakeCanvas("CrossPromoMiniCanvas", t, kMiniRectCanvasOrder);
  CPMiniRectView* rect = BuildMiniRect(mini->transform());
  loader->adContainerCrossPromoMiniRect = eng::Ref<GameObject>(rect->gameObject());
}

}  // namespace Morvik
