// game/content: the HUD key bar and the flying key icon.
//
// Contract
// - BuildKeyBar(root) builds, under `root` (a 720 x 1280 HUD), "KeyBar" at the top left with its KeyManagerUI. Child 0
//   "Bar" is the visible bar: the dark chip, the three slot icons "Slot0".."Slot2" (the
//   keyIconList; "UI/icons/key" when held, "UI/keys/slot_off" when not) and "KeyCount"
//   (txtKeyCount). keyFlyDesTr is the middle slot; keyFlyFrom is about where the runner stands
//   on screen, so a collected key rises from the track to the bar. Returns the bar.
#pragma once

#include "engine/core/game_object.h"
#include "game/ui/key_manager_ui.h"

namespace gs::content {

Gorgostomp::KeyManagerUI* BuildKeyBar(eng::Transform* root);

}  // namespace gs::content
