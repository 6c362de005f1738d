// The MySDK tween animators on a running engine: the tween each builds, the start-time jump,
// restarts from the saved value when shown again, loops and the labels of the text blinker.
#include "game/mysdk/animators.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/core.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "tests/support/sim.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Quaternion;
using eng::Vector3;

// Runs the animators on a simulated clock. A test configures one through Make, starts it by
// StartAnimation or PlayOnEnable, advances sim and compares the transform, rect or label with the
// value expected at that time. The mid-way checks allow a frame or so of error, while the end
// values are mostly exact because the run outlasts the tween.
class AnimatorsTest : public ::testing::Test {
 protected:
  // Creates an object with one animator configured by `setup` before it wakes, as a scene
  // builder does.
  template <class T>
  T* Make(const std::function<void(GameObject*, T*)>& setup, const char* name = "Animated") {
    T* out = nullptr;
    // The setup runs inside the build, so fields such as PlayOnEnable and the object's starting
    // pose are in place when the animator wakes and saves its initial value. Setting them after
    // Make returns would be too late for both.
    eng::BuildTree([&] {
      GameObject* go = GameObject::Create(name);
      out = go->AddComponent<T>();
      setup(go, out);
    });
    return out;
  }
  float X(const eng::Component* c) const { return c->transform()->position().x; }

  Sim sim;
};

TEST_F(AnimatorsTest, MoverWithAStartTimeBeginsPartWayThrough) {
  auto* mover = Make<MySDK::Mover>([](GameObject*, MySDK::Mover* m) {
    m->FinalPosition = {10, 0, 0};
    m->Duration = 2.0f;
    m->StartTime = 0.5f;
  });
  mover->StartAnimation();
  EXPECT_TRUE(mover->m_IsPlaying);
  ASSERT_TRUE(mover->Tween.IsActive());
  EXPECT_NEAR(mover->Tween.Elapsed(), 1.0f, 1e-4f) << "the jump is StartTime x Duration";
  // One frame adds only about 0.08 units to the 5 reached by the jump, well inside the 0.2
  // tolerance.
  sim.Step();
  EXPECT_NEAR(X(mover), 5.0f, 0.2f) << "half of the 2 s move in one frame";
  // The jump used up 1 s of the 2 s, so 1.1 s is enough to finish; a move begun from zero would
  // still be near 5.5.
  sim.RunSeconds(1.1);
  EXPECT_FLOAT_EQ(X(mover), 10.0f) << "the rest of the move takes the other half";
}

TEST_F(AnimatorsTest, MoverStartTimesOutsideTheOpenRangeStartFromTheBeginning) {
  // The lower bound, the upper bound and a value past it. Were 1.0 taken as a jump, the mover
  // would land on its end position at once.
  for (float start : {0.0f, 1.0f, 1.5f}) {
    SCOPED_TRACE(start);
    auto* mover = Make<MySDK::Mover>([start](GameObject*, MySDK::Mover* m) {
      m->FinalPosition = {10, 0, 0};
      m->Duration = 2.0f;
      m->StartTime = start;
    });
    mover->StartAnimation();
    sim.Step();
    // An ordinary first frame covers about 0.08 units, so 0.5 separates a normal start from a
    // jump.
    EXPECT_LT(X(mover), 0.5f);
  }
}

TEST_F(AnimatorsTest, HidingAndShowingRestartsFromTheSavedStart) {
  auto* mover = Make<MySDK::Mover>([](GameObject* go, MySDK::Mover* m) {
    go->transform()->SetPosition({2, 0, 0});
    m->PlayOnEnable = true;
    m->FinalPosition = {12, 0, 0};
    m->Duration = 1.0f;
  });
  sim.RunSeconds(0.5);
  EXPECT_NEAR(X(mover), 7.0f, 0.3f) << "shown: plays at once";
  EXPECT_EQ(mover->m_InitialPosition, Vector3(2, 0, 0));

  mover->gameObject()->SetActive(false);
  EXPECT_FALSE(mover->m_IsPlaying);
  EXPECT_FALSE(mover->Tween.IsActive());
  // The end value is written during SetActive(false), with no frame in between. The saved start
  // has to survive this, or showing the object again would begin at 12.
  EXPECT_FLOAT_EQ(X(mover), 12.0f) << "hiding completes the tween";

  mover->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(X(mover), 2.0f) << "shown again: back at the saved start";
  EXPECT_TRUE(mover->m_IsPlaying);
  // A quarter of the 10-unit move from 2 gives 4.5.
  sim.RunSeconds(0.25);
  EXPECT_NEAR(X(mover), 4.5f, 0.3f) << "and moving forward from there";
}

