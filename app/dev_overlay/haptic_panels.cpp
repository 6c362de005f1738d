/*
 * Keeps the state and timing of the two haptics test panels. No clock is read here: the caller
 * passes the current time to one panel and frame lengths to the other. Starting a play locks the
 * panel, and later Update calls lift the lock once the time is up. The sliders hold a value
 * together with its text label, and the plays read them rounded, through Value().
 */
#include "app/dev_overlay/haptic_panels.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "game/services/haptic_controller.h"

namespace Morvik {

std::string MySlider::Format(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  std::string s = text;
  if (s == "-0.00") s = "0.00";  // a value that rounds to zero shows no sign
  return s;
}

// Rounds the result and leaves the stored value alone: 0.237 becomes 23.7, then 24, and returns as
// 0.24.
float MySlider::Value() const {
  if (!slider) return 0.0f;
  return std::round(*slider * 100.0f) / 100.0f;
}

std::string MySlider::Title() const { return txtTitle ? *txtTitle : std::string(); }

void MySlider::SetTitle(const std::string& title) {
  if (txtTitle) *txtTitle = title;
}

void MySlider::Start() {
  if (slider && txtSliderValue) *txtSliderValue = Format(*slider);
}

void MySlider::SetSliderValue(float value) {
  if (!slider) return;
  *slider = value;
  if (txtSliderValue) *txtSliderValue = Format(value);
}

std::vector<ClipNPattern> DefaultClipNPatterns() {
  // Pattern characters, for a haptic engine that reads them: '-' a short tap, '=' a long one,
  // '.' a pause.
  const struct {
    const char* clip;
    const char* pattern;
  } entries[] = {
      {"Gate", "-.-"},
      {"Attack", "=.-.-"},
      {"Death", "==..="},
      {"Evolve", "-.-.-.="},
  };
  std::vector<ClipNPattern> out;
  for (const auto& e : entries) {
    auto clip = eng::Resources::Load<eng::AudioClip>(std::string("sounds/") + e.clip);
    // The entry stays in the list with a null clip, so its button still plays the pattern.
    if (!clip) eng::Log::Warn(std::string("haptic tester: no sound sounds/") + e.clip);
    out.push_back({.clipName = e.clip, .audioClip = clip, .hapticPattern = e.pattern});
  }
  return out;
}

// Rebuilds the buttons in the order of cNps, because they are matched to the entries by index.
void PanelHapticTester::Create() {
  btns.clear();
  for (const ClipNPattern& cnp : cNps) btns.push_back({.label = cnp.clipName});
}

void PanelHapticTester::PleasePlay(const ClipNPattern& cnp, double now) {
  const float length = cnp.audioClip ? cnp.audioClip->length : 0.0f;
  eng::Log::Info("name: " + cnp.clipName);
  eng::Log::Info("length: " + std::to_string(length));
  for (Btn& b : btns) b.interactable = false;
  if (cnp.audioClip) eng::Audio::Play(*cnp.audioClip, 1.0f, false, 1.0f, true, "PanelHapticTester");
  lastPattern_ = inputPattern.empty() ? cnp.hapticPattern : inputPattern;
  eng::Log::Info("pattern: " + lastPattern_);
  HapticController::GenerateHapticFromPattern(lastPattern_);
  // Played at 10.0 with a clip of 1.5 s, the buttons return at 11.6; a null clip counts as 0 s and
  // leaves just the 0.1.
  enableAt_ = now + static_cast<double>(length) + 0.1;
}

// Expects now from the same clock that PleasePlay was given.
void PanelHapticTester::Update(double now) {
  if (!enableAt_ || now < *enableAt_) return;
  enableAt_.reset();
  for (Btn& b : btns) b.interactable = true;
}

void PanelHapticTester::AddCharacterToPattern(char character) { inputPattern.push_back(character); }

void PanelHapticTester::EraseCharacterFromPattern() {
  if (!inputPattern.empty()) inputPattern.pop_back();
}

void PanelHapticMagTester::Start() {
  sliderIntensity.SetTitle("Intensity");
  sliderSharpness.SetTitle("Sharpness");
  sliderDuration.SetTitle("Duration");
  sliderDelay.SetTitle("Delay In Between");
  for (MySlider* s : {&sliderIntensity, &sliderSharpness, &sliderDuration, &sliderDelay}) s->Start();
}

void PanelHapticMagTester::PlayHaptic() {
  if (hapticPlaying) return;
  hapticPlaying = true;
  playedFor_ = 0.0;
  discreteFired_ = 0;
  // A continuous haptic takes its slider values once, here; discrete ones read them at each firing
  // in Update.
  if (isContinuous) {
    HapticController::PlayContinuousHaptic(sliderIntensity.Value(), sliderSharpness.Value(),
                                           sliderDuration.Value(), 0.0);
  }
}

// Fires at most once per call. With a delay of 0.25, a duration of 1 and a dt of 0.125, calls 3, 5
// and 7 fire and call 8 ends the play.
void PanelHapticMagTester::Update(double dt) {
  if (!hapticPlaying) return;
  if (!isContinuous && timePassed >= sliderDelay.Value()) {
    HapticController::PlayDiscreteHaptic(sliderIntensity.Value(), sliderSharpness.Value(), 0.0);
    ++discreteFired_;
    // Subtracting carries the overshoot into the next interval, so the average spacing stays close
    // to the delay.
    timePassed -= sliderDelay.Value();
  }
  if (!isContinuous) timePassed += dt;
  playedFor_ += dt;
  if (playedFor_ >= sliderDuration.Value()) {
    hapticPlaying = false;
    timePassed = 0.0;
  }
}

}  // namespace Morvik
