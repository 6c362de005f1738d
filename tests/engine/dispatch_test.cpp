// Update dispatch: the order behaviours are called in, what a call may do to the behaviours
// after it in the same phase, and the pooled object storage under it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

using namespace eng;

namespace {

constexpr double kDt = 1.0 / 60.0;

std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Logs "<id>.<call>" for the calls dispatch order is about; `onUpdate` runs once, inside the
// next Update, after that Update is logged.
struct Actor : MonoBehaviour {
  std::string id;
  std::function<void()> onUpdate;
  void Log(const char* what) { Journal().push_back(id + "." + what); }
  void Start() override { Log("Start"); }
  void Update() override {
    Log("Update");
    if (onUpdate) {
      auto fn = std::move(onUpdate);
      onUpdate = nullptr;
      fn();
    }
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }

  Actor* Make(const std::string& id) {
    auto* a = GameObject::Create(id)->AddComponent<Actor>();
    a->id = id;
    return a;
  }
  // The journal of one frame.
  std::vector<std::string> Frame() {
    Journal().clear();
    engine.Frame(kDt);
    return Journal();
  }
  // Only the Update lines of one frame, as ids.
  std::vector<std::string> UpdateOrder() {
    std::vector<std::string> ids;
    for (const std::string& e : Frame()) {
      const size_t dot = e.find('.');
      if (e.compare(dot, std::string::npos, ".Update") == 0) ids.push_back(e.substr(0, dot));
    }
    return ids;
  }

