// The runner's steady frames allocate nothing: the real scene on the straight test track, the
// run under way, nobody touching the screen, counted by the app's counting allocator (this
// thread only). Each case runs its frames once to let buffers and pools grow, then counts the
// same again.
#include <gtest/gtest.h>

#include <functional>

#include "app/stats.h"
#include "engine/core/core.h"
#include "game/runner/collsion.h"
#include "game/runner/game_manager.h"
#include "game/runner/path_follower.h"
#include "game/runner/world/popup.h"
#include "tests/support/runner_level.h"
#include "tests/support/sim.h"

namespace {

using Gorgostomp::Collsion;
using Gorgostomp::GameManager;

class RunnerFrameAllocTest : public gs::testing::RunnerSceneTest {
 protected:
  // Allocations over `frames` frames, `each` called before every frame.
  uint64_t Count(int frames, const std::function<void(int)>& each) {
    gs::app::AllocationCounting(true);
    const uint64_t from = gs::app::AllocationCount();
    for (int i = 0; i < frames; ++i) {
      each(i);
      sim.Step();
    }
    const uint64_t n = gs::app::AllocationCount() - from;
    gs::app::AllocationCounting(false);
    return n;
  }
};

TEST_F(RunnerFrameAllocTest, SteadyRunFramesAllocateNothing) {
  struct Case {
    const char* name;
    // Called before each counted frame with the frame's index (the scene is running).
    std::function<void(Collsion&, int)> each;
  };
  const Case cases[] = {
      {"running, nothing happening", [](Collsion&, int) {}},
      // A popup every 20 frames, so several are on screen at once: each one after the first
      // round comes from the body's pool.
      {"popups over the body", [](Collsion& body, int i) {
         if (i % 20 == 0) body.PlusPopUp();
       }},
  };
  for (const Case& c : cases) {  // each case loads the scene afresh
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    auto* body = eng::FindObjectOfType<Collsion>();
    ASSERT_NE(body, nullptr);
    gm->StartIt();
    sim.RunSeconds(0.5);  // the run is under way
    ASSERT_TRUE(gm->StartGame);
    const auto each = [&](int i) { c.each(*body, i); };
    Count(120, each);  // buffers and pools grow to the scene
    EXPECT_EQ(Count(120, each), 0u);
    EXPECT_TRUE(gm->StartGame && !gm->GameOver) << "the run went on while it was counted";
    EXPECT_GT(gm->p->distanceTravelled, 0.0f);
  }
}

// The first shipped level, as the game plays it with nobody steering: along the middle of the
// track the body eats food, evolves (the pulse swaps its materials), popups play and sounds
// start, eaten things are destroyed and routines start and end. The same stretch is played
// twice, the scene loaded afresh for each: the first lets the engine's lists and pools grow
// to it, the second is counted. What the new scene needs for those events comes with it.
TEST_F(RunnerFrameAllocTest, ShippedLevelFramesAllocateNothing) {
  gs::testing::RunnerTestLevel().shippedId = "101";
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "counted pass" : "first pass");
    ASSERT_TRUE(gs::testing::LoadRunnerTestScene(sim));
    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    auto* body = eng::FindObjectOfType<Collsion>();
    ASSERT_NE(body, nullptr);
    gm->StartIt();
    sim.RunSeconds(1.0);  // the run is under way, before the first food
    ASSERT_TRUE(gm->StartGame);
    const int levelBefore = gm->Level;
    const uint64_t before = eng::World::structureVersion();
    bool pulsed = false;
    const uint64_t n = Count(15 * 60, [&](int) { pulsed = pulsed || body->pulsing(); });
    if (counted) {
      EXPECT_EQ(n, 0u);
    }
    // The counted frames saw the events named above, so the count covers them.
    EXPECT_NE(gm->Level, levelBefore) << "nothing was eaten";
    EXPECT_TRUE(pulsed) << "no evolve pulse";
    EXPECT_NE(eng::World::structureVersion(), before) << "no object came or went";
    EXPECT_TRUE(gm->StartGame && !gm->GameOver) << "the run ended";
  }
}

}  // namespace
