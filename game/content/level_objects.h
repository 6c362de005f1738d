// game/content: the placeholder factories of the objects placed along a level track.
//
// Contract
// - One factory per kind. Each builds its object under `parent`, posed as if it stood at the
//   track's centre at distance 0, facing +Z (along the track), with its ground at y = 0; the
//   level builder then moves it to its spot (levels.h). The root carries the name (the file's
//   or the kind's default), the tag of TagOf(kind), and a trigger BoxCollider sized from
//   FootprintOf (levels.h); the visuals are primitives in children (or on the root where a
//   behaviour hides the root's own mesh).
// - Structure the game's components rely on (child order matters where an index is named):
//     gate_good / gate_bad  children "DisablePart" (the coloured panel and its rim, with the
//                           outlined TextMesh "Label" "+3" / "-3"), "PostL", "PostR", "Beam".
//     gun_gate              "DisablePart" (panel, with "GunSprites": "Gun0".."Gun3", the pictures
//                           of Bzooka, CrazyGun, Jetpack, MachineGun in that order; only the
//                           gate's own gun shows; and the gun's name in words), "PostL", "PostR",
//                           "Beam".
//   An outlined label is a "Label" object with eight dark "Outline" TextMeshes and then the
//   "Face" TextMesh below it, all with the same text.
//     enemy                 child 0 "Model" with an eng::Animator (the enemy's body); child 1
//                           "Sense", an untagged trigger reaching 8 m ahead, with the Enemy.
//     killer_wall           the root's own mesh is the wall (one shared brick-and-warning-stripe
//                           texture made in code); child 0 "Broken" (inactive) is the broken form.
//     gem                   the root's own mesh is the gem.
//     egg, key              an eng::AudioSource on the root (no clip yet).
//     prop                  a kinematic eng::Rigidbody on the root (a crate to knock away).
//     end_wall              the key wall (name with "9"): child 0 "KeyForm" (shown), child 1
//                           "PlainForm" (hidden); other walls: child 0 "Face". Then the bricks.
//     finish                a disabled eng::AudioSource on the root; the checkered "Line" and the
//                           arch kFinishArchName (posts, "Banner", the TextMesh "FINISH").
// - Tags: food "Good", bad "Bad", enemy "Enemy", trap "Trap", spike "Spike", boost "Boost",
//   ramp "Ramp", end_it "EndIt", end_wall "Wall", finish "Finish"; the others are recognised by
//   their components (added by the game) and stay "Untagged".
// - Behaviours (game/runner/world): gates a Gate (DisablePart, Good / Bad), gun_gate a GunGate
//   (DisablePart, its type, gunSprites = GunSprites' children), enemy an Enemy on "Sense"
//   (_anim = Model's animator), killer_wall a WallSolo, gem a Gem, egg a Rotator and an Egg,
//   key a CollectableKey, prop a Detector, end_wall a Wall. The end wall needs Wall::EnableRb from the boss to break.
#pragma once

#include <string_view>

#include "engine/core/game_object.h"
#include "game/content/levels.h"

namespace gs::content {

std::string_view TagOf(ObjectKind kind);

// Builds the object of `object.kind` (dispatches to the factories below).
eng::GameObject* MakeLevelObject(const LevelObject& object, float roadWidth,
                                 eng::Transform* parent);

eng::GameObject* MakeGate(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeGunGate(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeFood(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeBad(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeEnemy(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeTrap(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeSpike(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeBoost(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeRamp(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeKillerWall(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeGem(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeEgg(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeKey(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeProp(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeEndIt(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeEndWall(const LevelObject& object, float roadWidth, eng::Transform* parent);
eng::GameObject* MakeFinish(const LevelObject& object, float roadWidth, eng::Transform* parent);

// A grass plane under the level, centred at `center` (y is its height), `sizeX` by `sizeZ` m.
eng::GameObject* MakeGround(eng::Transform* parent, eng::Vector3 center, float sizeX, float sizeZ);

// Physics pieces of the factories (kept in their own file).
// A trigger BoxCollider on `go`, in its local space.
void AddTrigger(eng::GameObject* go, eng::Vector3 center, eng::Vector3 size);
void AddKinematicBody(eng::GameObject* go);

}  // namespace gs::content
