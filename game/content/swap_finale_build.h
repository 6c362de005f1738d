// game/content: builders of the swap scene's UI and finale objects.
//
// Contract
// - BuildSwapUi(canvasParent) makes, under the canvas, the dino_swap::UI object and its panels:
//   the HUD (level, points, total coins), the start panel StartUI (title, pair preview area,
//   PreviousBtn/NextBtn arrows, StartBtn; the caller wires StartBtn and the arrows), the
//   tap-fast panel (TAP FAST! with the Timer fill bar, hidden), the fade panel FadeIn (hidden)
//   and the score screen CompleteUI (hidden, with its EndSceneUIS and the NEXT, MULTIPLY,
//   MARKET and HOME buttons). Answers the UI.
// - BuildSwapFinale(heroPair, bossRoot, level) adds to heroPair a trigger and a dino_swap::
//   Collsion with its two charge balls, shoot points and projectile templates (inactive
//   LastProjectile objects); puts on bossRoot (tagged "Boss") a dino_swap::Boss with a trigger
//   and the boss model as its first child, and lays the level's walls (tagged "Wall") on the
//   knock-back track at local z = wall.z from the boss's start; adds the "FinalPos" marker
//   between the pair and the boss. Collsion::Boss1 is set to bossRoot's object. A null
//   argument logs one line and builds nothing.
#pragma once

#include "engine/core/core.h"
#include "game/swap/level_template.h"

namespace dino_swap {
class UI;
}

namespace gs::content {

dino_swap::UI* BuildSwapUi(eng::Transform* canvasParent);
void BuildSwapFinale(eng::Transform* heroPair, eng::Transform* bossRoot,
                     const dino_swap::SwapLevelTemplate& level);

}  // namespace gs::content
