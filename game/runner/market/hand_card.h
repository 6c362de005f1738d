// game/runner/market: Gorgostomp::HandCard, one card of the hand-card market.
//
// Contract
// - The card's stored state is "HandCard<handId>" (gs::progress::HandCardStatus); cardStatus
//   mirrors it. EnableCard / DisableCard set cardStatus to 1 / 0 and store it.
// - Awake: the first child is shineEffect and is hidden. Start: a Model card takes the Animator
//   of its second child (none: logged, the card stays still), wraps it in a new override set and
//   puts a random clip of animationClips in the slot "gesture02"; an Image card does nothing.
// - PlayRandomAnimation: when no gesture is playing, a random clip goes in the slot
//   "gesture01", the override set is re-applied, the trigger "isSelected" fires and the gesture
//   is marked as playing (the hand art wiggles once so it shows). PlayIdleAnimation clears the
//   mark. With no clips or no animator nothing plays (the mark still follows).
// - The card's lock badge (lockBadge) is shown while cardStatus is 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

namespace Gorgostomp {

enum class ECardType { Model = 0, Image = 1 };
enum class ERequirementType { Cash = 0, Time = 1, GamePlay = 2, Level = 3 };

const char* RequirementName(ERequirementType type);  // "cash", "time", "gameplay", "level"

class HandCard : public eng::MonoBehaviour {
 public:
  static constexpr const char* IsSelected = "isSelected";

  ECardType cardType = ECardType::Image;
  ERequirementType requirementType = ERequirementType::Cash;
  int handId = 0;
  int requiredCash = 0;
  float requiredTime = 0.0f;
  int requiredMatches = 0;
  int requiredLevelNo = 0;
  int cardStatus = 0;
  eng::Ref<eng::GameObject> shineEffect;
  std::shared_ptr<eng::AnimatorOverrideController> animatorOverrideController;
  std::vector<eng::AnimationClip> animationClips;
  bool _isAnimationPlaying = false;
  eng::Ref<eng::Animator> _animator;
  // Shown while the card is locked (scene art; may be empty).
  eng::Ref<eng::GameObject> lockBadge;

  void Awake() override;
  void Start() override;
  void Update() override;

  void EnableCard();
  void DisableCard();
  void PlayRandomAnimation();
  void PlayIdleAnimation();

 private:
  const eng::AnimationClip* RandomClip() const;
};

}  // namespace Gorgostomp
