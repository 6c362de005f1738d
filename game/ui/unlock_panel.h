// game/ui: the item-unlock panels shown after a finished level: UnlockItemWithPercentage (the
// runner's, which grants shop items) and DTUnlockItemWithPercentage (the transform runner's, a
// list of pictures of its own), with their item records ItemPack and DTItemPack.
//
// Contract
// - Both panels fill a locked picture by _increaseAmount (20) per level. The percentage is the
//   prefs value "unlockPercentage", shared by both panels; it is written when each fill starts
//   and reset to 0 whenever the item index changes. The fill of imgUnLocked is percentage / 99.
// - UnlockItemWithPercentage::Init(callback), right after the panel is spawned:
//   * the index is "currentPackIndex" (absent: GetIndex(), the first pack whose id the shop does
//     not own, or -1). A stored index outside -1 .. packs-1 is logged and recomputed with
//     SetCurrentPackIndex. An index of -1 (everything owned) runs the callback and destroys the
//     panel. A pack owned meanwhile (bought in the shop) moves on with SetCurrentPackIndex.
//   * shows the pack, reads the percentage; below 99 it adds one step. Then the fill animates
//     over _duration (2 s) while the text counts "N%" up from the value before the step.
//   * below 99: btnReveal shows after the fill, btnNext 1 s later. Reveal asks
//     Morvik::AdViewer for a video (source "RevealRewAd"); earned, it adds two steps and fills
//     again, then the panel collects or moves on by itself; not earned, the callback runs.
//   * 99 or more: after the fill btnCollect, congratsGO and imgEvolveState (evolveStateSprite)
//     show and the text reads "100%". Collect makes the pack's id owned (ShopDataManager) and
//     moves to the next pack not owned at 0 % in the same frame, then runs the callback.
//   * The callback runs at most once; after it every button does nothing. The panel stays up
//     (the callback changes the scene). btnReveal and btnCollect pulse (0.9 scale, 0.75 s).
// - DTUnlockItemWithPercentage starts by itself (Start): index "nextPackIndex" (absent 0; a
//   negative one is logged and read as 0). Past the last pack it destroys itself and calls
//   NextCallBack. Otherwise it fills as above; completion shows btnCollect and "100%" only.
//   Collect: "nextPackIndex" += 1, percentage 0, NextCallBack. NextCallBack asks DTUiManager
//   for LoadSelectionMenu (once). Its reveal button offers the same video and adds ONE step.
// - The displayed counter never reads above 100 (a stored 80 plus a video's 40 shows 100).
// - Trace (kind "game"): "unlock_step" {item, percent, by ("level" or "video"), mode} for each
//   step, "skin_unlocked" {item, by "percentage", mode} for a collect; mode is "runner" or
//   "transform", and the transform panel's item is its pack index.
// - InitOnPanel(panel, callback) is the HUD's unlockPanelInit hook: Init on the panel's
//   UnlockItemWithPercentage; a panel without one (logged) runs the callback at once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

namespace ItemCollection::GameEndUnlockItem::Gorgostomp {

struct ItemPack {
  int id = 0;  // the shop item id
  std::shared_ptr<eng::Sprite> lockSprite;
  std::shared_ptr<eng::Sprite> unLockSprite;
  std::shared_ptr<eng::Sprite> evolveStateSprite;
};

struct DTItemPack {
  std::shared_ptr<eng::Sprite> lockSprite;
  std::shared_ptr<eng::Sprite> unLockSprite;
};

// What both panels share: the pictures, the buttons, the fill and its counter.
class UnlockPanelBase : public eng::MonoBehaviour {
 public:
  static constexpr const char* UnlockPercentageKey = "unlockPercentage";

  eng::Ref<eng::Text> txtUnlockPercentage;
  eng::Ref<eng::Image> imgLocked;
  eng::Ref<eng::Image> imgUnLocked;
  eng::Ref<eng::Button> btnReveal;
  eng::Ref<eng::Button> btnNext;
  eng::Ref<eng::Button> btnCollect;

  int _unlockPercentage = 0;
  int _increaseAmount = 20;
  float _duration = 2.0f;

  void SaveUnlockPercentage(int percentage);
  static int GetUnlockPercentage();
  void RevealCallBack();
  void OnAdViewCompleteCallBack(bool success);
  virtual void NextCallBack() = 0;
  virtual void CollectCallBack() = 0;

  bool finished() const { return done_; }

 protected:
  // Reads the percentage, shows the fill before this level's step, adds the step below 99,
  // binds and hides the buttons, and starts the fill.
  void Begin();
  eng::Routine DisplayItemPack(bool shouldCallNext);
  void SetText(int percent);
  // False when the panel already finished; else marks it finished.
  bool Finish();
  virtual void ShowCompletion() = 0;
  virtual int TraceItem() const = 0;
  virtual int RevealSteps() const = 0;  // steps an earned video adds
  virtual const char* Mode() const = 0;  // "runner" or "transform" (trace)

  int from_ = 0;  // the percentage before the last step (where the counter starts)
  bool done_ = false;
  bool adRequested_ = false;
  const char* by_ = "level";
};

class UnlockItemWithPercentage : public UnlockPanelBase {
 public:
  static constexpr const char* CurrentPackIndexKey = "currentPackIndex";

  eng::Ref<eng::Image> imgEvolveState;
  eng::Ref<eng::GameObject> congratsGO;
  std::vector<ItemPack> allItemPack;
  int _currentPackIndex = -1;
  std::function<void()> onCompleteCallBack;

  void Init(std::function<void()> callback);
  int GetIndex() const;
  void SetCurrentPackIndex();
  void AssignNextItem();
  void NextCallBack() override;
  void CollectCallBack() override;

  static void InitOnPanel(eng::GameObject* panel, std::function<void()> callback);

 protected:
  void ShowCompletion() override;
  int TraceItem() const override;
  int RevealSteps() const override { return 2; }
  const char* Mode() const override { return "runner"; }

 private:
  void EndAndDestroy();
};

class DTUnlockItemWithPercentage : public UnlockPanelBase {
 public:
  static constexpr const char* NextPackIndexKey = "nextPackIndex";

  std::vector<DTItemPack> allItemPack;
  int _nextPackIndex = 0;
  // What NextCallBack runs; unset, DTUiManager::LoadSelectionMenu.
  std::function<void()> onNext;

  void Start() override;
  void AssignNextItem();
  void NextCallBack() override;
  void CollectCallBack() override;

 protected:
  void ShowCompletion() override;
  int TraceItem() const override { return _nextPackIndex; }
  int RevealSteps() const override { return 1; }
  const char* Mode() const override { return "transform"; }
};

}  // namespace ItemCollection::GameEndUnlockItem::Gorgostomp

namespace Gorgostomp {
using ItemCollection::GameEndUnlockItem::Gorgostomp::UnlockItemWithPercentage;
}  // namespace Gorgostomp
