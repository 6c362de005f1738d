/*
 * Drives two end-of-level unlock panels through one shared sequence. A subclass settles which pack
 * is current, then Begin adds the level's step and starts DisplayItemPack, which saves the new
 * percentage, animates towards it and offers either collect or reveal and next. An earned video
 * sends the same coroutine round again with a larger percentage. The pack index has to be valid
 * before Begin, because tracing and completion look the pack up by it. Next, collect and a
 * declined ad all end in NextCallBack, where Finish lets only the first caller through.
 */
#include "game/ui/unlock_panel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/tween/tween.h"
#include "game/ads/ad_loader.h"
#include "game/ads/rewarded_flow.h"
#include "game/core/progress.h"
#include "game/runner/transform/dt_ui_manager.h"
#include "game/ui/shop_catalogue.h"
#include "platform/ads/ads.h"

namespace ItemCollection::GameEndUnlockItem::Gorgostomp {

namespace {

using Shop = Gorgostomp_Mini_Game::Shop::Scripts::ShopDataManager;

void Show(eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// A full-screen ad (the interstitial the next button asked for, or a cross-promotion) is up.
bool AdUp() {
  Morvik::AdLoader* loader = Morvik::AdLoader::Instance.get();
  return plat::ads::AdNetwork::Screen().showing || (loader && loader->showing());
}

void Pulse(eng::Component* c) {
  if (!c) return;
  eng::DOScale(c->transform(), 0.9f, 0.75f).SetLoops(-1, eng::LoopType::Yoyo).SetTarget(c);
}

}  // namespace

// ---- shared

void UnlockPanelBase::SaveUnlockPercentage(int percentage) {
  gs::progress::SetUnlockPercentage(percentage);
}

int UnlockPanelBase::GetUnlockPercentage() { return gs::progress::UnlockPercentage(); }

void UnlockPanelBase::SetText(int percent) {
  // Only the text is capped; the stored percentage may pass 100, since the checks elsewhere ask
  // for 99 or more.
  if (txtUnlockPercentage) txtUnlockPercentage->text = std::to_string(std::min(percent, 100)) + "%";
}

// CollectCallBack tests done_ itself and leaves this call to NextCallBack. Calling Finish there as
// well would make NextCallBack return early, and the panel would never move on.
bool UnlockPanelBase::Finish() {
  if (done_) return false;
  done_ = true;
  return true;
}

void UnlockPanelBase::Begin() {
  _unlockPercentage = std::max(0, GetUnlockPercentage());
  // The counter and the trace both compare against this value, so it is taken before the step is
  // added.
  from_ = _unlockPercentage;
  if (imgUnLocked) imgUnLocked->SetFillAmount(static_cast<float>(_unlockPercentage) / 99.0f);
  SetText(_unlockPercentage);
  // 99 or more: the player left before collecting; no second step for the same item.
  if (_unlockPercentage <= 98) {
    // With the default step a new item takes five levels: 20, 40, 60, 80, 100, and the last one
    // passes the 99 mark.
    _unlockPercentage = gs::progress::SaturatingAdd(_unlockPercentage, _increaseAmount);
  }
  if (btnReveal) btnReveal->onClick.AddListener(this, &UnlockPanelBase::RevealCallBack);
  if (btnNext) btnNext->onClick.AddListener(this, [this] { NextCallBack(); });
  if (btnCollect) btnCollect->onClick.AddListener(this, [this] { CollectCallBack(); });
  Show(btnReveal.get(), false);
  Show(btnNext.get(), false);
  Show(btnCollect.get(), false);
  StartCoroutine(DisplayItemPack(false));
}

eng::Routine UnlockPanelBase::DisplayItemPack(bool shouldCallNext) {
  // The panel can be destroyed during any wait below, so self is tested after each co_await before
  // a member is touched.
  eng::Ref<UnlockPanelBase> self(this);
  // Saved before the animation, so a player who quits during the fill keeps the step.
  SaveUnlockPercentage(_unlockPercentage);
  // Equal values mean the panel was reopened on a full item, so there is no step to trace.
  if (_unlockPercentage != from_) {
    eng::TraceEvent("game")
        .Str("event", "unlock_step")
        .Int("item", TraceItem())
        .Int("percent", _unlockPercentage)
        .Str("by", by_)
        .Str("mode", Mode())
        .Emit();
  }
  // The fill is for the player to see: it waits while an ad covers the screen (the
  // interstitial asked for in the frame the panel opened comes up a frame later).
  co_await eng::NextFrame();
  while (self && AdUp()) co_await eng::NextFrame();
  if (!self) co_return;
  if (imgUnLocked) {
    eng::DOFillAmount(imgUnLocked.get(), static_cast<float>(_unlockPercentage) / 99.0f, _duration);
  }
  // The counter runs as long as the fill above, so both arrive together and the waits below cover
  // them.
  eng::DOVirtual::Int(from_, _unlockPercentage, _duration,
                      [self](int v) {
                        if (self) self->SetText(v);
                      })
      .SetTarget(this);
  if (_unlockPercentage >= 99) {
    Show(btnReveal.get(), false);
    Show(btnNext.get(), false);
    co_await eng::Wait(_duration);
    if (!self) co_return;
    ShowCompletion();
    // The counter may have stopped at 99, for a stored 99, so the full reading is set outright.
    SetText(100);
    co_return;
  }
  co_await eng::Wait(_duration);
  if (!self) co_return;
  // True only for the fill an earned video started: if the item is still short of 99 the panel
  // moves on without offering the buttons again.
  if (shouldCallNext) {
    NextCallBack();
    co_return;
  }
  Show(btnReveal.get(), true);
  co_await eng::Wait(1.0f);
  // Reveal can be pressed during this second, and an ad that earns nothing finishes the panel.
  if (!self || done_) co_return;
  Show(btnNext.get(), true);
}

void UnlockPanelBase::RevealCallBack() {
  // adRequested_ stays set after the answer, so a panel asks for one video at most.
  if (done_ || adRequested_) return;
  adRequested_ = true;
  eng::Ref<UnlockPanelBase> self(this);
  // The answer comes when the ad closes, frames later; the panel may be gone by then.
  Morvik::AdViewer::instance().ShowVideoAdOrCrossPromo(
      [self](bool success) {
        if (self) self->OnAdViewCompleteCallBack(success);
      },
      "RevealRewAd");
}

void UnlockPanelBase::OnAdViewCompleteCallBack(bool success) {
  // The player may have pressed next while the ad was pending; the late answer must not restart a
  // finished panel.
  if (done_) return;
  Show(btnNext.get(), false);
  Show(btnReveal.get(), false);
  if (!success) {
    NextCallBack();
    return;
  }
  // The second count starts where the first one ended. From 40, the runner's two steps lead to 80
  // and the transform runner's one step to 60.
  from_ = _unlockPercentage;
  by_ = "video";
  _unlockPercentage = gs::progress::SaturatingAdd(
      _unlockPercentage, gs::progress::SaturatingMultiply(RevealSteps(), _increaseAmount));
  StartCoroutine(DisplayItemPack(true));
}

// ---- the runner's panel

int UnlockItemWithPercentage::GetIndex() const {
  for (size_t i = 0; i < allItemPack.size(); ++i) {
    if (!Shop::IsMyItem(allItemPack[i].id)) return static_cast<int>(i);
  }
  return -1;
}

// Stores -1 when every pack is owned, which makes a later Init end at once. The percentage
// belonged to the previous pack, so it restarts at 0.
void UnlockItemWithPercentage::SetCurrentPackIndex() {
  _currentPackIndex = GetIndex();
  gs::progress::SetCurrentPackIndex(_currentPackIndex);
  SaveUnlockPercentage(0);
}

void UnlockItemWithPercentage::AssignNextItem() {
  const ItemPack& pack = allItemPack[static_cast<size_t>(_currentPackIndex)];
  if (imgLocked) imgLocked->sprite = pack.lockSprite;
  if (imgUnLocked) imgUnLocked->sprite = pack.unLockSprite;
}

void UnlockItemWithPercentage::EndAndDestroy() {
  NextCallBack();
  eng::Object::Destroy(gameObject());
}

void UnlockItemWithPercentage::Init(std::function<void()> callback) {
  onCompleteCallBack = std::move(callback);
  // GetIndex supplies the value for a player with no stored index yet.
  _currentPackIndex = gs::progress::CurrentPackIndex(GetIndex());
  const int count = static_cast<int>(allItemPack.size());
  // -1 is accepted here because it is the stored form of "nothing left" and is handled just below.
  if (_currentPackIndex < -1 || _currentPackIndex >= count) {
    eng::Log::Warn("UnlockItemWithPercentage: stored item index " +
                   std::to_string(_currentPackIndex) + " is outside the " +
                   std::to_string(count) + " items; starting the next item not owned");
    SetCurrentPackIndex();
  }
  if (_currentPackIndex == -1) {
    EndAndDestroy();
    return;
  }
  if (Shop::IsMyItem(allItemPack[static_cast<size_t>(_currentPackIndex)].id)) {
    SetCurrentPackIndex();
    if (_currentPackIndex == -1) {
      EndAndDestroy();
      return;
    }
  }
  // From here the index lies in 0 .. count-1, which AssignNextItem, TraceItem and ShowCompletion
  // rely on when they index the list.
  AssignNextItem();
  Show(congratsGO.get(), false);
  Show(imgEvolveState.get(), false);
  Begin();
  Pulse(btnReveal.get());
  Pulse(btnCollect.get());
}

void UnlockItemWithPercentage::ShowCompletion() {
  Show(btnCollect.get(), true);
  Show(congratsGO.get(), true);
  if (imgEvolveState) {
    imgEvolveState->sprite = allItemPack[static_cast<size_t>(_currentPackIndex)].evolveStateSprite;
    Show(imgEvolveState.get(), true);
  }
}

int UnlockItemWithPercentage::TraceItem() const {
  return _currentPackIndex >= 0 ? allItemPack[static_cast<size_t>(_currentPackIndex)].id : -1;
}

void UnlockItemWithPercentage::NextCallBack() {
  if (!Finish()) return;
  // Moved out before the call, so the callable outlives the panel if the callback destroys it.
  std::function<void()> done = std::move(onCompleteCallBack);
  onCompleteCallBack = nullptr;
  if (done) done();
}

void UnlockItemWithPercentage::CollectCallBack() {
  if (done_ || _currentPackIndex < 0 || _unlockPercentage < 99) return;
  // Read first, because SetCurrentPackIndex below changes the index and the trace still needs the
  // collected id.
  const int id = allItemPack[static_cast<size_t>(_currentPackIndex)].id;
  // The ownership and the next item's 0 % are written in the same frame.
  Shop::AddToMyItem(id);
  // Has to follow AddToMyItem: GetIndex skips owned packs, and in the reverse order it would pick
  // this same pack again.
  SetCurrentPackIndex();
  eng::TraceEvent("game")
      .Str("event", "skin_unlocked")
      .Int("item", id)
      .Str("by", "percentage")
      .Str("mode", "runner")
      .Emit();
  NextCallBack();
}

void UnlockItemWithPercentage::InitOnPanel(eng::GameObject* panel, std::function<void()> callback) {
  auto* unlock = panel ? panel->GetComponent<UnlockItemWithPercentage>() : nullptr;
  if (!unlock) {
    eng::Log::Warn("UnlockItemWithPercentage: the unlock panel has no panel component; moving on");
    if (callback) callback();
    return;
  }
  unlock->Init(std::move(callback));
}

// ---- the transform runner's panel

void DTUnlockItemWithPercentage::Start() {
  _nextPackIndex = gs::progress::NextPackIndex();
  if (_nextPackIndex < 0) {
    eng::Log::Warn("DTUnlockItemWithPercentage: stored item index " +
                   std::to_string(_nextPackIndex) + " is negative; starting at the first item");
    _nextPackIndex = 0;
    gs::progress::SetNextPackIndex(0);
  }
  // The size is cast before 1 is taken off, so an empty list gives -1 instead of wrapping round,
  // and index 0 ends the panel.
  if (_nextPackIndex > static_cast<int>(allItemPack.size()) - 1) {
    eng::Object::Destroy(gameObject());
    NextCallBack();
    return;
  }
  AssignNextItem();
  Begin();
}

void DTUnlockItemWithPercentage::AssignNextItem() {
  const DTItemPack& pack = allItemPack[static_cast<size_t>(_nextPackIndex)];
  if (imgLocked) imgLocked->sprite = pack.lockSprite;
  if (imgUnLocked) imgUnLocked->sprite = pack.unLockSprite;
}

void DTUnlockItemWithPercentage::ShowCompletion() { Show(btnCollect.get(), true); }

void DTUnlockItemWithPercentage::NextCallBack() {
  if (!Finish()) return;
  if (onNext) {
    onNext();
    return;
  }
  if (!::Gorgostomp::DTUiManager::IsInstanceNull()) {
    ::Gorgostomp::DTUiManager::Instance()->LoadSelectionMenu();
  } else {
    eng::Log::Warn("DTUnlockItemWithPercentage: no transform HUD; nothing to continue to");
  }
}

void DTUnlockItemWithPercentage::CollectCallBack() {
  if (done_ || _unlockPercentage < 99) return;
  // Only the stored index moves; _nextPackIndex keeps its value so the trace below names the
  // collected pack.
  gs::progress::SetNextPackIndex(gs::progress::SaturatingAdd(_nextPackIndex, 1));
  SaveUnlockPercentage(0);
  eng::TraceEvent("game")
      .Str("event", "skin_unlocked")
      .Int("item", _nextPackIndex)
      .Str("by", "percentage")
      .Str("mode", "transform")
      .Emit();
  NextCallBack();
}

}  // namespace ItemCollection::GameEndUnlockItem::Gorgostomp
