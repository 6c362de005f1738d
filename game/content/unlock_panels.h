// game/content: the item-unlock panels' objects (see game/ui/unlock_panel.h for what they do).
//
// Contract
// - UnlockPanel() builds the runner's panel template: a full-screen shade, a card with the
//   title, the locked picture with the unlocked picture filling it from the bottom, the "N%"
//   text, the evolve picture and rays (hidden), and the buttons "btnUnlockReveal",
//   "btnUnlockNext" and "btnUnlockCollect". Its packs are the shop items 1002..1007.
// - TransformUnlockPanel(parent) builds the transform runner's panel under parent, hidden; it
//   starts when it is first shown. Its packs are four pictures of its own.
#pragma once

#include "engine/core/game_object.h"

namespace gs::content {

eng::GameObject* UnlockPanel();
eng::GameObject* TransformUnlockPanel(eng::Transform* parent);

}  // namespace gs::content
