/*
 * Five components that animate one property each, on the base's single tween. Most save the start
 * value in Awake; ResetValues stops the tween and then writes the start value back, and
 * StartAnimation lets the base kill the old tween before a new one is built and passed to
 * ConfigureTween. That order matters because killing completes a finite tween, which moves the
 * object to its end value.
 */
#include "game/mysdk/animators.h"

namespace MySDK {

using eng::Vector3;

// ---- Mover

void Mover::Awake() {
  AnimatorBase::Awake();
  // The saved position is in the space IsLocal selects now, so IsLocal must not change afterwards
  // or ResetValues would write it in the wrong space.
  m_InitialPosition = IsLocal ? transform()->localPosition() : transform()->position();
}

void Mover::ResetValues() {
  AnimatorBase::ResetValues();
  if (IsLocal) {
    transform()->SetLocalPosition(m_InitialPosition);
  } else {
    transform()->SetPosition(m_InitialPosition);
  }
}

void Mover::StartAnimation() {
  ResetValues();
  AnimatorBase::StartAnimation();
  eng::Tween t = IsLocal ? eng::DOLocalMove(transform(), FinalPosition, Duration)
                         : eng::DOMove(transform(), FinalPosition, Duration);
  ConfigureTween(t);
}

// ---- AnchorMover

void AnchorMover::Awake() {
  AnimatorBase::Awake();
  initIfNeed();
}

void AnchorMover::initIfNeed() {
  if (m_WasInit) return;
  // Set before the lookup, so a missing RectTransform is warned about once and not searched for
  // again.
  m_WasInit = true;
  if (!m_rectTransform) m_rectTransform = eng::Ref<eng::RectTransform>(GetComponent<eng::RectTransform>());
  if (!m_rectTransform) {
    eng::Log::Warn("AnchorMover on \"" + name() + "\": no RectTransform; nothing to move");
    return;
  }
  const eng::RectTransform* r = m_rectTransform.get();
  m_InitialPosition = {r->anchoredPosition.x, r->anchoredPosition.y,
                       r->transform()->localPosition().z};
}

void AnchorMover::ResetValues() {
  AnimatorBase::ResetValues();
  // Makes sure the start value has been read before it is written back, even if a reset comes
  // before Awake.
  initIfNeed();
  eng::RectTransform* r = m_rectTransform.get();
  if (!r) return;
  r->anchoredPosition = {m_InitialPosition.x, m_InitialPosition.y};
  Vector3 p = r->transform()->localPosition();
  p.z = m_InitialPosition.z;
  r->transform()->SetLocalPosition(p);
}

void AnchorMover::StartAnimation() {
  ResetValues();
  AnimatorBase::StartAnimation();
  eng::RectTransform* r = m_rectTransform.get();
  if (!r) return;
  ConfigureTween(eng::DOAnchorPos3D(r, FinalPosition, Duration, false));
}

// ---- Rotator

void Rotator::Awake() {
  AnimatorBase::Awake();
  SetInitialValues();
}

void Rotator::SetInitialValues() {
  m_InitialRotation = IsLocal ? transform()->localRotation() : transform()->rotation();
}

void Rotator::ResetValues() {
  AnimatorBase::ResetValues();
  if (IsLocal) {
    transform()->SetLocalRotation(m_InitialRotation);
  } else {
    transform()->SetRotation(m_InitialRotation);
  }
}

void Rotator::StartAnimation() {
  // No reset here: the turn starts from the current rotation, which OnEnable and RestartAnimation
  // have already restored.
  AnimatorBase::StartAnimation();
  eng::Tween t =
      IsLocal ? eng::DOLocalRotate(transform(), FinalLocalRotation, Duration,
                                   eng::RotateMode::LocalAxisAdd)
              : eng::DORotate(transform(), FinalLocalRotation, Duration, eng::RotateMode::LocalAxisAdd);
  ConfigureTween(t);
}

// ---- Scaler

void Scaler::Awake() {
  AnimatorBase::Awake();
  m_InitialScale = transform()->localScale();
}

void Scaler::ResetValues() {
  AnimatorBase::ResetValues();
  transform()->SetLocalScale(m_InitialScale);
}

void Scaler::StartAnimation() {
  AnimatorBase::StartAnimation();
  // Must follow the base call, because completing an old tween would overwrite this scale.
  if (SetInitialScaleStart) transform()->SetLocalScale(InitialScale);
  eng::Tween t = eng::DOScale(transform(), FinalScale, Duration);
  t.SetUpdate(UpdateType, UpdateFrameIndependant);
  ConfigureTween(t);
}

// ---- TextBlinker

void TextBlinker::ResetValues() {
  AnimatorBase::ResetValues();
  // The start colour is the configured Initial, not one read from the label, so this class needs
  // no Awake.
  if (eng::Text* label = Text ? Text.get() : TextTMP.get()) label->color = Initial;
}

void TextBlinker::StartAnimation() {
  AnimatorBase::StartAnimation();
  eng::Text* label = Text ? Text.get() : TextTMP.get();
  if (!label) return;
  ConfigureTween(eng::DOColor(label, Final, Duration), false);
}

}  // namespace MySDK
