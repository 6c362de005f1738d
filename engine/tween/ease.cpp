// The Penner ease curves over normalised time.
#include <cmath>

#include "engine/tween/tween.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;

// Four parabolas with the shared factor 7.5625, which is 2.75 squared, so the first reaches 1 at t
// = 1/2.75. Each later one is centred on its own low point and lifted to meet its neighbour at 1:
// at t = 2/2.75 the second gives 0.25 + 0.75.
float OutBounce(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// The same curve turned around in both time and value.
float InBounce(float t) {
  return 1.0f - OutBounce(1.0f - t);
}

// The phase shift of the elastic curves; an amplitude below 1 is raised to 1.
float ElasticShift(float& amplitude, float period) {
  // asin accepts nothing above 1, so the amplitude must be at least 1. It is changed through the
  // reference because the caller multiplies by it afterwards. At exactly 1 the formula below gives
  // period / 4 as well.
  if (amplitude < 1.0f) {
    amplitude = 1.0f;
    return period / 4.0f;
  }
  return period / kTwoPi * std::asin(1.0f / amplitude);
}

}  // namespace

// Expects t from 0 to 1 and does not clamp it. The elastic curves read a as amplitude and the back
// curves as overshoot; period matters to the elastic ones alone. The cases freely rewrite t and a,
// which are copies.
float EvaluateEase(Ease ease, float t, float a, float period) {
  switch (ease) {
    case Ease::Linear:
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::Unset:
    case Ease::OutQuad:
      return -t * (t - 2.0f);
    case Ease::InOutQuad:
      // Doubling gives the first half 0 to 1 and the second 1 to 2, and the halves meet at 0.5.
      // For t = 0.75 the second half works with 0.5 and returns 0.875.
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t;
      t -= 1.0f;
      return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      t -= 1.0f;
      return t * t * t + 1.0f;
    case Ease::InOutCubic:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t;
      // Taking off 2 leaves -1 to 0, the distance back from the end: t = 0.75 becomes -0.5 and
      // gives 0.5 * (-0.125 + 2) = 0.9375.
      t -= 2.0f;
      return 0.5f * (t * t * t + 2.0f);
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      t -= 1.0f;
      return -(t * t * t * t - 1.0f);
    case Ease::InOutQuart:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t;
      t -= 2.0f;
      return -0.5f * (t * t * t * t - 2.0f);
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      t -= 1.0f;
      return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t * t;
      t -= 2.0f;
      return 0.5f * (t * t * t * t * t + 2.0f);
    case Ease::InExpo:
      // The power alone would start at 2^-10, about 0.001, so the start is pinned to 0. OutExpo
      // pins its end for the same reason.
      return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f) return 0.0f;
      if (t == 1.0f) return 1.0f;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
      return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
    case Ease::InCirc:
      // Keeps a t slightly past 1 from putting a negative number under the root, which would give
      // NaN.
      return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::OutCirc:
      t -= 1.0f;
      return std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::InOutCirc:
      t *= 2.0f;
      if (t < 1.0f) return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) - 1.0f);
      t -= 2.0f;
      return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) + 1.0f);
    case Ease::InElastic: {
      if (t == 0.0f) return 0.0f;
      if (t == 1.0f) return 1.0f;
      // A period of 0 selects the default.
      float p = period == 0.0f ? 0.3f : period;
      float s = ElasticShift(a, p);
      t -= 1.0f;
      return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      if (t == 0.0f) return 0.0f;
      if (t == 1.0f) return 1.0f;
      float p = period == 0.0f ? 0.3f : period;
      float s = ElasticShift(a, p);
      // The shift s makes the curve start at 0: at t = 0 the sine term is -1/a, which a turns into
      // -1, and the added 1 cancels it.
      return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
    }
    case Ease::InOutElastic: {
      if (t == 0.0f) return 0.0f;
      t *= 2.0f;
      if (t == 2.0f) return 1.0f;
      float p = period == 0.0f ? 0.3f * 1.5f : period;
      float s = ElasticShift(a, p);
      t -= 1.0f;
      if (t < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / p));
      return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) * 0.5f + 1.0f;
    }
    case Ease::InBack:
      // Dips below zero while t is under a / (a + 1): with a = 1, t = 0.25 gives -0.03125.
      return t * t * ((a + 1.0f) * t - a);
    case Ease::OutBack:
      t -= 1.0f;
      return t * t * ((a + 1.0f) * t + a) + 1.0f;
    case Ease::InOutBack:
      // Each half is drawn at half height, which shrinks its dip; the larger a makes up for that.
      a *= 1.525f;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * (t * t * ((a + 1.0f) * t - a));
      t -= 2.0f;
      return 0.5f * (t * t * ((a + 1.0f) * t + a) + 2.0f);
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return InBounce(t * 2.0f) * 0.5f;
      return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
  }
  // Reached for a value that matches no case, which then runs linearly.
  return t;
}

}  // namespace eng
