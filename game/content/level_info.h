// game/content: LevelInfo, the level file's own settings on the root of a level template.
//
// Contract
// - The level template loader (levels.h) puts one LevelInfo on the root of every level
//   template, beside Gorgostomp::LevelDetails (sky, fog, camera). It carries what the level
//   file says that LevelDetails does not:
//     id             the level id ("101".."120"), equal to the template's name;
//     carryBossEnd   true: the carry-the-boss ending (GameManager sets IsnewEndScene from it);
//     maxSpeed       the path follower's MaxSpeed for this level;
//     length         the track length in metres, start to end (the end zone included);
//     roadWidth      the road's width in metres (the steering range is +-2 inside it);
//     finishDistance metres along the track to the finish line;
//     endWalls       how many breakable end walls the template holds (10 in carry-the-boss);
//     bossPoint      the empty child "BossPoint": where the boss stands, on the track centre
//                    beyond the finish, facing back down the track towards the player.
// - Every track ends with a straight stretch along world +Z from the finish on, so the
//   end-of-run moves (which run along world forward) stay on the road and meet the end walls.
// - Pure data: no lifecycle work.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gs::content {

class LevelInfo : public eng::MonoBehaviour {
 public:
  std::string id;
  bool carryBossEnd = false;
  float maxSpeed = 8.0f;
  float length = 0.0f;
  float roadWidth = 6.0f;
  float finishDistance = 0.0f;
  int endWalls = 0;
  eng::Ref<eng::Transform> bossPoint;
};

}  // namespace gs::content