TEST_F(AnimatorsTest, WithoutPlayOnEnableNothingMovesUntilStarted) {
  auto* mover = Make<MySDK::Mover>([](GameObject*, MySDK::Mover* m) {
    m->FinalPosition = {10, 0, 0};
  });
  sim.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(X(mover), 0.0f);
  EXPECT_FALSE(mover->m_IsPlaying);
}

TEST_F(AnimatorsTest, RelativeLocalMoveIsAnOffsetFromTheStart) {
  auto* mover = Make<MySDK::Mover>([](GameObject* go, MySDK::Mover* m) {
    go->transform()->SetLocalPosition({1, 1, 0});
    m->IsLocal = true;
    // With the offset, (1, 1, 0) + (0, 2, 0) ends at (1, 3, 0); read as an absolute target, the
    // same field would end at (0, 2, 0).
    m->IsRelative = true;
    m->FinalPosition = {0, 2, 0};
    m->Duration = 0.5f;
  });
  mover->StartAnimation();
  sim.RunSeconds(1.0);
  EXPECT_EQ(mover->transform()->localPosition(), Vector3(1, 3, 0));
}

TEST_F(AnimatorsTest, RestartAnimationRunsAgainFromTheSavedValue) {
  auto* mover = Make<MySDK::Mover>([](GameObject*, MySDK::Mover* m) {
    m->FinalPosition = {10, 0, 0};
    m->Duration = 1.0f;
  });
  mover->StartAnimation();
  // Runs past the end, so the restart is tried on a move that has already finished.
  sim.RunSeconds(1.5);
  ASSERT_FLOAT_EQ(X(mover), 10.0f);
  mover->RestartAnimation();
  // Read before any frame runs: the restart itself puts the object back, not the first tween
  // update.
  EXPECT_FLOAT_EQ(X(mover), 0.0f);
  sim.RunSeconds(0.5);
  EXPECT_NEAR(X(mover), 5.0f, 0.3f);
}

TEST_F(AnimatorsTest, PauseHoldsTheTweenAndContinueResumesIt) {
  auto* mover = Make<MySDK::Mover>([](GameObject*, MySDK::Mover* m) {
    m->FinalPosition = {10, 0, 0};
    m->Duration = 1.0f;
  });
  mover->StartAnimation();
  // Stops the move at about 3 of 10 units, far enough from both ends for a drift in either
  // direction to show.
  sim.RunSeconds(0.3);
  mover->PauseAnimation();
  const float held = X(mover);
  sim.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(X(mover), held);
  mover->ContinueAnimation();
  sim.RunSeconds(0.3);
  // Another 0.3 s should add about 3 units; asking for more than 2 leaves room for frame rounding.
  EXPECT_GT(X(mover), held + 2.0f);
}

TEST_F(AnimatorsTest, AnchorMoverMovesTheAnchoredPositionFromItsSavedValue) {
  auto* mover = Make<MySDK::AnchorMover>([](GameObject* go, MySDK::AnchorMover* m) {
    // The rect is set up before the animator wakes, so (100, 50) becomes the saved start. The next
    // test leaves this out and covers an object with no rect.
    eng::RectTransform::Of(go)->anchoredPosition = {100, 50};
    m->FinalPosition = {300, 50, 0};
    m->Duration = 1.0f;
    m->PlayOnEnable = true;
  });
  auto* rt = mover->GetComponent<eng::RectTransform>();
  EXPECT_EQ(mover->m_InitialPosition, Vector3(100, 50, 0));
  sim.RunSeconds(0.5);
  // Half-way from 100 to 300. One frame moves about 3.3 units, so the tolerance is just under two
  // frames.
  EXPECT_NEAR(rt->anchoredPosition.x, 200.0f, 6.0f);
  sim.RunSeconds(1.0);
  EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 300.0f);
  rt->anchoredPosition = {-40, 0};  // moved by someone else: the saved value still wins
  mover->StartAnimation();
  EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 100.0f);
}

