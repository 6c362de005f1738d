// game/mysdk: MySDK::AnimatorBase, the shared base of the editor-configured tween animators
// (Mover, AnchorMover, Rotator, Scaler, TextBlinker in game/mysdk/animators.h).
//
// Contract
// - Awake: when RandomStartTime, StartTime becomes a uniform random number in [0, 1]; a family
//   member then saves its start value (its own Awake, after this one).
// - OnEnable (shown): ResetValues, then StartAnimation when PlayOnEnable. OnDisable (hidden):
//   StopAnimation.
// - StartAnimation (base): kills the running tween, completing it, and sets m_IsPlaying.
//   StopAnimation: clears m_IsPlaying and kills the running tween, completing it (a tween that
//   loops for ever is just killed). ResetValues (base): StopAnimation. RestartAnimation:
//   ResetValues, then StartAnimation. PauseAnimation / ContinueAnimation pause / resume Tween.
// - A family member's StartAnimation builds its tween over Duration and hands it to
//   ConfigureTween: Ease, relative when IsRelative (not for text colours), LoopCount loops of
//   LoopType (0 means one run, -1 for ever), stored in Tween, and when 0 < StartTime < 1 a jump
//   to StartTime x Duration that plays on.
// - UseDotweenID and Id are kept for scene data but never applied; UpdateType and
//   UpdateFrameIndependant are read by Scaler only.
// - Every tween targets the animated object, so it stops silently when that object dies.
// - Main thread only.
#pragma once

#include "engine/core/core.h"
#include "engine/tween/tween.h"

namespace MySDK {

class AnimatorBase : public eng::MonoBehaviour {
 public:
  static constexpr int k_NoId = -9999;

  bool m_IsPlaying = false;
  eng::Tween Tween;
  bool PlayOnEnable = false;
  bool RandomStartTime = false;
  float StartTime = 0.0f;  // fraction 0..1 of Duration
  bool UseDotweenID = false;
  int Id = k_NoId;
  float Duration = 1.0f;
  eng::Ease Ease = eng::Ease::Linear;
  bool IsRelative = false;
  eng::UpdateType UpdateType = eng::UpdateType::Normal;
  bool UpdateFrameIndependant = false;
  int LoopCount = 0;  // -1 loops for ever
  eng::LoopType LoopType = eng::LoopType::Restart;

  bool m_UsingLoops() const { return LoopCount > 0 || LoopCount == -1; }

  void Awake() override;
  void Start() override {}
  virtual void SetRestartAction() {}
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnGameReset() {}
  virtual void ResetValues();
  virtual void StartAnimation();
  virtual void StopAnimation();
  virtual void RestartAnimation();
  virtual void PauseAnimation();
  void ContinueAnimation();
  virtual void SetId() {}

 protected:
  // The common tail of every family member's StartAnimation (see the contract).
  void ConfigureTween(eng::Tween t, bool allowRelative = true);
};

}  // namespace MySDK
