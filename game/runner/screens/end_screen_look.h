// game/runner/screens: what makes the runner's end screens lively. Looks only: nothing here pays,
// counts or chooses a scene.
//
// Contract
// - LevelHeading: each time it is enabled, `text` reads prefix + (shown level) + suffix, the
//   shown level being "current_scene_text" + 1 (as the HUD's "Level N").
// - TextShadow: every LateUpdate its own Text takes the text of `source` (a dark copy drawn
//   just behind it), so a label set from anywhere keeps its shadow.
// - ClaimCaption: every LateUpdate (after the needle's tween for the frame) `caption` reads
//   "CLAIM x" + the meter's GetCurrentMultiplier(), so the watch-ad button names what it pays;
//   "CLAIM" alone while the meter has no multiplier yet. `shadow`, when set, reads the same.
// - CoinFlight: while its screen is shown, every rise of the screen's paid() sends a few coin
//   sprites (kCoins) from `from` along a curve to the HUD's coin counter (the first CurrencySlot,
//   its child "CoinIcon" when it has one), each destroyed as it lands; the last to land pulses
//   the counter. They run on unscaled time.
// - PopIn: each time it is enabled its object grows from kStartScale to 1 in kSeconds (OutBack,
//   unscaled time), so a heading lands with a bounce. Without a counter or `layer` nothing flies (no log:
//   a screen may have no HUD). The payout itself and the counter's text are not touched.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace Gorgostomp {

class LevelCompleteUi;
class SpinMeterLevelComplete;

class LevelHeading : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> text;
  std::string prefix = "LEVEL ";
  std::string suffix;

  void OnEnable() override;
  // The heading for a shown level number.
  std::string For(int shownLevel) const;
};

class PopIn : public eng::MonoBehaviour {
 public:
  static constexpr float kStartScale = 0.3f;
  static constexpr float kSeconds = 0.35f;

  void OnEnable() override;
};

class TextShadow : public eng::MonoBehaviour {
 public:
  eng::Ref<eng::Text> source;

  void LateUpdate() override;
};

class ClaimCaption : public eng::MonoBehaviour {
 public:
  eng::Ref<SpinMeterLevelComplete> meter;
  eng::Ref<eng::Text> caption;
  eng::Ref<eng::Text> shadow;

  void LateUpdate() override;
  static std::string For(int multiplier);
};

class CoinFlight : public eng::MonoBehaviour {
 public:
  static constexpr int kCoins = 6;
  static constexpr float kFlightSeconds = 0.7f;
  static constexpr float kStaggerSeconds = 0.08f;

  eng::Ref<LevelCompleteUi> screen;
  eng::Ref<eng::RectTransform> from;
  // Where the coins fly: a stretched panel drawn above the screen's content.
  eng::Ref<eng::RectTransform> layer;
  eng::Vector2 coinSize{64.0f, 64.0f};

  void Update() override;
  // Sends one flight now (the screen calls nothing; Update does when the payout rises).
  void Fly();
  int inFlight() const { return inFlight_; }

 private:
  int lastPaid_ = 0;
  int inFlight_ = 0;
};

}  // namespace Gorgostomp
