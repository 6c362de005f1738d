// game/fx: the small set-ups the scene builders use to dress their objects with the animation
// helpers and material effects (breathing buttons, glowing pickups, flowing water).
//
// Contract
// - Call inside a scene or template build, before the objects wake: the components read their
//   fields in Awake/Start.
// - AddBreathing: a MySDK::Scaler on the widget that plays whenever it is shown, from its scale
//   to `amount` times it and back for ever (ease in-out sine, `seconds` each way, independent of
//   the time scale, so slow motion and pauses do not freeze it). The scale grows about the rect's
//   pivot, so its centre stays put.
// - AddGlow: a child "<pattern> Glow" with a MaterialGlow whose lightMaterial is `lamp`; the
//   lamp's own material copy gets the "_EMISSION" keyword with a black start, so the pattern
//   breathes on top of its colour. A lamp without a renderer logs once (from MaterialGlow).
// - AddFlowingWater: `surface` gets its own material copy showing a soft ripple texture repeated
//   `tiles` times, panned along its length by a MySDK::UVPannerPerformance at `speed` tiles a
//   second.
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "game/fx/material_glow.h"
#include "game/mysdk/animators.h"
#include "game/mysdk/uv_panners.h"

namespace gs::fx {

MySDK::Scaler* AddBreathing(eng::GameObject* widget, float amount = 1.05f, float seconds = 0.8f);
MaterialGlow* AddGlow(eng::GameObject* lamp, const char* pattern);
MySDK::UVPannerPerformance* AddFlowingWater(eng::GameObject* surface, eng::Vector2 tiles,
                                            float speed);

}  // namespace gs::fx
