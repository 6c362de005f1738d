/*
 * Keeps a card's lock state in step between the cardStatus field and the progress store, and
 * drives its animator through an override set with two clip slots. Start prepares _animator and
 * the override set that PlayRandomAnimation needs later. SwipeMenu asks for the gesture or for
 * idle on each pass, and the _isAnimationPlaying mark turns the repeated requests into one
 * gesture.
 */
#include "game/runner/market/hand_card.h"

#include "engine/tween/tween.h"
#include "game/core/progress.h"

namespace Gorgostomp {

const char* RequirementName(ERequirementType type) {
  switch (type) {
    case ERequirementType::Cash: return "cash";
    case ERequirementType::Time: return "time";
    case ERequirementType::GamePlay: return "gameplay";
    case ERequirementType::Level: return "level";
  }
  return "cash";
}

void HandCard::Awake() {
  if (transform()->childCount() > 0) {
    shineEffect = transform()->GetChild(0)->gameObject();
    shineEffect->SetActive(false);
  }
}

void HandCard::Start() {
  if (cardType != ECardType::Model) return;
  eng::Animator* animator = transform()->childCount() > 1
                                ? transform()->GetChild(1)->gameObject()->GetComponent<eng::Animator>()
                                : nullptr;
  if (!animator) {
    eng::Log::Warn("HandCard " + std::to_string(handId) + ": no animator on its second child");
    return;
  }
  _animator = animator;
  animatorOverrideController = std::make_shared<eng::AnimatorOverrideController>();
  if (const eng::AnimationClip* clip = RandomClip()) {
    animatorOverrideController->Set("gesture02", *clip);
  }
  animator->overrideController = animatorOverrideController;
}

// Polling the field also picks up a cardStatus that SwipeMenu::Start writes directly, without
// EnableCard or DisableCard.
void HandCard::Update() {
  if (eng::GameObject* badge = lockBadge.get()) {
    if (badge->activeSelf() != (cardStatus == 0)) badge->SetActive(cardStatus == 0);
  }
}

void HandCard::EnableCard() {
  cardStatus = 1;
  gs::progress::SetHandCardStatus(handId, 1);
}

void HandCard::DisableCard() {
  cardStatus = 0;
  gs::progress::SetHandCardStatus(handId, 0);
}

const eng::AnimationClip* HandCard::RandomClip() const {
  // An empty list has no valid index to draw. The returned pointer points into animationClips, so
  // it holds only until that vector is changed.
  if (animationClips.empty()) return nullptr;
  return &animationClips[eng::Random::Range(0, static_cast<int>(animationClips.size()))];
}

void HandCard::PlayRandomAnimation() {
  if (_isAnimationPlaying) return;
  _isAnimationPlaying = true;
  eng::Animator* animator = _animator.get();
  const eng::AnimationClip* clip = RandomClip();
  // Start leaves _animator and the override set empty on an Image card. The mark is already set
  // here, so later calls return at the first line until the card idles.
  if (!animator || !clip || !animatorOverrideController) return;
  animatorOverrideController->Set("gesture01", *clip);
  animator->overrideController = animatorOverrideController;
  animator->SetTrigger(IsSelected);
  // The hand art shows the gesture as a short wave.
  eng::DOPunchRotation(animator->transform(), {0.0f, 0.0f, 14.0f}, clip->length, 6);
}

void HandCard::PlayIdleAnimation() { _isAnimationPlaying = false; }

}  // namespace Gorgostomp
