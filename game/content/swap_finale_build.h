// game/content: builders of the swap scene's UI and finale objects.
//
// Contract
// - BuildSwapUi(canvasParent) makes, under the canvas, the dino_swap::UI object and its panels:
//   the HUD (level, points, total coins), the start panel StartUI (title, pair preview area,
//   PreviousBtn/NextBtn arrows, StartBtn; the caller wires StartBtn and the arrows), the
//   tap-fast panel (TAP FAST! with the Timer fill bar, hidden), the fade panel FadeIn (hidden)
//   and the score screen CompleteUI (hidden, with its EndSceneUIS and the NEXT, MULTIPLY,
//   MARKET and HOME buttons). Answers the UI.
// - BuildSwapFinale(heroPair, bossRoot, level): heroPair is the pair's holder (a child of the
//   path follower, the heroes' CollsionDetectors under it); bossRoot is the knock-back track's
//   frame, placed by the caller where the boss stands (bossGap past the finish line) with +z
//   running on along the path's end direction, away from the heroes. Adds to heroPair a
//   trigger, a kinematic body (unless it has one) and a dino_swap::Collsion (Hero1/Hero2 and
//   their models from the CollsionDetectors, two hidden charge balls, two shoot points, the
//   shot template "SwapFinalShot"); under bossRoot the object "Boss" (tagged "Boss", a trigger
//   with a kinematic body, dino_swap::Boss, its model with an Animator as first child, facing
//   the heroes), the level's walls (tagged "Wall", dino_swap::Wall, bricks as children of the
//   first child) at local z = wall.z, and the "FinalPos" marker between pair and boss.
//   Collsion::Boss1 is that "Boss". The finish line itself ("FinishLine", a trigger) is the
//   level's. A null argument logs one line and builds nothing.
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
