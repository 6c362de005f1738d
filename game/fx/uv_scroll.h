// game/fx: UvScroll, which slides the main texture of its object's renderer sideways.
//
// Contract
// - At Start it takes the MeshRenderer of its object (rend; none: one log line, then nothing).
// - Every frame "_MainTex" of rend's material (the renderer's own copy) is offset to
//   (-t x scrollSpeed, 0), t the scaled game time (Time::time, seconds since the engine
//   started).
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"

class UvScroll : public eng::MonoBehaviour {
 public:
  float scrollSpeed = 0.5f;
  eng::Ref<eng::MeshRenderer> rend;

  void Start() override;
  void Update() override;
};
