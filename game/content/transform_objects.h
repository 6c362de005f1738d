// game/content: the factories of the transform runner's level pieces (transform_levels.h).
//
// Contract
// - Each factory builds its object under `parent`, posed as if it stood on the road's centre at
//   distance 0 facing +Z with its ground at y = 0; BuildTransformLevel moves it to its spot. The
//   root carries the name and the tag the player body tests. Colours come from one shared
//   material per colour, and the models from the loader's cache, so copies batch.
// - Structure the game's components rely on:
//     gates      the root has DTMainGate; children "Left" (x -kGateSide, Gate1) and "Right"
//                (x +kGateSide, Gate2), each a DTGates with GateType (the form), RoadType,
//                _gateProperties (its child "Frame": posts, beam and the form-coloured panel)
//                and _collider (its child "Collider", tag "Gate", a 2.8 x 2.5 x 0.4 trigger).
//                EvolveModelSprites: the six children of "Icons" (DTEType order), each with three
//                inactive variants "models/transform/<Form>_<1..3>" floating in the panel.
//     rock_wall  tag "WallSolo"; the root's own mesh is the wall; child 0 "Broken" (inactive).
//     rock       tag "Rock", DTRock; children 0 and 1 the two boulders, then the fragments.
//     spikes "Spike", trap "Trap", boost "Boost", portal "GateLevelUp", ramp "Ramp".
//     enemy      tag "Enemy" with the trigger; child 0 "Model" (eng::Animator), child 1 "Sense"
//                (DTEnemy, an untagged trigger ahead).
//     gem        DTGem (the root's own mesh is the gem); egg DTEgg, Rotator and AudioSource.
//     finish     the runner's finish line and arch (tag "Finish").
//   MakeTransformBoss: root "Boss" (tag "Boss", not placed: the caller does), facing its +Z.
//   MakeBossWall: tag "Wall", DTWall, a trigger across the road; child 0 "Face" (the number
//   plate), then the bricks.
#pragma once

#include "engine/core/game_object.h"
#include "game/content/transform_levels.h"

namespace gs::content {

// `road` is the road type right behind the object (gates read it into RoadType).
eng::GameObject* MakeTransformObject(const TransformObject& object, float roadWidth,
                                     DTERoadType road, eng::Transform* parent);
eng::GameObject* MakeFormGates(const TransformObject& object, DTERoadType road,
                               eng::Transform* parent);
eng::GameObject* MakeTransformBoss(int bossModel, eng::Transform* parent);
eng::GameObject* MakeBossWall(int number, float roadWidth, eng::Transform* parent);

}  // namespace gs::content
