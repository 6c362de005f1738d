// game/content: the dino-defence scene "Dino_defense": the meadow and its lane, the level
// (spawners, gates, look lines) built by GameManager_def from the stored level's template, the
// dinosaur templates of both sides, the sounds, the camera and the HUD with its end panels.
//
// Contract
// - BuildDefenseScene() builds the whole scene (registered for gs::kDefenceScene).
// - Models come from assets/models/defense/ (DinoSmall_Player, DinoSmall_Enemy, DinoBig_Player,
//   Spawner_Player, Spawner_Enemy, Gate); a missing one is drawn as a coloured primitive, with
//   one log line for it per scene build.
// - Dinosaurs: a root tagged "playerDino" / "enemyDino" with a PlayerMoverDefense (no physics
//   body: the level's DefenseCrowd walks them and finds their contacts); its first child the
//   body, then its hidden burst. Small ones walk at 2.5 units/s with 1 hit point and a contact
//   radius of 0.35, the big one at 2 with 8 and 0.6 (the enemy's speed is raised by the level).
//   Enemies face -z.
// - The level's DefenseCrowd gets the gates, look lines and base bands of the level and pools
//   sized for a lane's walk of releases through every gate (at most 256 small player
//   dinosaurs, 4 big, 128 enemy).
// - Object names the bot and checks use are in game/defense/defense_names.h.
// - Main thread only; scene building only.
#pragma once

namespace gs::content {

void BuildDefenseScene();

}  // namespace gs::content
