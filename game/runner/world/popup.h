// game/runner/world: the floating "+" / "-3" / "-1" texts of the player body.
//
// Contract
// - FloatingText rises by kRise over kDuration from where it wakes (local position), fades the
//   TextMesh in its children to alpha 0 over the same time and destroys its object at the end.
// - RegisterPopUpTemplate() registers the template kPopUpTemplate ("PopUp"): a root with a
//   FloatingText and a child "PopUpText" with a green "+" TextMesh. Collsion instantiates it and,
//   for a minus popup, sets the text (and colour) on that TextMesh. Registering twice is fine.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace Gorgostomp {

inline constexpr const char* kPopUpTemplate = "PopUp";

class FloatingText : public eng::MonoBehaviour {
 public:
  static constexpr float kRise = 1.5f;
  static constexpr float kDuration = 0.8f;

  void Start() override;
  void Update() override;

  float elapsed() const { return elapsed_; }

 private:
  eng::Vector3 start_;
  float elapsed_ = 0.0f;
  float baseAlpha_ = 1.0f;
  bool done_ = false;
};

void RegisterPopUpTemplate();

}  // namespace Gorgostomp
