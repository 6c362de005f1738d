// game/mysdk: MySDK::Animation::TweenData and TweenDataInOut, plain holders of tween settings
// for components that build their own tweens.
//
// Contract
// - No behaviour: TweenData's four-argument constructor sets its four fields; TweenDataInOut
//   holds an in and an out duration and ease.
#pragma once

#include "engine/tween/tween.h"

namespace MySDK::Animation {

struct TweenData {
  float Delay = 0.0f;
  float Duration = 1.0f;
  eng::Ease Ease = eng::Ease::Linear;
  int LoopCount = 0;

  TweenData() = default;
  TweenData(float delay, float duration, eng::Ease ease, int loopCount)
      : Delay(delay), Duration(duration), Ease(ease), LoopCount(loopCount) {}
};

struct TweenDataInOut {
  float DurationIn = 1.0f;
  float DurationOut = 1.0f;
  eng::Ease EaseIn = eng::Ease::Linear;
  eng::Ease EaseOut = eng::Ease::Linear;
};

}  // namespace MySDK::Animation
