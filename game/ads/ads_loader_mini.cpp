/*
 * Runs the mini promotion as two delayed coroutines that meet at the video player. The first draws
 * an entry from the catalogue, fills in the paths, link and label, and starts preparing the clip;
 * the second polls the player and reveals the card once the clip is ready. The loader sits on the
 * root object and its view on the card, so closing hides the card while the loader lives on and
 * can show it again through ShowAd. The two reach each other through portraitContainer and the
 * static Instance.
 */
#include "game/ads/ads_loader_mini.h"

#include <utility>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/resources/resources.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_library.h"
#include "game/content/ui_build.h"
#include "game/core/constants.h"
#include "game/services/logger.h"
#include "platform/device/device.h"

namespace Morvik {

namespace {

namespace ui = gs::content::ui;
using eng::Color;
using eng::GameObject;
using eng::Transform;

constexpr float kPollSeconds = 0.05f;

// self is tested after the wait because the panel may be destroyed during it, for instance by
// RemoveSmallAdPanel.
eng::Routine SelectAfter(eng::Ref<AdsLoaderMini> self, float waitTime) {
  co_await eng::WaitRealtime(waitTime);
  if (!self || !self->adsLibrary) co_return;
  AdsLibraryMini* lib = self->adsLibrary.get();
  // Leaving here keeps the indexing below valid: with no entries, even index 0 would be out of
  // range.
  if (lib->allAdsGP.empty()) co_return;
  const int32_t r = eng::Random::Range(0, lib->totalWeight);
  // The current index goes in as the fallback for a draw that no range holds. It starts at -1,
  // which cannot index the vector, so the next line relies on PickWeighted giving 0 in that case.
  self->selectedAdIndex = lib->PickWeighted(r, self->selectedAdIndex);
  lib->selectedAd = lib->allAdsGP[static_cast<size_t>(self->selectedAdIndex)];
  self->PrepareLoadingAd();
}

// Waits for the video, polling, then shows the panel and plays it.
eng::Routine PlayAdVideo(eng::Ref<AdsLoaderMini> self) {
  // The loop ends either because the panel is gone or because a player exists and is prepared.
  // That is why self is tested again below while videoPlayerAd is used without a test.
  while (self && !(self->videoPlayerAd && self->videoPlayerAd->isPrepared())) {
    // A player stopped by a close keeps its clip but is no longer prepared.
    if (self->videoPlayerAd && self->videoPlayerAd->clip) self->videoPlayerAd->Prepare();
    co_await eng::WaitRealtime(kPollSeconds);
  }
  if (!self) co_return;
  self->MakeActive(true);
  // The surface gets its player here; MakeMiniPanel adds it unbound. A view whose picture has no
  // surface yet is given one.
  if (self->selectedAdView && self->selectedAdView->videoRawImage) {
    GameObject* go = self->selectedAdView->videoRawImage->gameObject();
    auto* surface = go->GetComponent<eng::VideoSurface>();
    if (!surface) surface = go->AddComponent<eng::VideoSurface>();
    surface->player = self->videoPlayerAd;
  }
  self->videoPlayerAd->Play();
  self->gameObject()->SetActive(true);
}

eng::Routine StartShowAfter(eng::Ref<AdsLoaderMini> self, float time) {
  co_await eng::WaitRealtime(time);
  if (!self) co_return;
  // TryCloseAd ignores other types, so without this a panel that opened by itself at start could
  // not be closed.
  if (self->selectedAdView) self->selectedAdView->adType = "rewarded";
  co_await PlayAdVideo(self);
}

}  // namespace

// The first living loader keeps Instance; a later one removes its whole object, library and card
// included.
void AdsLoaderMini::Awake() {
  if (Instance && Instance.get() != this) {
    eng::Object::Destroy(gameObject());
    return;
  }
  Instance = eng::Ref<AdsLoaderMini>(this);
}

// The view is looked up before a selection can run, because SetAdProperties fills it. The 0.1 s
// wait leaves time for the library on the same object to load its catalogue. The 0.2 s one gives
// the selection a head start, but a slow clip does no harm since PlayAdVideo keeps polling.
void AdsLoaderMini::Start() {
  adsLibrary = eng::Ref<AdsLibraryMini>(gameObject()->GetComponent<AdsLibraryMini>());
  adsLibraryPath = "Ads";
  LoadAdViewPanel();
  SelectAd(0.1f);
  StartShowAd(0.2f);
}

void AdsLoaderMini::LoadAdViewPanel() {
  if (portraitContainer) {
    selectedAdView = eng::Ref<AdViewMini>(portraitContainer->GetComponent<AdViewMini>());
  }
}

void AdsLoaderMini::SelectAd(float waitTime) {
  StartCoroutine(SelectAfter(eng::Ref<AdsLoaderMini>(this), waitTime));
}

// The order matters: SetAdProperties reads selectedAdPath and storeURL, and ProcessEventString
// reads storeURL and isNetworkAvailable.
void AdsLoaderMini::PrepareLoadingAd() {
  if (!adsLibrary || !adsLibrary->selectedAd) return;
  selectedAdPath = adsLibraryPath + "/" + adsLibrary->selectedAd->folder_name;
  storeURL = adsLibrary->selectedAd->storelink;
  SetAdProperties();
  isNetworkAvailable = CheckInternetAvailability();
  ProcessEventString();
}

void AdsLoaderMini::SetAdProperties() {
  // Precondition: the library and its selectedAd exist, as PrepareLoadingAd has checked.
  const AdsLibraryMini::Ad& ad = *adsLibrary->selectedAd;
  // With folder_name "puzzle" and videoname "clip" this gives "Ads/puzzle/clip".
  videoPath = selectedAdPath + "/" + ad.videoname;
  if (videoPlayerAd) {
    videoPlayerAd->Stop();
    // A clip that fails to load replaces the previous one with null; nothing is then prepared and
    // the card is not revealed.
    videoPlayerAd->clip = eng::Resources::Load<eng::VideoClip>(videoPath);
    if (videoPlayerAd->clip) videoPlayerAd->Prepare();
  }
  if (!selectedAdView) return;
  if (selectedAdView->lblGameName) selectedAdView->lblGameName->text = ad.name;
  if (selectedAdView->onClickAdButton) {
    const std::string link = SetConversionURL(storeURL);
    // Listeners of an earlier selection go first, or one tap after a second SelectAd would open
    // both links. The new listener holds its own copy of the link, so later changes to storeURL do
    // not affect it.
    selectedAdView->onClickAdButton->onClick.RemoveAllListeners();
    selectedAdView->onClickAdButton->onClick.AddListener(this,
                                                         [this, link] { OnClickStoreURL(link); });
  }
}

void AdsLoaderMini::StartShowAd(float time) {
  StartCoroutine(StartShowAfter(eng::Ref<AdsLoaderMini>(this), time));
}

// The stored callback is answered by the close button, not by the end of the video, which loops.
void AdsLoaderMini::ShowAd(BoolCallback CompleteMethod) {
  RewardedAdCompleteCallback = std::move(CompleteMethod);
  if (selectedAdView) selectedAdView->adType = "rewarded";
  StartCoroutine(PlayAdVideo(eng::Ref<AdsLoaderMini>(this)));
}

void AdsLoaderMini::RewardedCrossPromoComplete(bool complete) {
  // Taken out and cleared before the call, so the callback may itself call ShowAd and store a new
  // one, and a second close finds nothing to answer.
  BoolCallback cb = std::move(RewardedAdCompleteCallback);
  RewardedAdCompleteCallback = nullptr;
  if (cb) cb(complete);
}

void AdsLoaderMini::StopVideo() {
  if (videoPlayerAd) videoPlayerAd->Stop();
}

void AdsLoaderMini::OnClickStoreURL(const std::string& url) { plat::Device::OpenURL(url); }

std::string AdsLoaderMini::SetConversionURL(const std::string& url) const {
  return ConversionURL(url);
}

bool AdsLoaderMini::CheckInternetAvailability() const { return NetworkReachable(); }

void AdsLoaderMini::ProcessEventString() {
  selectedAdEventString = EventSuffix(storeURL, isNetworkAvailable, &selectedPackageName);
}

void AdsLoaderMini::RemoveSmallAdPanel() {
  StopVideo();
  eng::Object::Destroy(gameObject());
}

void AdsLoaderMini::MakeActive(bool isShowed) {
  if (portraitContainer) portraitContainer->SetActive(isShowed);
}

// ---------------------------------------------------------------------------------------------
// AdViewMini

void AdViewMini::TryCloseAd() {
  if (adType != "rewarded") return;
  if (AdsLoaderMini::Instance) AdsLoaderMini::Instance->RewardedCrossPromoComplete(true);
  SetComponentsOFF();
}

void AdViewMini::SetComponentsON(const std::string& type, int /*clipLength*/,
                                 const std::string& /*storeURL*/) {
  adType = type;
}

// The view's own object is the card, so the root and the loader on it stay active.
void AdViewMini::SetComponentsOFF() {
  if (AdsLoaderMini::Instance) AdsLoaderMini::Instance->StopVideo();
  StopAllCoroutines();
  // The closed panel goes away rather than leaving a frame with a stopped picture.
  gameObject()->SetActive(false);
}

std::string AdViewMini::getBundleId(const std::string& storeURl) const {
  // A link ending in "?id=com.a.b" gives "com.a.b". Without "=" the whole link is returned, and a
  // link ending in "=" gives an empty string.
  const size_t eq = storeURl.rfind('=');
  const std::string id = eq == std::string::npos ? storeURl : storeURl.substr(eq + 1);
  Logger::Log("bundle id is -> " + id);
  return id;
}

void AdViewMini::sendEvent(bool isStart) {
  if (!isStart) return;
  const char* key = "crossPromoMiniAdCounter";
  eng::PlayerPrefs::SetInt(key, eng::PlayerPrefs::GetInt(key, 0) + 1);
}

// ---------------------------------------------------------------------------------------------
// The panel

GameObject* MakeMiniPanel(Transform* parent) {
  GameObject* root = GameObject::Create("AdsLoaderMini", parent);
  eng::RectTransform::Of(root)->Stretch();
  // The library shares the root with the loader because AdsLoaderMini::Start looks for it on its
  // own object.
  root->AddComponent<AdsLibraryMini>();
  auto* loader = root->AddComponent<AdsLoaderMini>();
  GameObject* playerGo = GameObject::Create("VideoPlayerMini", root->transform());
  auto* player = playerGo->AddComponent<eng::VideoPlayer>();
  player->isLooping = true;
  // Unscaled time keeps the video moving while game time is stopped, in line with the realtime
  // waits of the coroutines.
  player->timeUpdateMode = eng::VideoTimeUpdateMode::UnscaledGameTime;
  loader->videoPlayerAd = eng::Ref<eng::VideoPlayer>(player);

  // A framed card at the foot of the screen: "MORE GAMES", the video, the name and a close X.
  eng::Image* card = ui::Art("PortraitContainer", root->transform(), "UI/ads/mini_frame",
                             {0.5f, 0.5f}, {0.0f, -492.0f}, {440.0f, 280.0f}, ui::kChipBorder);
  card->raycastTarget = true;
  GameObject* container = card->gameObject();
  auto* view = container->AddComponent<AdViewMini>();
  // LoadAdViewPanel finds the view through this reference, so it must be set before the loader's
  // Start runs.
  loader->portraitContainer = eng::Ref<GameObject>(container);
  Transform* c = container->transform();
  ui::Label("Caption", c, "MORE GAMES", {0.5f, 1.0f}, {0.0f, -26.0f}, {300.0f, 40.0f}, 26);

  GameObject* videoGo = GameObject::Create("btnMiniAdOpen", c);
  ui::Place(videoGo, {0.5f, 0.5f}, {0.0f, -2.0f}, {400.0f, 164.0f});
  auto* raw = videoGo->AddComponent<eng::RawImage>();
  videoGo->AddComponent<eng::VideoSurface>();
  view->videoRawImage = eng::Ref<eng::RawImage>(raw);
  // Picture and button share one object, so the video itself is the tap target.
  view->onClickAdButton = eng::Ref<eng::Button>(videoGo->AddComponent<eng::Button>());

  view->lblGameName = eng::Ref<eng::Text>(
      ui::Label("LblGameName", c, "", {0.5f, 0.0f}, {0.0f, 30.0f}, {400.0f, 40.0f}, 28));

  eng::Button* close = ui::MakeButton("btnMiniAdClose", c, "", {1.0f, 1.0f}, {-14.0f, -20.0f},
                                      {64.0f, 64.0f}, Color::white(), 10);
  ui::Skin(close->gameObject()->GetComponent<eng::Image>(), "UI/ads/close");
  close->onClick.AddPersistentListener(view, &AdViewMini::TryCloseAd);

  container->SetActive(false);
  return root;
}

}  // namespace Morvik
