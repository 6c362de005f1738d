// game/runner/world: the floating "+3" / "-3" / "+1" / "-1" texts of the player body.
//
// Contract
// - FloatingText rises by kRise over kDuration from where it wakes (local position), pops in
//   (its scale goes from kPopFrom to kPopPeak and settles at 1 within the first kPopTime), fades
//   the TextMeshes in its children to alpha 0 over the whole time and destroys its object at the
//   end; a pooled one (`pooled` set) deactivates it instead, and Replay() plays it again from
//   where it then stands (its owner reactivates it first).
// - SetText(text, color) writes `text` into every TextMesh below the popup: the face
//   ("PopUpText") takes `color`, the others (its dark outline) keep theirs.
// - RegisterPopUpTemplate() registers the template kPopUpTemplate ("PopUp"): a root with a
//   FloatingText, eight dark "Outline" TextMeshes and then the child "PopUpText", the large green
//   "+" face (texts draw in the order they wake, so the face draws over its outline). Collsion instantiates it and sets the number and the colour of the
//   contact. Registering twice is fine. TextMeshes are drawn in one batch, so popups add no draw
//   calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {
class TextMesh;
}

namespace Gorgostomp {

inline constexpr const char* kPopUpTemplate = "PopUp";

class FloatingText : public eng::MonoBehaviour {
 public:
  static constexpr float kRise = 1.8f;
  static constexpr float kDuration = 0.9f;
  static constexpr float kPopTime = 0.18f;
  static constexpr float kPopFrom = 0.4f;
  static constexpr float kPopPeak = 1.3f;

  void Start() override;
  void Update() override;

  void SetText(const std::string& text, eng::Color color);
  void Replay();
  // Every TextMesh below, listed on the first ask (the popup's children do not change).
  const std::vector<eng::Ref<eng::TextMesh>>& Labels();

  bool pooled = false;

  float elapsed() const { return elapsed_; }
  // The popup's scale at `t` seconds of its life.
  static float PopScale(float t);

 private:
  eng::Vector3 start_;
  std::vector<eng::Ref<eng::TextMesh>> labels_;
  float elapsed_ = 0.0f;
  bool done_ = false;
};

void RegisterPopUpTemplate();

}  // namespace Gorgostomp