TEST_F(AnimatorsTest, AnchorMoverWithoutARectDoesNothing) {
  auto* mover = Make<MySDK::AnchorMover>([](GameObject*, MySDK::AnchorMover* m) {
    m->FinalPosition = {300, 50, 0};
  });
  mover->StartAnimation();
  sim.RunSeconds(0.2);
  EXPECT_FALSE(mover->Tween.IsActive());
  EXPECT_EQ(mover->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(AnimatorsTest, RotatorAddsTheEulerOffsetAboutTheLocalAxes) {
  // The quarter turn makes the object's own X axis differ from the world's. From an unrotated
  // start both orders of multiplication would give the same result and the test could not tell
  // them apart.
  const Quaternion start = Quaternion::Euler(0, 90, 0);
  // Both settings of IsLocal are held to the same result: the offset is applied about the object's
  // own axes either way.
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local" : "world");
    auto* rotator = Make<MySDK::Rotator>([&](GameObject* go, MySDK::Rotator* r) {
      go->transform()->SetRotation(start);
      r->IsLocal = local;
      r->FinalLocalRotation = {90, 0, 0};
      r->Duration = 0.5f;
    });
    rotator->StartAnimation();
    sim.RunSeconds(1.0);
    const Quaternion got = rotator->transform()->rotation();
    // Multiplying the offset on the right turns about the object's axes, on the left about the
    // world's. For these two quarter turns the products lie 120 degrees apart, so the 0.5 and 45
    // degree limits can't both pass for the wrong order.
    EXPECT_LT(Quaternion::Angle(got, start * Quaternion::Euler(90, 0, 0)), 0.5f)
        << "tipped forward about its own X axis";
    EXPECT_GT(Quaternion::Angle(got, Quaternion::Euler(90, 0, 0) * start), 45.0f)
        << "not about the world X axis";
    rotator->ResetValues();
    EXPECT_LT(Quaternion::Angle(rotator->transform()->rotation(), start), 0.01f);
  }
}

TEST_F(AnimatorsTest, ScalerStartsFromInitialScaleWhenAsked) {
  auto* scaler = Make<MySDK::Scaler>([](GameObject* go, MySDK::Scaler* s) {
    // Differs from InitialScale so the two starting values can be told apart: this one is saved on
    // waking and used by ResetValues, the other is where the tween begins.
    go->transform()->SetLocalScale({2, 2, 2});
    s->SetInitialScaleStart = true;
    s->InitialScale = {0.5f, 0.5f, 0.5f};
    s->FinalScale = {1, 1, 1};
    s->Duration = 1.0f;
  });
  EXPECT_EQ(scaler->m_InitialScale, Vector3(2, 2, 2));
  scaler->StartAnimation();
  EXPECT_EQ(scaler->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
  sim.RunSeconds(0.5);
  // Half-way from 0.5 to 1 is 0.75; starting from the saved 2 would give 1.5 here.
  EXPECT_NEAR(scaler->transform()->localScale().x, 0.75f, 0.02f) << "from 0.5, not from 2";
  sim.RunSeconds(1.0);
  EXPECT_EQ(scaler->transform()->localScale(), Vector3(1, 1, 1));
  scaler->ResetValues();
  EXPECT_EQ(scaler->transform()->localScale(), Vector3(2, 2, 2)) << "reset: the saved scale";
}

TEST_F(AnimatorsTest, ScalerRunsOnItsUpdateType) {
  // Time-scale independent: keeps breathing while the game is paused by time scale 0.
  auto* scaler = Make<MySDK::Scaler>([](GameObject*, MySDK::Scaler* s) {
    s->FinalScale = {2, 2, 2};
    s->Duration = 1.0f;
    s->UpdateType = eng::UpdateType::Late;
    s->UpdateFrameIndependant = true;
  });
  eng::Time::timeScale = 0.0f;
  scaler->StartAnimation();
  sim.RunSeconds(0.5);
  // The time scale is a global, so it goes back to 1 before the check and later code doesn't run
  // with time stopped.
  eng::Time::timeScale = 1.0f;
  EXPECT_NEAR(scaler->transform()->localScale().x, 1.5f, 0.05f);
}

TEST_F(AnimatorsTest, LoopsForEverKeepGoingAndStopJustKills) {
  auto* scaler = Make<MySDK::Scaler>([](GameObject*, MySDK::Scaler* s) {
    s->FinalScale = {1.2f, 1.2f, 1.2f};
    s->Duration = 0.5f;
    // -1 means no end; with Yoyo each 0.5 s loop runs the opposite way to the one before.
    s->LoopCount = -1;
    s->LoopType = eng::LoopType::Yoyo;
    s->PlayOnEnable = true;
  });
  EXPECT_TRUE(scaler->m_UsingLoops());
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < 600; ++i) {  // ten seconds, twenty loops
    sim.Step();
    lo = std::min(lo, scaler->transform()->localScale().x);
    hi = std::max(hi, scaler->transform()->localScale().x);
  }
  EXPECT_TRUE(scaler->Tween.IsPlaying());
  EXPECT_LT(lo, 1.02f);
  EXPECT_GT(hi, 1.18f);
  // Ten seconds hold twenty loops of 0.5 s; 19 allows for the last one ending just after the final
  // frame.
  EXPECT_GE(scaler->Tween.CompletedLoops(), 19);
  scaler->StopAnimation();
  EXPECT_FALSE(scaler->Tween.IsActive());
}

TEST_F(AnimatorsTest, LoopCountTable) {
  struct Case {
    int loops;
    bool usingLoops;
    float secondsAt;  // when checked, with Duration 0.5
    bool stillActive;
  };
  // The total length is Duration times the loops, with 0 playing once. So 0 loops is over by 0.8
  // s, 2 loops last 1.0 s and are checked on both sides of that, and -1 is still running after 5
  // s.
  for (const Case& c : {Case{0, false, 0.8f, false}, Case{2, true, 0.8f, true},
                        Case{2, true, 1.3f, false}, Case{-1, true, 5.0f, true}}) {
    SCOPED_TRACE(c.loops);
    auto* scaler = Make<MySDK::Scaler>([&](GameObject*, MySDK::Scaler* s) {
      s->FinalScale = {2, 2, 2};
      s->Duration = 0.5f;
      s->LoopCount = c.loops;
    });
    // Asked before the start, so the answer comes from LoopCount and not from a running tween.
    EXPECT_EQ(scaler->m_UsingLoops(), c.usingLoops);
    scaler->StartAnimation();
    sim.RunSeconds(c.secondsAt);
    EXPECT_EQ(scaler->Tween.IsActive(), c.stillActive);
    scaler->gameObject()->SetActive(false);
  }
}

TEST_F(AnimatorsTest, RandomStartTimeIsPickedWhenCreated) {
  auto* mover = Make<MySDK::Mover>([](GameObject*, MySDK::Mover* m) {
    m->RandomStartTime = true;
    // Outside the accepted 0 to 1, so a value that was never replaced fails the check. No frame is
    // run either: the pick happens while the object wakes.
    m->StartTime = -1.0f;
  });
  EXPECT_GE(mover->StartTime, 0.0f);
  EXPECT_LE(mover->StartTime, 1.0f);
}

TEST_F(AnimatorsTest, TextBlinkerColoursWhicheverLabelExists) {
  const Color from{1, 1, 1, 1}, to{1, 0, 0, 1};
  struct Case {
    const char* what;
    bool plain, rich;
  };
  for (const Case& c : {Case{"plain only", true, false}, Case{"rich only", false, true},
                        Case{"both: the plain one", true, true}}) {
    SCOPED_TRACE(c.what);
    eng::Text* plain = nullptr;
    eng::Text* rich = nullptr;
    auto* blinker = Make<MySDK::TextBlinker>([&](GameObject* go, MySDK::TextBlinker* b) {
      // The labels are made inside the build, so the blinker already has them when PlayOnEnable
      // starts it. A label the case leaves out stays null.
      if (c.plain) plain = GameObject::Create("Plain", go->transform())->AddComponent<eng::Text>();
      if (c.rich) rich = GameObject::Create("Rich", go->transform())->AddComponent<eng::Text>();
      b->Text = plain;
      b->TextTMP = rich;
      b->Initial = from;
      b->Final = to;
      b->Duration = 0.5f;
      b->IsRelative = true;  // ignored for colours
      b->PlayOnEnable = true;
    });
    // Mirrors the rule under test: the plain label wins when present, and the rich one is used
    // only without it.
    eng::Text* used = plain ? plain : rich;
    eng::Text* other = plain && rich ? rich : nullptr;
    // Blue is neither end of the blink, so a write by the blinker to this label would show.
    if (other) other->color = Color{0, 0, 1, 1};
    sim.RunSeconds(1.0);
    EXPECT_EQ(used->color, to);
    if (other) {
      EXPECT_EQ(other->color, Color(0, 0, 1, 1)) << "the rich label is left alone";
    }
    blinker->ResetValues();
    EXPECT_EQ(used->color, from);
    blinker->gameObject()->SetActive(false);
  }
}

TEST_F(AnimatorsTest, TextBlinkerWithNoLabelDoesNothing) {
  auto* blinker = Make<MySDK::TextBlinker>([](GameObject*, MySDK::TextBlinker* b) {
    b->PlayOnEnable = true;
    b->Duration = 0.2f;
  });
  sim.RunSeconds(0.5);
  EXPECT_FALSE(blinker->Tween.IsActive());
  // With no label there is no tween to act on, so each of these calls must cope with an inactive
  // one.
  blinker->RestartAnimation();
  blinker->PauseAnimation();
  blinker->ContinueAnimation();
  blinker->StopAnimation();
  EXPECT_FALSE(blinker->m_IsPlaying);
}

}  // namespace
