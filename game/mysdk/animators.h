// game/mysdk: the one-shot and looping tween animators on MySDK::AnimatorBase (its contract
// holds for all of them).
//
// Contract
// - Each saves its start value in Awake and restores it in ResetValues (after stopping).
// - Mover: position, local or world by IsLocal; a move to FinalPosition. Every run first
//   restores the saved position, so it starts from there.
// - AnchorMover: the RectTransform's 3D anchored position (anchoredPosition with the local z),
//   taken once (initIfNeed); an anchored 3D move to FinalPosition, no snapping. Every run first
//   restores the saved value. With no RectTransform it logs once and does nothing.
// - Rotator: rotation, local or world by IsLocal; a rotation that adds FinalLocalRotation (Euler
//   degrees) to the saved rotation about the object's local axes.
// - Scaler: local scale; when SetInitialScaleStart the scale is first set to InitialScale; then
//   a scale to FinalScale with UpdateType and UpdateFrameIndependant.
// - TextBlinker: the colour of Text to Final, or of TextTMP when there is no Text (both are the
//   engine's one Text label, which also draws rich text); never relative. ResetValues sets Initial
//   on whichever label exists. With neither label it does nothing.
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/mysdk/animator_base.h"

namespace MySDK {

class Mover : public AnimatorBase {
 public:
  bool IsLocal = false;
  eng::Vector3 m_InitialPosition;
  eng::Vector3 FinalPosition;

  void Awake() override;
  void ResetValues() override;
  void StartAnimation() override;
};

class AnchorMover : public AnimatorBase {
 public:
  bool IsLocal = false;
  eng::Vector3 m_InitialPosition;
  eng::Vector3 FinalPosition;
  eng::Ref<eng::RectTransform> m_rectTransform;
  bool m_WasInit = false;

  void Awake() override;
  void ResetValues() override;
  void StartAnimation() override;

 private:
  void initIfNeed();
};

class Rotator : public AnimatorBase {
 public:
  bool IsLocal = false;
  eng::Quaternion m_InitialRotation;
  eng::Vector3 FinalLocalRotation;  // Euler degrees, added about the local axes

  void Awake() override;
  void ResetValues() override;
  void StartAnimation() override;

 private:
  void SetInitialValues();
};

class Scaler : public AnimatorBase {
 public:
  eng::Vector3 m_InitialScale{1.0f, 1.0f, 1.0f};
  eng::Vector3 FinalScale{1.0f, 1.0f, 1.0f};
  bool SetInitialScaleStart = false;
  eng::Vector3 InitialScale{1.0f, 1.0f, 1.0f};

  void Awake() override;
  void ResetValues() override;
  void StartAnimation() override;
};

class TextBlinker : public AnimatorBase {
 public:
  eng::Color Initial = eng::Color::white();
  eng::Color Final = eng::Color::white();
  eng::Ref<eng::Text> Text;
  eng::Ref<eng::Text> TextTMP;  // the rich-text label: the same widget type here

  void ResetValues() override;
  void StartAnimation() override;
};

}  // namespace MySDK
