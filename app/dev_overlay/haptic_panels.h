// app/dev_overlay: the haptics test panels and their labelled slider, as plain state the
// developer overlay draws (dev_overlay.h). Nothing here touches ImGui or the window.
//
// Contract
// - MySlider: Value() is the slider value rounded to 2 decimals (0 without a slider); Title()
//   is the title text (empty without a label) and SetTitle writes it. Start() and every
//   SetSliderValue write the value label as Format(value), "{0:0.00}": two decimals ("0.50").
// - ClipNPattern: a sound (its name, and the clip, null when it could not load) and a pattern
//   string. DefaultClipNPatterns() makes the overlay's four entries from assets/sounds.
// - PanelHapticTester: Create() labels one button per entry with its clip's name.
//   PleasePlay(cnp) logs "name: <clip>", "length: <seconds>", disables the buttons, plays the
//   clip, takes the pattern from inputPattern when that is not empty (else the entry's),
//   logs "pattern: <pattern>", calls HapticController::GenerateHapticFromPattern and enables
//   the buttons again once the clip's length + 0.1 s of real time has passed (Update(now)).
//   AddCharacterToPattern appends; EraseCharacterFromPattern drops the last character (an
//   empty input stays empty).
// - PanelHapticMagTester: Start() titles the sliders "Intensity", "Sharpness", "Duration",
//   "Delay In Between"; delayVisible() is false while isContinuous is on. PlayHaptic() is
//   ignored while hapticPlaying; else it sets it and, when continuous, calls
//   PlayContinuousHaptic(intensity, sharpness, duration, 0); after `duration` seconds
//   hapticPlaying and timePassed are cleared. Update(dt), while playing and not continuous:
//   when timePassed >= the delay, PlayDiscreteHaptic(intensity, sharpness, 0) and the delay is
//   taken off timePassed; then timePassed grows by dt. A delay of 0 fires once per frame.
// - Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/resources.h"

namespace Morvik {

class MySlider {
 public:
  std::optional<std::string> txtTitle = std::string();
  std::optional<std::string> txtSliderValue = std::string();
  std::optional<float> slider = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;

  static std::string Format(float value);
  float Value() const;
  std::string Title() const;
  void SetTitle(const std::string& title);
  void Start();
  void SetSliderValue(float value);
};

struct ClipNPattern {
  std::string clipName;
  std::shared_ptr<eng::AudioClip> audioClip;
  std::string hapticPattern;
};

std::vector<ClipNPattern> DefaultClipNPatterns();

class PanelHapticTester {
 public:
  struct Btn {
    std::string label;
    bool interactable = true;
  };

  std::vector<ClipNPattern> cNps;
  std::string inputPattern;
  std::vector<Btn> btns;

  void Create();
  void PleasePlay(const ClipNPattern& cnp, double now);
  void Update(double now);
  void AddCharacterToPattern(char character);
  void EraseCharacterFromPattern();
  // The pattern the last PleasePlay used.
  const std::string& lastPattern() const { return lastPattern_; }

 private:
  std::optional<double> enableAt_;
  std::string lastPattern_;
};

class PanelHapticMagTester {
 public:
  MySlider sliderIntensity;
  MySlider sliderSharpness;
  MySlider sliderDuration;
  MySlider sliderDelay;
  bool isContinuous = false;
  bool hapticPlaying = false;
  double timePassed = 0.0;

  void Start();
  bool delayVisible() const { return !isContinuous; }
  void PlayHaptic();
  void Update(double dt);
  // Discrete haptics fired since the last PlayHaptic (what the panel drove).
  int discreteFired() const { return discreteFired_; }

 private:
  double playedFor_ = 0.0;
  int discreteFired_ = 0;
};

}  // namespace Morvik
