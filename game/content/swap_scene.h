// game/content: the dino-swap scene "Swap Dino": the road along the template's path ("pathWAY"),
// the hero pair on its follower, the items, enemies and hazards placed from the template, the
// scenery, the pair chooser, the sounds, the camera and the UI with the finale.
//
// Contract
// - BuildSwapScene() builds the whole scene (registered for gs::kSwapScene). The template is
//   the swap level (progress::SwapLevel) modulo the templates found, or the built-in one.
// - The pair ("Heroes", a SwapFollower and a kinematic body) holds "Flyer" (hero 0, flies at
//   y 3, 2.5 left of the middle) and "Walker" (hero 1, on the ground, 2.5 right), each tagged
//   "Player" with a trigger sphere, a CollsionDetector, a Controller1 (the flyer's mirrored), its models (one per pair, only the chosen
//   one shown) and an EndDetector ahead; the walker's models sit in "Lunge" (its MoveForward).
//   Heights split the work: tanks, ice and lava are low (the flyer passes over them), choppers
//   fly (the walker passes under), spikes are tall and stop both.
// - Placement: an object at distance d along the path sits at the path's point plus x times the
//   path's right; its rotation is the path's (tanks and choppers turn to face the heroes).
// - Models come from assets/models/swap/ (Tank, Chopper, IceBlock, Spikes, LavaPool, Bird,
//   MiniDino, Gem, Boss); a missing one is a coloured primitive, one log line per file per build.
// - Main thread only; scene building only.
#pragma once

namespace gs::content {

void BuildSwapScene();

}  // namespace gs::content
