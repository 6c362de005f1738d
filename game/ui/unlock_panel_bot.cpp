/*
 * Plays the unlock panels for the bot by tapping their named buttons through the UI system.
 * OwnsScreen claims the screen while either panel is active and unfinished, Play works through the
 * buttons in order of preference until one tap succeeds, and Leave clears what was remembered
 * about this panel so the next one gets a fresh look.
 */
#include "game/ui/unlock_panel_bot.h"

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_flow.h"
#include "game/ui/unlock_panel.h"

namespace Gorgostomp {

namespace {

using ItemCollection::GameEndUnlockItem::Gorgostomp::DTUnlockItemWithPercentage;

bool Up(const ItemCollection::GameEndUnlockItem::Gorgostomp::UnlockPanelBase* panel) {
  return panel && panel->gameObject()->activeInHierarchy() && !panel->finished();
}

eng::Button* Find(const char* name) {
  eng::UISystem* ui = eng::UISystem::Current();
  eng::Button* button = ui ? ui->FindButton(name) : nullptr;
  return button && button->IsInteractable() ? button : nullptr;
}

}  // namespace

bool UnlockPanelSkill::OwnsScreen() {
  return Up(eng::FindObjectOfType<UnlockItemWithPercentage>()) ||
         Up(eng::FindObjectOfType<DTUnlockItemWithPercentage>());
}

void UnlockPanelSkill::Leave(gs::bot::Hand& hand) {
  hand.Release();
  seenAt_ = -1.0;
  revealed_ = false;
}

void UnlockPanelSkill::Play(gs::bot::Turn& turn) {
  turn.hand.Release();
  if (seenAt_ < 0.0) seenAt_ = turn.time;
  if (!gs::bot::Looked(seenAt_, turn.time, turn.skill, 0.8) || turn.time < nextTapAt_) return;
  if (Morvik::AdViewer::instance().busy()) return;
  bool tapped = turn.hand.TapButton(Find("btnUnlockCollect"));
  if (!tapped && watchAds_ && !revealed_) {
    // A tap that fails leaves revealed_ false, so a later turn can try again.
    tapped = revealed_ = turn.hand.TapButton(Find("btnUnlockReveal"));
  }
  if (!tapped) tapped = turn.hand.TapButton(Find("btnUnlockNext"));
  if (tapped) nextTapAt_ = turn.time + 1.0;
}

}  // namespace Gorgostomp
