/*
 * Exercises the runtime through engine.Frame: behaviour lifecycle, deferred destruction,
 * coroutines, fixed steps, scene loads, events, lookups, random numbers and transforms. Engine
 * tests build objects, advance time with Step or Frame, and then compare what was recorded, in the
 * shared Journal or in a behaviour's own fields, with an exact expectation. The fixture clears the
 * Journal and owns a new Engine for each test. Many expectations depend on the exact frame length,
 * because waits and fixed steps count accumulated time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

using namespace eng;

namespace {

// Shorter than the 0.02 s fixed step, so the first default Step runs no FixedUpdate and the second
// one does.
constexpr double kDt = 1.0 / 60.0;

// The static outlives each test and is shared by every behaviour that logs, which is why the
// fixture has to clear it.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes every lifecycle call it gets into the journal as "<name>.<call>".
struct Recorder : MonoBehaviour {
  // Keep the default one character long: the first test renames entries already logged by
  // replacing only their first character, so "r.Awake" becomes "a.Awake".
  std::string id = "r";
  void Log(const char* what) { Journal().push_back(id + "." + what); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void OnApplicationPause(bool p) override { Log(p ? "Pause(true)" : "Pause(false)"); }
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  // `dt` is the unscaled length of each frame in seconds, so Step(6, 0.02) advances 0.12 s before
  // time scale is applied.
  void Step(int frames = 1, double dt = kDt) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
  Engine engine;
};

TEST_F(CoreTest, LifecycleOrderAcrossTheFirstFrames) {
  auto* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  r->id = "a";  // Awake and OnEnable ran inside AddComponent, before this line
  for (auto& e : Journal()) e = "a" + e.substr(1);
  // 0.02 s frames so that exactly one fixed step runs per frame.
  Step(1, 0.02);
  // Both pause calls have to appear in the journal before the second frame's FixedUpdate.
  engine.Pause(true);
  engine.Pause(false);
  // Requested before the second frame, yet the object still gets that whole frame; OnDisable and
  // OnDestroy come after its LateUpdate.
  Object::Destroy(go);
  Step(1, 0.02);

  const std::vector<std::string> expected = {
      "a.Awake",      "a.OnEnable",   "a.Start",        "a.FixedUpdate",   "a.Update",
      "a.LateUpdate", "a.Pause(true)", "a.Pause(false)", "a.FixedUpdate",   "a.Update",
      "a.LateUpdate", "a.OnDisable",  "a.OnDestroy"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(CoreTest, BuiltTreesWakeOnlyAfterTheBuilderReturns) {
  // Awake records whether `child` was already assigned, which shows on which side of the builder's
  // return it ran.
  struct NeedsChild : MonoBehaviour {
    Ref<Transform> child;
    bool sawChild = false;
    void Awake() override { sawChild = static_cast<bool>(child); }
  };
  Templates::Register("pair", [] {
    auto* root = GameObject::Create("root");
    auto* n = root->AddComponent<NeedsChild>();
    // Assigned after AddComponent. If Awake ran inside AddComponent, as it does for an object
    // created outside a builder, it would see a null child.
    n->child = GameObject::Create("child", root->transform())->transform();
    return root;
  });
  GameObject* clone = Instantiate(Templates::Find("pair"), Vector3{1, 2, 3});
  ASSERT_NE(clone, nullptr);
  // The clone is named after the template, not after the "root" given by the builder.
  EXPECT_EQ(clone->name, "pair(Clone)");
  EXPECT_TRUE(clone->GetComponent<NeedsChild>()->sawChild);
  EXPECT_EQ(clone->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(Instantiate(Templates::Find("missing")), nullptr);
}

TEST_F(CoreTest, InactiveObjectsAwakeWhenFirstActivated) {
  GameObject* go = nullptr;
  // BuildTree holds back waking until the lambda returns, and by then the object is inactive.
  // Without it, AddComponent would journal Awake and OnEnable at once.
  BuildTree([&] {
    go = GameObject::Create("sleeper");
    go->AddComponent<Recorder>();
    go->SetActive(false);
  });
  Step();
  EXPECT_TRUE(Journal().empty());
  go->SetActive(true);
  Step();
  // Two 1/60 frames have now filled the accumulator past one 0.02 s step.
  const std::vector<std::string> expected = {"r.Awake",       "r.OnEnable", "r.Start",
                                             "r.FixedUpdate", "r.Update",   "r.LateUpdate"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(CoreTest, DeactivatingAParentDisablesChildrenAndStartWaitsForEnable) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent->transform());
  auto* r = child->AddComponent<Recorder>();
  // Awake, OnEnable and this OnDisable are already journalled here, so the clear below leaves only
  // what the frames add.
  r->SetEnabled(false);
  Journal().clear();
  Step();
  EXPECT_TRUE(Journal().empty()) << "a disabled behaviour gets no Start and no Update";
  r->SetEnabled(true);
  // Enabled and disabled again with no frame in between: OnEnable and OnDisable run at once, but
  // Start waits for a frame and so never comes.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // Only the effective state follows the parent; the child's own flag stays set.
  EXPECT_TRUE(child->activeSelf());
  Step();
  const std::vector<std::string> expected = {"r.OnEnable", "r.OnDisable"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(CoreTest, DeferredDestroyAndStaleRefs) {
  auto* go = GameObject::Create("doomed");
  auto* r = go->AddComponent<Recorder>();
  Ref<GameObject> goRef = go;
  Ref<Recorder> compRef = r;
  Object::Destroy(go);
  EXPECT_TRUE(goRef) << "destroy waits for the end of the frame";
  Step();
  EXPECT_FALSE(goRef);
  // Destroying the object takes its components along, so a Ref to a component goes null as well.
  EXPECT_FALSE(compRef);
  EXPECT_EQ(goRef.get(), nullptr);

  // A new object may reuse the slot; the old Ref must still read null.
  auto* other = GameObject::Create("other");
  EXPECT_FALSE(goRef);
  EXPECT_NE(goRef.get(), other);
}

TEST_F(CoreTest, DestroyWithDelayUsesScaledTime) {
  auto* go = GameObject::Create("later");
  Ref<GameObject> ref = go;
  Object::Destroy(go, 0.5f);
  // Set after Destroy, so the delay has to be counted in scaled time as frames pass. 0.5 s at half
  // speed needs 60 frames of 1/60 s: after 59 the object lives, and after 61 it is gone, with a
  // frame to spare for rounding.
  Time::timeScale = 0.5f;
  Step(59, kDt);  // 0.49 s of scaled time
  EXPECT_TRUE(ref);
  Step(2, kDt);
  EXPECT_FALSE(ref);
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
  auto* go = GameObject::Create("holder");
  auto* r = go->AddComponent<Recorder>();
  // Only the component goes; the object and its transform must outlive the frame.
  Object::Destroy(r);
  Step();
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(go->transform(), nullptr);
  Object::Destroy(go->transform());  // refused with a log line
  Step();
  EXPECT_NE(go->transform(), nullptr);
}

// --- routines ------------------------------------------------------------------------------

struct Waiter : MonoBehaviour {
  std::vector<std::string> log;
  // Logs the frame number on resuming, so a test can tell exactly which frame ended the wait.
  Routine Scaled(float s) {
    co_await Wait(s);
    log.push_back("scaled@" + std::to_string(Time::frameCount));
  }
  Routine Unscaled(float s) {
    co_await WaitRealtime(s);
    log.push_back("real@" + std::to_string(Time::frameCount));
  }
  // Has no end of its own and logs before waiting, so starting it gives one tick at once and each
  // later frame adds one until it is stopped.
  Routine Ticks() {
    for (;;) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine Inner() {
    log.push_back("inner-begin");
    co_await Wait(0.1f);
    log.push_back("inner-end");
  }
  // Awaiting another routine suspends this one until the inner one has finished, so "outer-end"
  // can only follow "inner-end".
  Routine Outer() {
    log.push_back("outer-begin");
    co_await Inner();
    log.push_back("outer-end");
  }
  Routine DeactivateSelf() {
    co_await NextFrame();
    // Deactivation does not cut off the code already running: the body goes on to the next
    // co_await and is not resumed from there.
    gameObject()->SetActive(false);
    log.push_back("after-deactivate");
    co_await NextFrame();
    log.push_back("never");
  }
};

TEST_F(CoreTest, ScaledWaitUnderSlowMotionAgainstAnUnscaledWait) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  Time::timeScale = 0.2f;
  w->StartCoroutine(w->Scaled(0.2f));    // 1 s of real time at 0.2
  w->StartCoroutine(w->Unscaled(0.2f));  // 0.2 s of real time
  // At 0.02 s a frame, the real wait of 0.2 s ends on frame 10. The scaled one gains 0.004 s a
  // frame and needs 50, so it is still pending after these 12 and ends within the next 40.
  Step(12, 0.02);
  EXPECT_EQ(w->log, (std::vector<std::string>{"real@10"}));
  Step(40, 0.02);
  EXPECT_EQ(w->log, (std::vector<std::string>{"real@10", "scaled@50"}));
}

TEST_F(CoreTest, RoutinesRunToTheFirstWaitAtOnceAndNest) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->Outer());
  EXPECT_EQ(w->log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  // The inner wait of 0.1 s takes about five frames; the sixth leaves room for rounding.
  Step(6, 0.02);  // 0.12 s
  EXPECT_EQ(w->log,
            (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
  EXPECT_EQ(engine.world().routineCount(), 0u);
}

TEST_F(CoreTest, RoutineStopsWhenItsObjectIsDeactivatedEvenFromInside) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->Ticks());
  w->StartCoroutine(w->DeactivateSelf());
  // Starting gives the first tick. Frame 1 gives the second, then the other routine deactivates
  // the object and logs. Frames 2 and 3 add nothing, because both routines have been dropped.
  Step(3);
  EXPECT_EQ(w->log, (std::vector<std::string>{"tick", "tick", "after-deactivate"}));
  EXPECT_EQ(engine.world().routineCount(), 0u);
  w->gameObject()->SetActive(true);
  Step(2);
  EXPECT_EQ(w->log.size(), 3u) << "stopped routines do not come back on reactivation";
}

TEST_F(CoreTest, StopCoroutineAndDestroyedOwners) {
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  Coroutine c = w->StartCoroutine(w->Ticks());
  Step(2);
  w->StopCoroutine(c);
  Step(2);
  // One tick at the start and one for each of the first two frames; the two frames after the stop
  // add none.
  EXPECT_EQ(w->log.size(), 3u);

  w->StartCoroutine(w->Ticks());
  Object::Destroy(w->gameObject());
  // `w` dangles after this, so only the world's routine count is checked.
  Step(3);
  EXPECT_EQ(engine.world().routineCount(), 0u);
}

// --- the fixed step ------------------------------------------------------------------------

struct FixedCounter : MonoBehaviour {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST_F(CoreTest, FixedStepsFollowRunTimeChangesOfScaleAndStep) {
  auto* f = GameObject::Create("f")->AddComponent<FixedCounter>();
  struct Case {
    float timeScale;
    float fixedDt;
    int frames;
    double frameDt;
    int expectedSteps;
  };
  // Expected steps are frames x frame length x time scale / fixed step. Third row: 50 x 0.02 x 0.2
  // = 0.2 s of scaled time, and 0.2 / 0.004 = 50. With the 0.02 step of the fourth row the same
  // time gives 10.
  const std::vector<Case> cases = {
      {1.0f, 0.02f, 50, 0.02, 50},   // one step a frame
      {1.0f, 0.02f, 60, kDt, 50},    // 1 s at 60 fps
      {0.2f, 0.004f, 50, 0.02, 50},  // slow motion: same real-time rate of steps
      {0.2f, 0.02f, 50, 0.02, 10},   // slow motion with the normal step
      {1.0f, 0.02f, 3, 1.0, 50},     // long frames clamp to 1/3 s: 3 x 16.67 steps
  };
  for (const Case& c : cases) {
    Time::timeScale = c.timeScale;
    Time::fixedDeltaTime = c.fixedDt;
    // A zero-length frame under the new settings, so any step still owed from the previous case
    // runs before the count is taken.
    engine.Frame(0.0);  // settle
    int before = f->steps;
    for (int i = 0; i < c.frames; ++i) engine.Frame(c.frameDt);
    // One step of tolerance, because a remainder in the accumulator carries over between cases
    // that share an engine.
    EXPECT_NEAR(f->steps - before, c.expectedSteps, 1)
        << "timeScale " << c.timeScale << " fixedDt " << c.fixedDt;
  }
}

TEST_F(CoreTest, FixedStepChangeInsideTheLoopTakesEffectAtTheNextStep) {
  struct SlowMo : MonoBehaviour {
    int steps = 0;
    void FixedUpdate() override {
      // Changes both settings from within the fifth step, while the engine is still inside its
      // fixed-step loop.
      if (++steps == 5) {
        Time::timeScale = 0.2f;
        Time::fixedDeltaTime = 0.004f;
      }
    }
  };
  auto* s = GameObject::Create("s")->AddComponent<SlowMo>();
  engine.Frame(0.1);  // 5 steps at 0.02, then the remaining accumulator is 0
  EXPECT_EQ(s->steps, 5);
  engine.Frame(0.1);  // 0.02 s of scaled time = 5 steps of 0.004
  EXPECT_EQ(s->steps, 10);
  // The frame's scaled length is 0.1 x 0.2 = 0.02 s, not the 0.004 s of the fixed steps that ran
  // within it.
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.02f) << "deltaTime outside FixedUpdate is the frame's";
}

// --- scenes --------------------------------------------------------------------------------

TEST_F(CoreTest, SceneLoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
  SceneManager::Register("one", [] { GameObject::Create("in-one"); });
  SceneManager::Register("two", [] { GameObject::Create("in-two"); });
  // Position in this list is the build index, so LoadScene(1) below means "two".
  SceneManager::SetBuildOrder({"one", "two"});
  ASSERT_TRUE(engine.LoadFirstScene("one"));
  auto* keeper = GameObject::Create("keeper");
  GameObject::Create("keeper-child", keeper->transform());
  // Marking the root is enough: its child has to survive the load too.
  Object::DontDestroyOnLoad(keeper);

  struct Loader : MonoBehaviour {
    // Requests the load in mid-frame and then looks for an object of the old scene, which must
    // still be there. The loader goes with that scene, so it logs only once.
    void Update() override {
      SceneManager::LoadScene(1);
      Journal().push_back(GameObject::Find("in-one") ? "still-one" : "gone");
    }
  };
  auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
  // The raw pointer dangles once the scene is replaced; the Ref can still be tested.
  Ref<Loader> loaderRef = loader;
  Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"still-one"}));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "two");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(GameObject::Find("in-one"), nullptr);
  EXPECT_NE(GameObject::Find("in-two"), nullptr);
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_NE(GameObject::Find("keeper-child"), nullptr);
  EXPECT_FALSE(loaderRef);

  // An unknown name and an index past the two registered scenes are refused through the return
  // value.
  EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
  EXPECT_FALSE(SceneManager::LoadScene(7));
}

// --- events, tags, random ------------------------------------------------------------------

struct Listener : MonoBehaviour {
  // Borrowed, and must be set before Handle runs with `removeSelf` on, since Handle unsubscribes
  // through it.
  Event* evt = nullptr;
  int calls = 0;
  bool removeSelf = false;
  void Handle() {
    ++calls;
    if (removeSelf) evt->Remove(this, &Listener::Handle);
  }
};

TEST_F(CoreTest, EventsSurviveUnsubscribeDuringRaiseAndSkipDestroyedObjects) {
  Event evt;
  evt.Invoke();  // nothing subscribed: nothing happens
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  auto* b = GameObject::Create("b")->AddComponent<Listener>();
  auto* c = GameObject::Create("c")->AddComponent<Listener>();
  for (auto* l : {a, b, c}) {
    l->evt = &evt;
    evt.Add(l, &Listener::Handle);
  }
  a->removeSelf = true;
  int lambdaCalls = 0;
  // Declared before the lambda, which captures it by reference: Add returns the id only after the
  // lambda exists, and the lambda reads it later, during Invoke.
  uint64_t id = 0;
  id = evt.Add([&] {
    ++lambdaCalls;
    evt.Remove(id);
    evt.Remove(c, &Listener::Handle);  // c has already run this time
  });
  // Runs in subscription order: a removes itself, b and c run, then the lambda removes itself and
  // c. Each of the four is called once and only b stays subscribed.
  evt.Invoke();
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 1);
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_EQ(evt.count(), 1u);

  Object::Destroy(b->gameObject());
  Step();
  evt.Invoke();  // b is gone: skipped, not called through a dangling pointer
  // The raise also dropped the dead subscription, taking the count from 1 to 0.
  EXPECT_EQ(evt.count(), 0u);
}

TEST_F(CoreTest, FindByNameAndTagSeesActiveObjectsOnly) {
  auto* a = GameObject::Create("Boss");
  a->tag = "Enemy";
  auto* b = GameObject::Create("Minion");
  b->tag = "Enemy";
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("Boss"), a);
  EXPECT_EQ(GameObject::Find("Minion"), nullptr);
  // Both objects carry the tag, but the inactive one is left out.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy").size(), 1u);
  EXPECT_EQ(a->transform()->Find("nothing"), nullptr);
  b->transform()->SetParent(a->transform());
  EXPECT_EQ(a->transform()->Find("Minion"), b->transform()) << "Transform::Find sees inactive";
}

TEST(RandomTest, SeedsRepeatAndRangesHold) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 10));
  // The same seed must give the same sequence from the beginning.
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 10), first[static_cast<size_t>(i)]);
  for (int i = 0; i < 1000; ++i) {
    // The integer range leaves out its upper bound, giving 3, 4 or 5; the float range may reach
    // its own.
    int n = Random::Range(3, 6);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 6);
    float f = Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  // An empty integer range returns its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

// --- transforms ----------------------------------------------------------------------------

TEST_F(CoreTest, TransformHierarchyKeepsWorldPoseWhenReparented) {
  auto* parent = GameObject::Create("p");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 2, 2});
  auto* child = GameObject::Create("c");
  child->transform()->SetPosition({10, 0, 4});
  // Reparenting keeps the world pose by default and recomputes the local one.
  child->transform()->SetParent(parent->transform());
  EXPECT_EQ(child->transform()->position(), (Vector3{10, 0, 4}));
  // +Z in the world is -X in the parent's frame after a 90 degree yaw; scale halves it.
  EXPECT_EQ(child->transform()->localPosition(), (Vector3{-2, 0, 0}));
  EXPECT_EQ(parent->transform()->forward(), (Vector3{1, 0, 0}));
  // With false the local values are kept instead, so (-2, 0, 0) is now read as a world position.
  child->transform()->SetParent(nullptr, false);
  EXPECT_EQ(child->transform()->position(), (Vector3{-2, 0, 0}));
}

}  // namespace
