/*
 * Keeps one tween per component: enabling resets and may start it, disabling kills it, and
 * ConfigureTween stores the one a derived class has just built.
 */
#include "game/mysdk/animator_base.h"

namespace MySDK {

void AnimatorBase::Awake() {
  if (RandomStartTime) StartTime = eng::Random::value();
}

void AnimatorBase::OnEnable() {
  ResetValues();
  if (PlayOnEnable) StartAnimation();
}

void AnimatorBase::OnDisable() {
  StopAnimation();
}

void AnimatorBase::ResetValues() {
  StopAnimation();
}

void AnimatorBase::StartAnimation() {
  Tween.Kill(true);
  Tween = {};
  m_IsPlaying = true;
}

void AnimatorBase::StopAnimation() {
  m_IsPlaying = false;
  Tween.Kill(true);
  Tween = {};
}

void AnimatorBase::RestartAnimation() {
  ResetValues();
  StartAnimation();
}

void AnimatorBase::PauseAnimation() {
  Tween.Pause();
}

void AnimatorBase::ContinueAnimation() {
  Tween.Play();
}

void AnimatorBase::ConfigureTween(eng::Tween t, bool allowRelative) {
  t.SetEase(Ease);
  if (allowRelative && IsRelative) t.SetRelative(true);
  if (m_UsingLoops()) t.SetLoops(LoopCount, LoopType);
  Tween = t;
  // With StartTime 0.25 and Duration 2 the tween jumps to 0.5 s and plays on; exactly 0 or 1
  // starts at the beginning.
  if (StartTime > 0.0f && StartTime < 1.0f) Tween.Goto(StartTime * Duration, true);
}

}  // namespace MySDK
