// The developer overlay: who may open it, the haptics test panels' rules, the trace tail, and
// the overlay drawn by the real window loop on an offscreen GL context.
#include "app/dev_overlay/dev_overlay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/dev_overlay/haptic_panels.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/runtime/window_loop.h"
#include "tests/support/sim.h"
#include "tests/support/temp_dir.h"

namespace {

using gs::app::DevOverlay;

// Either flag alone is enough to allow the overlay, but the open setting cannot grant access: with
// both flags false and the setting true, it stays closed.
TEST(DevOverlayGate, OpensOnlyInDebugBuildsOrWithDebugKeys) {
  const struct {
    bool debugBuild, debugKeys, openSetting;
    bool allowed, atStart;
  } cases[] = {
      {false, false, false, false, false}, {false, false, true, false, false},
      {false, true, false, true, false},   {false, true, true, true, true},
      {true, false, false, true, false},   {true, false, true, true, true},
  };
  for (const auto& c : cases) {
    const bool allowed = gs::app::DevOverlayAllowed(c.debugBuild, c.debugKeys);
    EXPECT_EQ(allowed, c.allowed) << c.debugBuild << c.debugKeys;
    EXPECT_EQ(gs::app::DevOverlayOpensAtStart(allowed, c.openSetting), c.atStart)
        << c.debugBuild << c.debugKeys << c.openSetting;
  }
}

// openAtStart is set on purpose, to show that allowed overrides it. Install returns false and
// leaves both callbacks empty, so the window loop has nothing to call.
TEST(DevOverlayGate, ANotAllowedOverlayInstallsNoHooksAndIgnoresItsKey) {
  DevOverlay overlay({.allowed = false, .openAtStart = true});
  EXPECT_FALSE(overlay.isOpen());
  eng::WindowLoopOptions options;
  EXPECT_FALSE(overlay.Install(options));
  EXPECT_FALSE(options.onEvent);
  EXPECT_FALSE(options.afterRender);
}

// The rounding applies to the value as well as the label: 0.456 reads back as 0.46. A tiny
// negative such as -0.001 must show "0.00" without a minus sign.
TEST(MySlider, ShowsTwoDecimalsAndRoundsItsValue) {
  const struct {
    float value;
    const char* label;
    float rounded;
  } cases[] = {{0.0f, "0.00", 0.0f},   {0.5f, "0.50", 0.5f},   {0.456f, "0.46", 0.46f},
               {2.999f, "3.00", 3.0f}, {-0.001f, "0.00", 0.0f}, {1.0f, "1.00", 1.0f}};
  for (const auto& c : cases) {
    Morvik::MySlider s;
    s.SetSliderValue(c.value);
    EXPECT_EQ(*s.txtSliderValue, c.label) << c.value;
    EXPECT_FLOAT_EQ(s.Value(), c.rounded) << c.value;
  }
  // With its slider and title parts reset, the control reads as 0 and an empty title, and SetTitle
  // has no effect.
  Morvik::MySlider bare;
  bare.slider.reset();
  bare.txtTitle.reset();
  EXPECT_EQ(bare.Value(), 0.0f);
  bare.SetTitle("Intensity");
  EXPECT_EQ(bare.Title(), "");
  Morvik::MySlider started;
  started.slider = 0.25f;
  started.Start();
  EXPECT_EQ(*started.txtSliderValue, "0.25");
}

TEST(PanelHapticTester, ThePatternInputAndTheButtonsRespite) {
  Morvik::PanelHapticTester panel;
  // Erasing from an empty pattern must leave it empty.
  panel.EraseCharacterFromPattern();
  EXPECT_EQ(panel.inputPattern, "");
  panel.AddCharacterToPattern('-');
  panel.AddCharacterToPattern('.');
  panel.EraseCharacterFromPattern();
  EXPECT_EQ(panel.inputPattern, "-");

  auto clip = eng::AudioClip::Create("beep", 44100 / 2);  // half a second
  panel.cNps = {{.clipName = "beep", .audioClip = clip, .hapticPattern = "=.="}};
  panel.Create();
  ASSERT_EQ(panel.btns.size(), 1u);
  EXPECT_EQ(panel.btns[0].label, "beep");

  // Playing locks the button until 10.0 + 0.5 + 0.1 = 10.6, so the updates at 10.55 and 10.61 sit
  // on either side of the release.
  panel.PleasePlay(panel.cNps[0], 10.0);
  EXPECT_EQ(panel.lastPattern(), "-");  // the input wins when it is not empty
  EXPECT_FALSE(panel.btns[0].interactable);
  panel.Update(10.55);
  EXPECT_FALSE(panel.btns[0].interactable);
  panel.Update(10.61);  // the clip's length + 0.1 s
  EXPECT_TRUE(panel.btns[0].interactable);

  // Removes the last typed character, so the next play falls back to the clip's own pattern.
  panel.EraseCharacterFromPattern();
  panel.PleasePlay(panel.cNps[0], 20.0);
  EXPECT_EQ(panel.lastPattern(), "=.=");
}

TEST(PanelHapticMagTester, DiscreteHapticsFollowTheDelayUntilTheDurationEnds) {
  Morvik::PanelHapticMagTester panel;
  panel.Start();
  EXPECT_EQ(panel.sliderDelay.Title(), "Delay In Between");
  EXPECT_EQ(panel.sliderIntensity.Title(), "Intensity");
  panel.sliderDuration.SetSliderValue(1.0f);
  panel.sliderDelay.SetSliderValue(0.25f);
  panel.PlayHaptic();
  EXPECT_TRUE(panel.hapticPlaying);
  // Steps of 0.125 are exact in binary, so the sums hit the 0.25 delay and the 1.0 duration
  // without drift. Eight steps fill the duration; the cap of 20 only stops the loop if playback
  // does not end.
  for (int i = 0; i < 20 && panel.hapticPlaying; ++i) {
    panel.PlayHaptic();  // ignored while playing
    panel.Update(0.125);
  }
  EXPECT_FALSE(panel.hapticPlaying);
  EXPECT_EQ(panel.timePassed, 0.0);
  EXPECT_EQ(panel.discreteFired(), 3);  // at 0.25, 0.5 and 0.75 s: the first waits one delay

  panel.isContinuous = true;
  EXPECT_FALSE(panel.delayVisible());
  panel.PlayHaptic();
  panel.Update(0.5);
  // The three pulses of the earlier run must not carry over, and continuous mode adds none. The
  // elapsed time also stays at zero here, although half a second was passed in.
  EXPECT_EQ(panel.discreteFired(), 0);
  EXPECT_EQ(panel.timePassed, 0.0);
}

// The tail keeps two lines, so "a" has dropped out by the first check. "part" has no newline yet
// and is held back; once "ial" and the newline arrive, the pieces must join into one line and push
// out "b".
TEST(TraceTail, KeepsTheLastLinesAndWaitsForAPartialOne) {
  TempDir dir("gs-tail");
  const std::string path = dir.file("t.jsonl");
  gs::app::TraceTail tail(path, 2);
  tail.Poll();  // no file yet
  EXPECT_TRUE(tail.lines().empty());
  std::ofstream out(path);
  // The flush matters: without it the text could still sit in the stream's buffer when Poll reads
  // the file.
  out << "a\nb\nc\npart" << std::flush;
  tail.Poll();
  EXPECT_EQ(tail.lines(), (std::deque<std::string>{"b", "c"}));
  out << "ial\n" << std::flush;
  tail.Poll();
  EXPECT_EQ(tail.lines(), (std::deque<std::string>{"c", "partial"}));
}

// The overlay on the real window loop: it draws over the game without a GL error, and its key
// closes it again.
TEST(DevOverlayWindow, DrawsOverTheGameAndItsKeyClosesIt) {
  // The final 0 keeps a driver already chosen in the environment. This has to run before SDL
  // starts its video system, which reads the variable then.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Sim sim;
  DevOverlay overlay({.allowed = true, .openAtStart = true});
  eng::WindowLoopOptions options;
  options.window.width = 360;
  options.window.height = 640;
  options.window.hidden = true;
  options.window.vsync = false;
  options.fixedDt = 1.0 / 60.0;
  ASSERT_TRUE(overlay.Install(options));
  {
    eng::WindowLoop loop(sim.engine());
    std::string error;
    if (!loop.Open(options, &error)) GTEST_SKIP() << "no GL context here: " << error;
    using GetErrorFn = unsigned (*)();
    // Looked up only after Open has succeeded, since the GL context must exist by then.
    auto glGetError = reinterpret_cast<GetErrorFn>(SDL_GL_GetProcAddress("glGetError"));
    ASSERT_NE(glGetError, nullptr);
    // Each call returns one recorded error and clears it, so looping to zero discards errors left
    // from setup. The check after the three frames then reports only what drawing caused.
    while (glGetError() != 0) {
    }
    auto pixelAt = [&](int x, int yFromTop) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      EXPECT_TRUE(loop.renderer()->ReadPixels(rgba, w, h));
      // Four bytes per pixel, row after row from the top. At a width of 360, the point (100, 60)
      // starts at byte (60 * 360 + 100) * 4 = 86800, and the three bytes returned leave out alpha.
      const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      return std::vector<uint8_t>(rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.Step(1.0 / 60.0));
    EXPECT_EQ(glGetError(), 0u);
    const auto open = pixelAt(100, 60);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F1;
    // SDL returns 1 when the event was queued, and 0 if a filter dropped it, in which case the
    // step below would prove nothing.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // A single step must both handle the key and draw the frame without the panel, because the
    // pixel is read right after it.
    ASSERT_TRUE(loop.Step(1.0 / 60.0));
    EXPECT_FALSE(overlay.isOpen());
    EXPECT_NE(pixelAt(100, 60), open) << "the overlay's panel covered that spot";
  }
}

}  // namespace