  Engine engine;
};

using Strings = std::vector<std::string>;

TEST_F(DispatchTest, UpdatesRunInEnableOrderAndKeepItAcrossRemovals) {
  Actor* a = Make("a");
  Actor* b = Make("b");
  Actor* c = Make("c");
  Make("d");
  Frame();  // the Starts
  EXPECT_EQ(UpdateOrder(), (Strings{"a", "b", "c", "d"}));

  b->SetEnabled(false);
  EXPECT_EQ(UpdateOrder(), (Strings{"a", "c", "d"}));
  b->SetEnabled(true);  // a re-enabled behaviour goes to the end
  EXPECT_EQ(UpdateOrder(), (Strings{"a", "c", "d", "b"}));

  Object::Destroy(a->gameObject());
  c->gameObject()->SetActive(false);
  Make("e");
  Frame();  // a's last frame (destroy is deferred); e starts
  EXPECT_EQ(UpdateOrder(), (Strings{"d", "b", "e"}));
  c->gameObject()->SetActive(true);
  EXPECT_EQ(UpdateOrder(), (Strings{"d", "b", "e", "c"}));
}

// What the first behaviour's Update does to a later one ("b") or to a new one ("c"), and the
// journal of that frame and of the next.
struct MidFrameCase {
  const char* name;
  std::function<void(Actor* b, DispatchTest* t)> action;
  Strings thisFrame;
  Strings nextFrame;
};

void PrintTo(const MidFrameCase& c, std::ostream* os) { *os << c.name; }

class MidFrame : public DispatchTest, public ::testing::WithParamInterface<MidFrameCase> {
 public:
  Actor* MakeForCase(const std::string& id) { return Make(id); }
};

const MidFrameCase kMidFrameCases[] = {
    {"DisabledLaterOneIsNotCalled", [](Actor* b, DispatchTest*) { b->SetEnabled(false); },
     {"a.Update", "b.OnDisable", "a.LateUpdate"},
     {"a.Update", "a.LateUpdate"}},
    {"DeactivatedLaterOneIsNotCalled",
     [](Actor* b, DispatchTest*) { b->gameObject()->SetActive(false); },
     {"a.Update", "b.OnDisable", "a.LateUpdate"},
     {"a.Update", "a.LateUpdate"}},
    {"ReEnabledLaterOneWaitsForTheNextPhase",
     [](Actor* b, DispatchTest*) {
       b->SetEnabled(false);
       b->SetEnabled(true);
     },
     {"a.Update", "b.OnDisable", "a.LateUpdate", "b.LateUpdate"},
     {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"DestroyedLaterOneRunsOutItsFrame",
     [](Actor* b, DispatchTest*) { Object::Destroy(b->gameObject()); },
     {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy"},
     {"a.Update", "a.LateUpdate"}},
    {"AddedOneStartsNextFrame",
     [](Actor*, DispatchTest* t) { static_cast<MidFrame*>(t)->MakeForCase("c"); },
     {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"},
     {"c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
      "c.LateUpdate"}},
    {"AddedAndDisabledOneNeverRuns",
     [](Actor*, DispatchTest* t) { static_cast<MidFrame*>(t)->MakeForCase("c")->SetEnabled(false); },
     {"a.Update", "c.OnDisable", "b.Update", "a.LateUpdate", "b.LateUpdate"},
     {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
};

TEST_P(MidFrame, JournalOfThatFrameAndTheNext) {
  const MidFrameCase& tc = GetParam();
  Actor* a = Make("a");
  Actor* b = Make("b");
  Frame();  // the Starts
  a->onUpdate = [&] { tc.action(b, this); };
  EXPECT_EQ(Frame(), tc.thisFrame);
  EXPECT_EQ(Frame(), tc.nextFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidFrame, ::testing::ValuesIn(kMidFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, ALaterOneDisablingAnEarlierOneStopsItsLateUpdate) {
  Actor* a = Make("a");
  Actor* b = Make("b");
  Frame();
  b->onUpdate = [&] { a->SetEnabled(false); };
  EXPECT_EQ(Frame(), (Strings{"a.Update", "b.Update", "a.OnDisable", "b.LateUpdate"}));
}

// --- pooled storage ------------------------------------------------------------------------

// A component of N bytes that can tell whether anything else wrote over it.
template <size_t N>
struct Blob : Component {
  unsigned char bytes[N];
  void Fill(unsigned char v) { std::memset(bytes, v, N); }
  bool Holds(unsigned char v) const {
    for (unsigned char x : bytes)
      if (x != v) return false;
    return true;
  }
};

TEST_F(DispatchTest, PooledObjectsOfMixedSizesNeverOverlapAcrossReuse) {
  // Sizes straddle the pool's 16-byte classes and its upper limit.
  struct Made {
    Ref<GameObject> go;
    std::function<bool()> intact;
  };
  std::vector<Made> made;
  unsigned char tag = 1;
  auto makeOne = [&](int i) {
    GameObject* go = GameObject::Create("blob");
    const unsigned char v = tag++;
    std::function<bool()> intact;
    switch (i % 5) {
      case 0: { auto* c = go->AddComponent<Blob<1>>(); c->Fill(v); intact = [c, v] { return c->Holds(v); }; break; }
      case 1: { auto* c = go->AddComponent<Blob<17>>(); c->Fill(v); intact = [c, v] { return c->Holds(v); }; break; }
      case 2: { auto* c = go->AddComponent<Blob<200>>(); c->Fill(v); intact = [c, v] { return c->Holds(v); }; break; }
      case 3: { auto* c = go->AddComponent<Blob<1000>>(); c->Fill(v); intact = [c, v] { return c->Holds(v); }; break; }
      default: { auto* c = go->AddComponent<Blob<5000>>(); c->Fill(v); intact = [c, v] { return c->Holds(v); }; break; }
    }
    made.push_back({go, std::move(intact)});
  };
  for (int i = 0; i < 600; ++i) makeOne(i);
  for (size_t i = 0; i < made.size(); i += 2) Object::Destroy(made[i].go.get());
  engine.Frame(kDt);
  for (int i = 0; i < 600; ++i) makeOne(i + 3);  // reuses the freed blocks, other sizes first

  int alive = 0;
  for (const Made& m : made) {
    if (!m.go) continue;
    ++alive;
    EXPECT_TRUE(m.intact()) << "an object's bytes were overwritten by another";
  }
  EXPECT_EQ(alive, 900);
}

}  // namespace
