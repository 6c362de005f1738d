// engine/render/pose: procedural animation poses, the motion an Animator's state stands for.
//
// Contract
// - A pose is an extra model transform (and a colour flash) that the renderer applies at draw
//   time from an Animator's state, its history and the game clock; computing it never writes a
//   Transform or the Animator.
// - Pure math: nothing here needs GL. Main thread only (it reads Time).
#pragma once

#include <string_view>

#include "engine/math/math.h"

namespace eng {

class Animator;

enum class PoseKind { None, Idle, Walk, Attack, Hit, Fire, Death };

struct AnimPose {
  PoseKind kind = PoseKind::None;     // the motion that shows now
  Matrix4x4 local;                    // in the animator object's local space
  Color flashColor = Color::red();    // drawn colour = lerp(material colour, flashColor, flash)
  float flash = 0.0f;
};

// Which motion a state, trigger or bool name stands for (case-insensitive): "Attack" ->
// Attack; "isDied", "Death", "Die", "Dead" -> Death; "Walk", "Run" -> Walk; "Idle" -> Idle;
// "Hit" -> Hit; "Fire" -> Fire; anything else None.
PoseKind PoseKindOf(std::string_view name);
// The pose of an animator now: a death bool or state falls over (90 degrees about Z in 0.5 s,
// then stays); Attack lunges forward and back (0.5 s); Hit flashes red (0.3 s); Fire pulses the
// scale (0.6 s); Walk bobs; Idle breathes. After a one-off (Attack, Hit, Fire) the last looping
// state in the history (Walk or Idle) shows again. Disabled animators pose nothing.
AnimPose ProceduralPose(const Animator& animator);

}  // namespace eng
