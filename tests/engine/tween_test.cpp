/*
 * Advances a TweenManager by hand with chosen time steps and compares values, callback counts and
 * handle state with numbers worked out beforehand. A tween made through the factories joins the
 * current manager, so a manager has to exist first; the fixture supplies one together with an
 * engine for the tests that move objects. Handles may outlive their tweens, and much of the code
 * checks that such handles do nothing. The closing tests manage their own TweenManager objects, or
 * do without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "engine/tween/tween.h"

using namespace eng;

namespace {

// ---------------------------------------------------------------------------------------------
// Eases against the Penner reference values.

struct EaseCase {
  Ease ease;
  float t;
  float expected;
  // Passed as the third argument of EvaluateEase for every row. The Back rows rely on this default
  // as their overshoot, while the elastic rows must override it with 1 to match their expected
  // values.
  float amplitude = kDefaultOvershoot;
};

// The values can be checked by hand. OutBounce at 0.2 is 7.5625 * 0.2 * 0.2 = 0.3025, and InBounce
// at 0.5 is 1 minus OutBounce at 0.5, so 1 - 0.765625 = 0.234375. Back eases leave the 0 to 1
// range, hence the negative expectations.
TEST(TweenEase, PennerReferenceValues) {
  const std::vector<EaseCase> cases = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.75f, 0.984375f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.5f, 0.13397460f},
      {Ease::OutCirc, 0.5f, 0.86602540f},
      {Ease::InOutCirc, 0.25f, 0.06698730f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.2f, 0.3025f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
      {Ease::InOutBounce, 0.75f, 0.8828125f},
      // Penner's elastic (amplitude 1, period 0.3).
      {Ease::OutElastic, 0.5f, 1.015625f, 1.0f},
      {Ease::InElastic, 0.5f, -0.015625f, 1.0f},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(EvaluateEase(c.ease, c.t, c.amplitude), c.expected, 2e-6f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
}

TEST(TweenEase, EveryEaseRunsFromZeroToOne) {
  // Walks the enum by number, so it relies on the eases lying without gaps between Linear and
  // InOutFlash. An ease declared after InOutFlash would not be covered unless the upper bound
  // moves too.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutFlash); ++e) {
    Ease ease = static_cast<Ease>(e);
    EXPECT_NEAR(EvaluateEase(ease, 0.0f), 0.0f, 1e-6f) << e;
    EXPECT_NEAR(EvaluateEase(ease, 1.0f), 1.0f, 1e-6f) << e;
  }
  // Unset is the default ease.
  EXPECT_FLOAT_EQ(EvaluateEase(Ease::Unset, 0.5f), 0.75f);
}

// ---------------------------------------------------------------------------------------------

class TweenTest : public ::testing::Test {
 protected:
  // Gives the same dt as scaled and unscaled time, so tests about time scale call Update
  // themselves. The frames are separate updates: Step(0.25f, 4) runs per-frame callbacks four
  // times, while Step(1.0f) covers the same second in one update.
  void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
  }
  // The getter and setter hold v by reference, so v must live for as long as the tween can still
  // be updated or completed. This form takes the general path; passing a float pointer to
  // DOTween::To takes the fast storage tested further down.
  Tween FloatTween(float& v, float end, float duration) {
    return DOTween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }
  Transform* MakeTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }

  // Declared before the manager, so it is built first and destroyed last. Tweens on transforms are
  // therefore gone before the engine that holds those objects.
  Engine engine;
  TweenManager tweens;
};

TEST_F(TweenTest, FloatTweenEasesToItsEndAndReportsCompletion) {
  float v = 0.0f;
  int completed = 0, updates = 0, starts = 0, kills = 0;
  Tween t = FloatTween(v, 10.0f, 1.0f)
                .OnStart([&] { ++starts; })
                .OnUpdate([&] { ++updates; })
                .OnComplete([&] { ++completed; })
                .OnKill([&] { ++kills; });
  EXPECT_EQ(v, 0.0f);  // nothing happens before the first update
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 7.5f);  // default ease OutQuad
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_TRUE(t.IsPlaying());
  // Time reaches 1.25 s on a 1 s tween, yet the value stops at exactly 10. The finishing frame
  // still counts as an update, which makes two, and the default auto-kill then runs OnKill and
  // ends the handle.
  Step(0.75f);
  EXPECT_FLOAT_EQ(v, 10.0f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsNotWhenMade) {
  float v = 0.0f;
  FloatTween(v, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  v = 4.0f;  // changed after creation
  Step(0.25f);
  EXPECT_EQ(v, 4.0f);  // still in the delay
  // This is the value the tween picks up when its delay runs out, not the 0 at creation or the 4
  // seen during the delay. The part of the next frame that is left after the delay already counts:
  // 6 + (10 - 6) * 0.25 = 7.
  v = 6.0f;
  Step(0.5f);  // 0.25 s into the tween
  EXPECT_FLOAT_EQ(v, 7.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  float v = 3.0f;
  // With SetRelative the 2 is added to the start value, so the tween runs from 3 to 5 and stands
  // at 4 halfway. Without it the value would fall from 3 to 2.
  FloatTween(v, 2.0f, 1.0f).SetRelative().SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 4.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
  float v = 1.0f;
  int completed = 0;
  Tween t = FloatTween(v, 1.448387f, 0.0f).OnComplete([&] { ++completed; });
  // Even a frame of no length has to finish the tween, so completion cannot depend on time having
  // passed.
  Step(0.0f);
  EXPECT_FLOAT_EQ(v, 1.448387f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, UnscaledTweenIgnoresTimeScale) {
  float scaled = 0.0f, unscaled = 0.0f;
  FloatTween(scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
  FloatTween(unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  // The first argument is scaled time and the second unscaled. Over the two updates the scaled
  // tween gets 0 + 0.25 s, and the unscaled one 0.5 + 0.5 s.
  tweens.Update(0.0f, 0.5f);  // time scale 0
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
  tweens.Update(0.25f, 0.5f);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, OnlyTheUpdateOfItsTypeAdvancesATween) {
  float normal = 0.0f, late = 0.0f;
  FloatTween(normal, 1.0f, 1.0f).SetEase(Ease::Linear);
  FloatTween(late, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Late);
  // An update reaches the tweens of the type passed in. The first tween keeps the default type, so
  // this late update must leave it at 0 although it is playing.
  tweens.Update(0.5f, 0.5f, UpdateType::Late);
  EXPECT_EQ(normal, 0.0f);
  EXPECT_FLOAT_EQ(late, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Loops.

struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  Ease ease;
  // Times must rise, because the test steps by the difference from the previous sample. The last
  // one must be the end of the final loop, since completion is checked right after it.
  std::vector<std::pair<float, float>> samples;  // (time, value) with a 0 -> 10 tween of 1 s
};

TEST_F(TweenTest, LoopsAtAndBetweenBoundaries) {
  // A sample on a boundary shows the end of the loop just finished, so restart gives 10 at 1.0 s
  // and not 0. In the eased yoyo, 1.75 s mirrors 0.25 s: 10 * (1 - 0.75 * 0.75) = 4.375.
  // Incremental adds a full 10 for each finished loop, so 1.5 s gives 10 + 5 = 15.
  const std::vector<LoopCase> cases = {
      {"restart",
       LoopType::Restart,
       2,
       Ease::Linear,
       {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.25f, 2.5f}, {2.0f, 10.0f}}},
      {"yoyo",
       LoopType::Yoyo,
       2,
       Ease::Linear,
       {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.25f, 7.5f}, {2.0f, 0.0f}}},
      // The way back plays the forward curve in reverse: 1.25 s mirrors 0.75 s.
      {"yoyo eased",
       LoopType::Yoyo,
       2,
       Ease::OutQuad,
       {{0.75f, 9.375f}, {1.0f, 10.0f}, {1.25f, 9.375f}, {1.75f, 4.375f}, {2.0f, 0.0f}}},
      {"incremental",
       LoopType::Incremental,
       3,
       Ease::Linear,
       {{0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 15.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    float v = 0.0f;
    int steps = 0, completed = 0;
    Tween t = FloatTween(v, 10.0f, 1.0f)
                  .SetEase(c.ease)
                  .SetLoops(c.loops, c.type)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completed; });
    float now = 0.0f;
    for (auto [time, expected] : c.samples) {
      Step(time - now);
      now = time;
      EXPECT_NEAR(v, expected, 1e-4f) << "at " << time;
    }
    // The last loop counts as a step too, so OnStepComplete runs as often as there are loops and
    // OnComplete once on top of that.
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
  float v = 0.0f;
  int steps = 0, completed = 0;
  Tween t = FloatTween(v, 1.0f, 0.5f)
                .SetLoops(-1, LoopType::Yoyo)
                .OnStepComplete([&] { ++steps; })
                .OnComplete([&] { ++completed; });
  // 10.25 s over loops of 0.5 s is 20.5 loops, so 20 ends have been passed. Ending half a loop
  // past a boundary keeps the count clear of a step that lands right on one.
  Step(0.25f, 41);  // 10.25 s
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(t.IsPlaying());
  // Complete does nothing on an endless tween; Kill(true) just kills it.
  t.Complete();
  EXPECT_TRUE(t.IsActive());
  t.Kill(true);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completed, 0);
}

// A large frame crosses several loops at once.
TEST_F(TweenTest, OneLongFrameCrossesSeveralLoops) {
  float v = 0.0f;
  int steps = 0;
  FloatTween(v, 10.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetLoops(5, LoopType::Incremental)
      .OnStepComplete([&] { ++steps; });
  // Three whole loops and a half: 3 * 10 + 5 = 35. OnStepComplete must run for each of the three
  // ends crossed in this single update, not just once for the frame.
  Step(3.5f);
  EXPECT_FLOAT_EQ(v, 35.0f);
  EXPECT_EQ(steps, 3);
}

// ---------------------------------------------------------------------------------------------
// Control: Kill, Complete, Goto, Pause, Restart, stale handles.

TEST_F(TweenTest, KillWithCompleteWritesTheEndAndCallsOnComplete) {
  struct Case {
    bool complete;
    float expected;
    int completedCalls;
  };
  for (Case c : {Case{true, 10.0f, 1}, Case{false, 5.0f, 0}}) {
    float v = 0.0f;
    int completed = 0, kills = 0;
    Tween t = FloatTween(v, 10.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++kills; });
    Step(0.5f);
    // Kill(true) first writes the end value and calls OnComplete, while Kill(false) leaves v at
    // the 5 reached so far. OnKill runs once either way.
    t.Kill(c.complete);
    EXPECT_FLOAT_EQ(v, c.expected);
    EXPECT_EQ(completed, c.completedCalls);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    // Would move v again if the killed tween were still being updated.
    Step(1.0f);
    EXPECT_FLOAT_EQ(v, c.expected);
  }
}

TEST_F(TweenTest, KillWithCompleteBeforeTheFirstUpdateStillJumpsToTheEnd) {
  float v = 2.0f;
  // No update has run, so the tween has not started or read its start value yet. Completing must
  // work from that state as well.
  FloatTween(v, 8.0f, 1.0f).Kill(true);
  EXPECT_FLOAT_EQ(v, 8.0f);
}

TEST_F(TweenTest, GotoJumpsAtOnceAndPlaysOnOnlyWhenAsked) {
  float v = 0.0f;
  Tween t = FloatTween(v, 10.0f, 2.0f).SetEase(Ease::Linear).SetLoops(-1);
  // One second into a loop of 2 s gives 5. Without the second argument Goto leaves the tween
  // stopped, so the following step changes nothing.
  t.Goto(1.0f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  EXPECT_FALSE(t.IsPlaying());
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  // 3 s is one finished loop of 2 s plus 1 s, hence the same 5 as before but with one completed
  // loop. As it now plays on, another 0.5 s gives 10 * 1.5 / 2 = 7.5.
  t.Goto(3.0f, true);  // into the second loop
  EXPECT_FLOAT_EQ(v, 5.0f);
  EXPECT_EQ(t.CompletedLoops(), 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 7.5f);
}

TEST_F(TweenTest, PauseRestartAndRewind) {
  float v = 0.0f;
  // Auto-kill has to be off, or the tween would be gone on completion and Restart and Rewind would
  // act on a dead handle. The price is that the tween stays until it is killed, as the last line
  // does.
  Tween t = FloatTween(v, 10.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
  Step(0.25f);
  t.Pause();
  // Time spent paused is not caught up later: v stays at 2.5, and Play goes on from 0.25 s.
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 2.5f);
  t.Play();
  Step(1.0f);
  EXPECT_FLOAT_EQ(v, 10.0f);
  EXPECT_TRUE(t.IsActive());  // no auto-kill: it stays, complete and stopped
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());
  // Writes the start value at once and plays again, without waiting for an update. Rewind also
  // goes back to the start but leaves the tween stopped.
  t.Restart();
  EXPECT_FLOAT_EQ(v, 0.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  t.Rewind();
  EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_FALSE(t.IsPlaying());
  t.Kill();
}

TEST_F(TweenTest, StaleHandleIsInert) {
  float a = 0.0f, b = 0.0f;
  Tween old = FloatTween(a, 1.0f, 0.25f);
  Step(0.25f);
  ASSERT_FALSE(old.IsActive());
  Tween fresh = FloatTween(b, 1.0f, 1.0f).SetEase(Ease::Linear);  // reuses the slot
  // With equal indexes, the index alone cannot tell the two tweens apart. The setters and control
  // calls made through the old handle below must still not reach the new tween, whose loop count
  // stays 1 and which keeps playing.
  EXPECT_EQ(fresh.id().index, old.id().index);
  old.SetLoops(5).SetEase(Ease::InBack).SetDelay(3.0f);
  old.Kill(true);
  old.Pause();
  EXPECT_FALSE(old.IsPlaying());
  EXPECT_EQ(old.Duration(), 0.0f);
  Step(0.5f);
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_EQ(fresh.Loops(), 1);
  Tween none;
  none.Kill(true);  // a null handle is harmless too
  EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, KillAllAndKillByTarget) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  float va = 0.0f, vb = 0.0f, vc = 0.0f;
  int killed = 0;
  FloatTween(va, 1.0f, 1.0f).SetTarget(a).OnKill([&] { ++killed; });
  FloatTween(va, 1.0f, 1.0f).SetTarget(a).OnKill([&] { ++killed; });
  Tween tb = FloatTween(vb, 1.0f, 1.0f).SetTarget(b);
  Sequence s = DOTween::Sequence().Append(FloatTween(vc, 1.0f, 1.0f));
  // Two tweens on a, one on b and the sequence make four. The tween inside the sequence is not
  // counted on its own.
  EXPECT_EQ(tweens.activeCount(), 4);
  EXPECT_TRUE(tweens.IsTweening(a));
  EXPECT_EQ(DOKill(a), 2);
  EXPECT_EQ(killed, 2);
  EXPECT_FALSE(tweens.IsTweening(a));
  EXPECT_TRUE(tb.IsActive());
  // The two still alive are tb and the sequence. Completing the sequence also takes its nested
  // tween to the end, which is why vc becomes 1.
  EXPECT_EQ(tweens.KillAll(true), 2);
  EXPECT_FLOAT_EQ(vb, 1.0f);  // completed
  EXPECT_FLOAT_EQ(vc, 1.0f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsSilently) {
  auto* go = GameObject::Create("doomed");
  Transform* tr = go->transform();
  float v = 0.0f;
  int calls = 0;
  FloatTween(v, 10.0f, 1.0f)
      .SetTarget(go)
      .OnUpdate([&] { ++calls; })
      .OnComplete([&] { ++calls; })
      .OnKill([&] { ++calls; });
  DOMove(tr, {5, 5, 5}, 1.0f).OnComplete([&] { ++calls; });
  Sequence seq = DOTween::Sequence().Append(DOScale(tr, 3.0f, 1.0f)).SetTarget(tr);
  Step(0.25f);
  const float before = v;
  // Keeps the handle because the pointer must not be used once the object is destroyed. Looking it
  // up in the registry then shows that the transform is really gone.
  const Handle h = tr->handle();
  // The earlier step already ran OnUpdate, so the count starts afresh here. From now on update,
  // completion and kill callbacks must all stay silent.
  calls = 0;
  Object::Destroy(go);
  engine.Frame(0.0);  // the destroy happens at the end of the frame
  ASSERT_EQ(detail::Registry().Get(h), nullptr);
  // Two seconds is past the end of all three tweens, so a tween that had outlived its target would
  // have completed and been counted.
  Step(0.25f, 8);
  seq.Complete();
  EXPECT_EQ(v, before);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, CallbackThatThrowsIsLoggedAndItsTweenKilled) {
  float a = 0.0f, b = 0.0f;
  // The log count runs on across tests, so the check is against this starting value plus one.
  const int errors = Log::Count(LogLevel::Error);
  // The exception must stay inside the update: this tween is killed, one error is logged, and the
  // next tween still gets its 0.5 s in the same frame.
  Tween bad = FloatTween(a, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
  Tween good = FloatTween(b, 1.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_TRUE(good.IsPlaying());
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensDuringUpdate) {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // Declared ahead of the lambda, which holds them by reference. The second is assigned after the
  // callback is attached but before the first update, so the callback finds it filled in.
  Tween self, other;
  self = FloatTween(a, 1.0f, 1.0f).OnUpdate([&] {
    self.Kill();                                      // kill itself from its own callback
    other.Kill();                                     // and a tween later in the list
    FloatTween(c, 1.0f, 0.5f).SetEase(Ease::Linear);  // made mid-update: starts next update
  });
  other = FloatTween(b, 1.0f, 1.0f);
  // The first tween runs before the second and kills it before its turn, so b stays 0. The tween
  // made inside the callback sits out this update, then gets 0.25 s of its 0.5 s in the next one.
  Step(0.25f);
  EXPECT_FALSE(self.IsActive());
  EXPECT_FALSE(other.IsActive());
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(c, 0.0f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_EQ(tweens.activeCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Transform shortcuts.

TEST_F(TweenTest, RotateTakesTheShortestWay) {
  Transform* t = MakeTransform();
  // The short way from 350 to 10 is 20 degrees through 0, so y stays at or above 350 or at or
  // below 10, with 0.1 of slack. The long way would pass through 180.
  t->SetEulerAngles({0, 350, 0});
  DORotate(t, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
  for (int i = 0; i < 8; ++i) {
    Step(0.125f);
    float y = t->eulerAngles().y;
    EXPECT_TRUE(y >= 349.9f || y <= 10.1f) << "went the long way: " << y;
  }
  // The eight steps above already filled the whole second, so this extra one must leave the
  // finished rotation where it is.
  Step(0.125f);
  EXPECT_NEAR(Mathf::DeltaAngle(t->eulerAngles().y, 10.0f), 0.0f, 1e-3f);

  // FastBeyond360 goes through 180 instead.
  t->SetEulerAngles({0, 350, 0});
  DORotate(t, {0, 10, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  // The angles are taken as plain numbers here, so halfway from 350 to 10 is 180.
  Step(0.5f);
  EXPECT_NEAR(t->eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(TweenTest, LocalAxisAddRotatesAboutTheLocalAxes) {
  Transform* t = MakeTransform();
  t->SetLocalEulerAngles({0, 90, 0});
  DOLocalRotate(t, {90, 0, 0}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  Step(1.0f);
  // The added turn stands on the right of the product, which makes it a turn about the object's
  // own axes. With the factors swapped it would be about the parent's axes, and the result would
  // differ.
  Quaternion expected = Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0);
  EXPECT_TRUE(t->localRotation() == expected);
}

TEST_F(TweenTest, MoveOnOneAxisLeavesTheOthersToOtherTweens) {
  Transform* t = MakeTransform();
  t->SetPosition({1, 2, 3});
  // Each tween must write its own axis and keep what the other has written. Halfway, x is 1 + 4 *
  // 0.5 = 3 and y is 2 - 2 * 0.5 = 1. Writing back a whole stored position would undo the other
  // tween's move.
  DOMoveX(t, 5.0f, 1.0f).SetEase(Ease::Linear);
  DOMoveY(t, 0.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_TRUE(t->position() == Vector3(3, 1, 3));
  Step(0.5f);
  EXPECT_TRUE(t->position() == Vector3(5, 0, 3));
}

TEST_F(TweenTest, JumpPeaksAtStartPlusPowerAndLandsOnTheEnd) {
  Transform* t = MakeTransform();
  t->SetPosition({0, 1, 0});
  // The power is added to the starting height, so the top is 1 + 2 = 3 at half time, while x has
  // covered half of its 4.
  DOJump(t, {4, 1, 2}, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);  // half time: the apex
  EXPECT_NEAR(t->position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(t->position().x, 2.0f, 1e-5f);
  Step(0.5f);
  EXPECT_TRUE(t->position() == Vector3(4, 1, 2));

  // With the default ease and two jumps, every hop tops out at the power (up to sampling).
  t->SetPosition({0, 0, 0});
  DOJump(t, {6, 0, 0}, 1.5f, 2, 1.0f);
  float top = 0.0f, lastX = 0.0f;
  // 1/256 is exact in binary, so 256 steps add up to exactly one second and the landing can be
  // compared directly. Sampling may miss the apex by a little, hence the looser tolerance on the
  // top.
  for (int i = 0; i < 256; ++i) {
    Step(1.0f / 256.0f);
    top = std::max(top, t->position().y);
    EXPECT_GE(t->position().x, lastX);
    lastX = t->position().x;
  }
  EXPECT_NEAR(top, 1.5f, 1e-3f);
  EXPECT_TRUE(t->position() == Vector3(6, 0, 0));
}

TEST_F(TweenTest, ShakeFadesOutReturnsToTheStartAndRepeatsWithTheSeed) {
  Transform* t = MakeTransform();
  // Seeds the generator and resets the position before the shake is made, so two runs with one
  // seed start alike. The 64 samples fill the whole second, so a shake is over before the next run
  // begins.
  auto run = [&](uint32_t seed) {
    Random::InitState(seed);
    t->SetLocalPosition({1, 2, 3});
    DOShakePosition(t, 1.0f, 2.0f, 10, 90.0f, false, true);
    std::vector<Vector3> samples;
    for (int i = 0; i < 64; ++i) {
      Step(1.0f / 64.0f);
      samples.push_back(t->localPosition());
    }
    return samples;
  };
  std::vector<Vector3> a = run(7);
  float early = 0.0f, late = 0.0f;
  // Frames 0 to 23 count as early and the remaining 40 as late. The largest distance is kept for
  // both parts, and no sample may lie farther out than the strength of 2.
  for (int i = 0; i < 64; ++i) {
    float d = Vector3::Distance(a[static_cast<size_t>(i)], {1, 2, 3});
    EXPECT_LE(d, 2.0f + 1e-4f);
    (i < 24 ? early : late) = std::max(i < 24 ? early : late, d);
  }
  EXPECT_GT(early, 1.0f);
  EXPECT_LT(late, early);       // fading out
  EXPECT_EQ(a.back().x, 1.0f);  // exactly at the start
  EXPECT_EQ(a.back().y, 2.0f);
  EXPECT_EQ(a.back().z, 3.0f);
  // Compares whole sample lists exactly, so the path must depend on nothing but the seed and the
  // steps.
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
}

TEST_F(TweenTest, CameraShakeStaysInTheViewPlane) {
  Transform* cam = MakeTransform("camera");
  cam->SetLocalEulerAngles({0, 90, 0});  // looking along +X: the view plane is Y-Z
  cam->SetLocalPosition({0, 5, 0});
  DOCameraShakePosition(cam, 0.5f, 3.0f);
  float spread = 0.0f;
  for (int i = 0; i < 16; ++i) {
    Step(1.0f / 32.0f);
    EXPECT_NEAR(cam->localPosition().x, 0.0f, 1e-4f);
    // Guards against a shake that does nothing: x would stay at 0 then as well, and the check on
    // the view plane would pass without proving anything.
    spread = std::max(spread, Vector3::Distance(cam->localPosition(), {0, 5, 0}));
  }
  EXPECT_GT(spread, 0.5f);
  Step(0.5f);
  EXPECT_TRUE(cam->localPosition() == Vector3(0, 5, 0));
}

TEST_F(TweenTest, PunchScaleOvershootsAndSettles) {
  Transform* t = MakeTransform();
  DOPunchScale(t, {0.5f, 0.5f, 0.5f}, 1.0f, 10, 1.0f);
  float top = 1.0f, bottom = 1.0f;
  for (int i = 0; i < 128; ++i) {
    Step(1.0f / 128.0f);
    top = std::max(top, t->localScale().x);
    bottom = std::min(bottom, t->localScale().x);
  }
  // The first swing carries the scale to almost 1 + 0.5. The tolerance allows for the peak falling
  // between two samples and for the swing fading a little before it gets there.
  EXPECT_NEAR(top, 1.5f, 0.01f);
  EXPECT_LT(bottom, 0.9f);  // swings back past the start
  EXPECT_TRUE(t->localScale() == Vector3::one());
}

// ---------------------------------------------------------------------------------------------
// Sequences.

TEST_F(TweenTest, SequenceTimingAndCallbackOrder) {
  Transform* t = MakeTransform();
  std::vector<std::string> log;
  float clock = 0.0f;
  // Builds a callback that logs its label with the current value of clock. Both clock and the log
  // are held by reference, so the stamp shows the time when the callback runs, not when it was
  // made.
  auto mark = [&](const char* what) {
    return [&log, &clock, what] { log.push_back(std::string(what) + "@" + std::to_string(clock)); };
  };
  float z = 0.0f;
  Sequence s = DOTween::Sequence();
  // Append starts at the current end, Join at the start of the item appended last, and Insert at a
  // given time. The inserted tween's own delay counts on top: 0.25 + 0.25 = 0.5 s. Callbacks take
  // no time, so the length is 1 + 0.5 + 1 = 2.5 s.
  s.Append(DOMoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear).OnComplete(mark("x")))         // 0 .. 1
      .Join(DOMoveY(t, 2.0f, 0.5f).SetEase(Ease::Linear))                              // 0 .. 0.5
      .AppendInterval(0.5f)                                                            // 1 .. 1.5
      .AppendCallback(mark("cb"))                                                      // 1.5
      .Append(DOMoveX(t, 0.0f, 1.0f).SetEase(Ease::Linear))                            // 1.5 .. 2.5
      .Insert(0.25f, FloatTween(z, 1.0f, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear))  // .5-1
      .InsertCallback(0.0f, mark("start"))
      .OnComplete(mark("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  struct Expect {
    float time, x, y, z;
  };
  const std::vector<Expect> expects = {
      {0.25f, 1.0f, 1.0f, 0.0f}, {0.75f, 3.0f, 2.0f, 0.5f}, {1.25f, 4.0f, 2.0f, 1.0f},
      {2.0f, 2.0f, 2.0f, 1.0f},  // the second X move started from 4 at 1.5 s
      {2.5f, 0.0f, 2.0f, 1.0f},
  };
  for (const Expect& e : expects) {
    while (clock < e.time) {
      // The clock moves before the update, so a callback is stamped with the time the update
      // arrives at. Steps of 0.25 s land on all of the event times in the expected log.
      clock += 0.25f;
      Step(0.25f);
    }
    EXPECT_NEAR(t->position().x, e.x, 1e-5f) << "at " << e.time;
    EXPECT_NEAR(t->position().y, e.y, 1e-5f) << "at " << e.time;
    EXPECT_NEAR(z, e.z, 1e-5f) << "at " << e.time;
  }
  const std::vector<std::string> expected = {"start@0.250000", "x@1.000000", "cb@1.500000",
                                             "done@2.500000"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequencePrependShiftsEverything) {
  float a = 0.0f, b = 0.0f;
  // Each prepend goes in front of what is already there. The interval moves a to 0.5 .. 1.5, then
  // b takes 0 .. 0.5 and pushes a on to 1 .. 2, for 2 s in all.
  Sequence s = DOTween::Sequence()
                   .Append(FloatTween(a, 1.0f, 1.0f).SetEase(Ease::Linear))
                   .PrependInterval(0.5f)
                   .Prepend(FloatTween(b, 1.0f, 0.5f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_EQ(a, 0.0f);
  Step(1.25f);  // 1.5 s: half of the first tween
  EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
  struct Case {
    LoopType type;
    std::vector<float> expected;  // value every 0.5 s over 2 loops of a 1 s sequence
  };
  for (const Case& c : {Case{LoopType::Restart, {0.5f, 1.0f, 0.5f, 1.0f}},
                        Case{LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f}}}) {
    float v = 0.0f;
    int hits = 0, completed = 0;
    DOTween::Sequence()
        .Append(FloatTween(v, 1.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.5f, [&] { ++hits; })
        .SetLoops(2, c.type)
        .OnComplete([&] { ++completed; });
    // The steps land right on the callback's time and on the loop ends, so a crossing counted on
    // both sides of a boundary would show up as extra hits. At 2 s restart stands at 1, while yoyo
    // is back at 0.
    for (float e : c.expected) {
      Step(0.5f);
      EXPECT_NEAR(v, e, 1e-5f) << static_cast<int>(c.type);
    }
    EXPECT_EQ(hits, 2);  // crossed once per loop, both ways for yoyo
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, SequenceCompleteJumpsToTheEndWithoutItsCallbacks) {
  float a = 0.0f, b = 0.0f;
  int cb = 0, childDone = 0;
  Sequence s = DOTween::Sequence()
                   .Append(FloatTween(a, 1.0f, 1.0f).OnComplete([&] { ++childDone; }))
                   .AppendCallback([&] { ++cb; })
                   .Append(FloatTween(b, 2.0f, 1.0f));
  Step(0.5f);
  // The second tween has not begun, yet it too is taken to its end value. The sequence's own
  // callback is skipped, but the OnComplete of the nested tween still runs.
  s.Complete();
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 2.0f);
  EXPECT_EQ(cb, 0);
  EXPECT_EQ(childDone, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensAreDrivenOnlyByTheirSequence) {
  float v = 0.0f;
  Tween child = FloatTween(v, 1.0f, 1.0f).SetEase(Ease::Linear);
  Sequence s = DOTween::Sequence().Append(child);
  child.Pause();  // refused: logs a warning
  child.Kill();
  // This step shows that the refused pause and kill had no effect: the child still reaches 0.5. It
  // also starts the sequence, which closes it to the Append that follows.
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_TRUE(child.IsActive());
  // A started sequence takes no more items, and a nested tween cannot be added twice.
  float w = 0.0f;
  s.Append(FloatTween(w, 1.0f, 1.0f));
  DOTween::Sequence().Append(child);
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  // Killing the sequence is what ends the nested tween, whose own Kill was refused.
  s.Kill();
  EXPECT_FALSE(child.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Virtual tweens.

TEST_F(TweenTest, VirtualTweensReportEveryStep) {
  std::vector<float> floats;
  std::vector<int> ints;
  DOVirtual::Float(10.0f, 20.0f, 1.0f, [&](float v) { floats.push_back(v); }).SetEase(Ease::Linear);
  DOVirtual::Int(0, 20, 1.0f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
  Step(0.25f, 4);
  // There is one report per update and none for the start value, so the lists begin at the first
  // quarter. Quarters are exact in binary, which allows an exact comparison.
  EXPECT_EQ(floats, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
  EXPECT_EQ(ints, (std::vector<int>{5, 10, 15, 20}));
}

TEST_F(TweenTest, DelayedCallUsesUnscaledTimeByDefault) {
  int calls = 0, scaledCalls = 0;
  DOVirtual::DelayedCall(0.5f, [&] { ++calls; });
  DOVirtual::DelayedCall(
      0.5f, [&] { ++scaledCalls; }, false);
  // No scaled time passes in these two updates, so just the unscaled call adds up 0.25 + 0.25 =
  // 0.5 s and fires. The last update brings the scaled one to 0.5 s and must not fire the first
  // again.
  tweens.Update(0.0f, 0.25f);
  EXPECT_EQ(calls, 0);
  tweens.Update(0.0f, 0.25f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scaledCalls, 0);
  tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scaledCalls, 1);
}

// ---------------------------------------------------------------------------------------------
// Float tweens on a plain float and float tweens that own their value (the fast storage) must
// behave exactly as the same tween made from a getter and setter.

struct FastFloatCase {
  const char* name;
  Ease ease;
  int loops;
  LoopType loopType;
  float delay;
  bool unscaled;
};

TEST_F(TweenTest, FastFloatTweensMatchTheGeneralPath) {
  const std::vector<FastFloatCase> cases = {
      {"out quad", Ease::OutQuad, 1, LoopType::Restart, 0.0f, false},
      {"linear restart", Ease::Linear, 3, LoopType::Restart, 0.0f, false},
      {"in quad yoyo", Ease::InQuad, 4, LoopType::Yoyo, 0.0f, false},
      {"out quad incremental", Ease::OutQuad, 3, LoopType::Incremental, 0.0f, false},
      {"delayed, unscaled", Ease::OutQuad, 2, LoopType::Restart, 0.3f, true},
      {"an ease the lanes do not take", Ease::InOutSine, 2, LoopType::Yoyo, 0.0f, false},
  };
  // Uneven frames, a zero frame and one long frame that crosses a loop end.
  const std::vector<float> frames = {0.016f, 0.0f, 0.033f, 0.2f, 0.5f, 0.016f, 0.9f, 0.07f,
                                     0.3f,   0.3f, 0.3f,   0.3f, 1.1f, 0.4f,   0.4f, 0.4f,
                                     1.0f,   1.0f, 1.0f,   0.7f};
  const float timeScale = 0.5f;  // so scaled and unscaled tweens differ
  for (const FastFloatCase& c : cases) {
    SCOPED_TRACE(c.name);
    float general = 2.0f, onFloat = 2.0f;
    int done[3] = {0, 0, 0}, stepped[3] = {0, 0, 0};
    // The same tween in three forms: through a getter and setter, on a plain float, and owning its
    // value. The first serves as the reference for the other two in every frame.
    Tween t[3] = {FloatTween(general, 7.0f, 1.0f), DOTween::To(&onFloat, 7.0f, 1.0f),
                  DOVirtual::Float(2.0f, 7.0f, 1.0f)};
    for (int k = 0; k < 3; ++k) {
      t[k].SetEase(c.ease)
          .SetLoops(c.loops, c.loopType)
          .SetDelay(c.delay)
          .SetUpdate(c.unscaled)
          .OnStepComplete([&stepped, k] { ++stepped[k]; })
          .OnComplete([&done, k] { ++done[k]; });
    }
    float owned = 2.0f;
    // The owned value is read by handle, so its end value is read while it completes.
    t[2].OnComplete([&] {
      // Setting OnComplete again replaces the callback from the loop above, so this one has to do
      // the counting itself.
      ++done[2];
      owned = t[2].FloatValue();
    });
    for (size_t f = 0; f < frames.size(); ++f) {
      tweens.Update(frames[f] * timeScale, frames[f]);
      // A finished tween is killed and its handle then reads 0, so the value is read here while it
      // is alive and in OnComplete for the last frame.
      if (t[2].IsActive()) owned = t[2].FloatValue();
      EXPECT_NEAR(onFloat, general, 1e-5f) << "frame " << f;
      EXPECT_NEAR(owned, general, 1e-5f) << "frame " << f;
      EXPECT_EQ(t[1].IsActive(), t[0].IsActive()) << "frame " << f;
      EXPECT_EQ(t[2].IsActive(), t[0].IsActive()) << "frame " << f;
      EXPECT_NEAR(t[1].Elapsed(), t[0].Elapsed(), 1e-6f) << "frame " << f;
      EXPECT_EQ(t[1].CompletedLoops(), t[0].CompletedLoops()) << "frame " << f;
    }
    // The frames add up to about 8.9 s, or 4.47 s when scaled. The longest case is the yoyo with
    // four loops of 1 s.
    EXPECT_FALSE(t[0].IsActive());  // the frames outlast every case
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(done[k], 1) << "tween " << k;
      EXPECT_EQ(stepped[k], c.loops) << "tween " << k;
    }
  }
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, FastFloatStorageReuseDoesNotReviveOldHandles) {
  constexpr int kCount = 40;
  // Sized once and not resized afterwards, because the tweens keep pointers to its elements.
  std::vector<float> values(kCount, 0.0f);
  std::vector<Tween> old;
  int oldKills = 0;
  for (int i = 0; i < kCount; ++i) {
    old.push_back(DOTween::To(&values[static_cast<size_t>(i)], 10.0f, 4.0f)
                      .OnKill([&oldKills] { ++oldKills; }));
  }
  Step(0.1f, 2);  // started, and running in the fast storage
  // Kills the even entries, leaving 20 free slots among the survivors for the new tweens to take.
  for (int i = 0; i < kCount; i += 2) old[static_cast<size_t>(i)].Kill();
  EXPECT_EQ(oldKills, kCount / 2);
  EXPECT_EQ(tweens.activeCount(), kCount / 2);
  // New tweens take the freed slots.
  std::vector<Tween> fresh;
  // At 100 s these cannot finish during the test. The survivors also have time left, with about
  // 2.3 s of their 4 s used by the end, so a lower count can only come from a stray kill.
  for (int i = 0; i < kCount / 2; ++i) fresh.push_back(DOVirtual::Float(0.0f, 1.0f, 100.0f));
  Step(0.1f);
  for (int i = 0; i < kCount; i += 2) {
    const Tween& t = old[static_cast<size_t>(i)];
    EXPECT_FALSE(t.IsActive()) << i;
    EXPECT_EQ(t.Elapsed(), 0.0f) << i;
    EXPECT_EQ(t.FloatValue(), 0.0f) << i;
    // A killed tween's float is left alone, and its handle controls nothing.
    const float frozen = values[static_cast<size_t>(i)];
    Tween(t).Pause();
    Tween(t).Kill();
    Step(0.1f);
    EXPECT_EQ(values[static_cast<size_t>(i)], frozen) << i;
  }
  EXPECT_EQ(tweens.activeCount(), kCount);  // nothing new was killed or paused by old handles
  EXPECT_EQ(tweens.playingCount(), kCount);
  EXPECT_EQ(oldKills, kCount / 2);
  for (const Tween& t : fresh) {
    EXPECT_TRUE(t.IsActive());
    EXPECT_GT(t.FloatValue(), 0.0f);
  }
  // The survivors kept moving, each exactly as far as the others.
  for (int i = 3; i < kCount; i += 2) {
    // Entry 1 serves as the yardstick, so the loop begins at 3. All survivors had the same start,
    // end and updates, and a slot mix-up would show as a difference between them.
    EXPECT_FLOAT_EQ(values[static_cast<size_t>(i)], values[1]) << i;
  }
  EXPECT_GT(values[1], 0.0f);
}

TEST_F(TweenTest, FastFloatTweensAnswerControlCalls) {
  float v = 0.0f;
  Tween t = DOTween::To(&v, 10.0f, 2.0f).SetEase(Ease::Linear);
  Step(0.5f, 2);
  EXPECT_FLOAT_EQ(v, 5.0f);
  EXPECT_FLOAT_EQ(t.Elapsed(), 1.0f);
  EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0.5f);
  t.Pause();
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  EXPECT_EQ(tweens.playingCount(), 0);
  t.Play();
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 7.5f);
  EXPECT_EQ(tweens.playingCount(), 1);
  // 0.5 s of 2 s gives 2.5, and the tween plays on. Jumping back must also reset the time held by
  // the fast storage, or the next step would continue from 1.5 s and not reach 5.
  t.Goto(0.5f, true);
  EXPECT_FLOAT_EQ(v, 2.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  // Manager-wide calls reach tweens in the fast storage.
  EXPECT_EQ(tweens.PauseAll(), 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 5.0f);
  EXPECT_EQ(tweens.PlayAll(), 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(v, 7.5f);
  int completed = 0;
  // Attached while the tween is already running, and it must still be called when KillAll
  // completes the tween.
  t.OnComplete([&] { ++completed; });
  EXPECT_EQ(tweens.KillAll(true), 1);
  EXPECT_FLOAT_EQ(v, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());

  // An owned value stays readable after it completes when it does not auto-kill.
  Tween owned = DOVirtual::Float(1.0f, 3.0f, 1.0f).SetAutoKill(false);
  // An owned value can be read before the first update, when it still shows its start.
  EXPECT_FLOAT_EQ(owned.FloatValue(), 1.0f);
  Step(0.25f, 8);
  EXPECT_TRUE(owned.IsComplete());
  EXPECT_FLOAT_EQ(owned.FloatValue(), 3.0f);
  EXPECT_EQ(Tween().FloatValue(), 0.0f);
  // The cast picks the float pointer overload. A null pointer yields an inert handle, not a tween
  // that would write through it.
  EXPECT_FALSE(DOTween::To(static_cast<float*>(nullptr), 1.0f, 1.0f).IsActive());
}

TEST(TweenDelegate, SmallCapturesStayInline) {
  int x = 0;
  detail::Callback small([&x] { ++x; });
  EXPECT_FALSE(small.onHeap());
  struct Big {
    char bytes[64] = {};
  } big;
  // The 64 bytes are captured by copy, which is more than the inline space holds, so the callable
  // goes to the heap. Since bytes[0] is 0, a call adds 1 to x.
  detail::Callback large([&x, big] { x += big.bytes[0] + 1; });
  EXPECT_TRUE(large.onHeap());
  // Moving hands the callable over and leaves the source empty. Both calls below add 1, which
  // gives the 2 checked at the end.
  detail::Callback moved = std::move(large);
  EXPECT_FALSE(static_cast<bool>(large));
  small();
  moved();
  EXPECT_EQ(x, 2);
}

TEST(TweenManagers, NewestIsCurrentAndAnyDestructionOrderIsSafe) {
  float v = 0.0f;
  // Held by pointer so that the older manager can be destroyed first, which is the reverse of what
  // local objects would do.
  auto a = std::make_unique<TweenManager>();
  Tween fromA = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  auto b = std::make_unique<TweenManager>();
  EXPECT_EQ(TweenManager::Current(), b.get());
  // A handle from another manager never matches a tween of this one.
  Tween fromB = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 2.0f, 1.0f);
  // Both are the first tween of their manager and share an index, so a handle must also be told
  // apart by its manager for fromA not to reach fromB.
  EXPECT_EQ(fromA.id().index, fromB.id().index);
  EXPECT_FALSE(fromA.IsActive());
  fromA.Kill();
  EXPECT_TRUE(fromB.IsActive());
  a.reset();  // not the newest
  EXPECT_EQ(TweenManager::Current(), b.get());
  b.reset();
  EXPECT_EQ(TweenManager::Current(), nullptr);
}

TEST(TweenNoManager, FactoriesReturnInertHandles) {
  // The test means nothing if a manager is left over from an earlier test, so it stops here in
  // that case.
  ASSERT_EQ(TweenManager::Current(), nullptr);
  float v = 0.0f;
  Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  EXPECT_FALSE(t.IsActive());
  // Setters on an inert handle can still be chained, and Kill(true) has no end value to write, so
  // v stays 0.
  t.SetEase(Ease::Linear).Kill(true);
  EXPECT_EQ(v, 0.0f);
}

}  // namespace
