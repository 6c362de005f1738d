// game/mysdk: DestroyObj (global namespace), the timed self-removal of effect objects.
//
// Contract
// - Every frame timer loses the frame time; once it is <= 0 the object is destroyed (at the end
//   of that frame, once).
// - Main thread only.
#pragma once

#include "engine/core/core.h"

class DestroyObj : public eng::MonoBehaviour {
 public:
  float timer = 0.5f;  // seconds

  void Update() override;

 private:
  bool destroying_ = false;
};
