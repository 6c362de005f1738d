// Singleton::Singleton<T>: lookup, creation, duplicates in newly loaded scenes, the creation
// hook, objects kept across loads, and an instance that was destroyed reading as absent.
#include "game/core/singleton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"

namespace testns {

// Counts the creation-hook calls of the copies that stay.
class Counter : public Singleton::Singleton<Counter> {
 public:
  static inline int awakeEvents = 0;
  int id = 0;
  void OnAwakeEvent() override { ++awakeEvents; }
};

class Other : public Singleton::Singleton<Other> {};

template <class T>
class Box : public Singleton::Singleton<Box<T>> {};

}  // namespace testns

namespace {

using testns::Counter;

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { Counter::awakeEvents = 0; }
  size_t Count() const { return eng::FindObjectsOfType<Counter>(true).size(); }
  eng::Engine engine;
};

TEST_F(SingletonTest, InstanceCreatesANamedObjectOnceWhenNoneExists) {
  EXPECT_TRUE(Counter::IsInstanceNull());
  EXPECT_TRUE(Counter::IsInstanceNull());
  EXPECT_EQ(Count(), 0u) << "IsInstanceNull must not create";

  Counter* a = Counter::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name, "[Singleton] Counter");
  EXPECT_EQ(Counter::Instance(), a);
  EXPECT_EQ(Count(), 1u);
  EXPECT_FALSE(Counter::IsInstanceNull());
  EXPECT_EQ(Counter::awakeEvents, 1);
  // Each class has its own instance.
  EXPECT_TRUE(testns::Other::IsInstanceNull());
}

TEST_F(SingletonTest, InstanceFindsAnActiveCopyInTheScene) {
  eng::GameObject* go = eng::GameObject::Create("Placed");
  Counter* placed = go->AddComponent<Counter>();
  EXPECT_EQ(Counter::Instance(), placed);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(SingletonTest, ASecondCopyDestroysItsOwnObjectAndKeepsTheFirst) {
  Counter* first = eng::GameObject::Create("First")->AddComponent<Counter>();
  eng::GameObject* secondGo = eng::GameObject::Create("Second");
  Counter* second = secondGo->AddComponent<Counter>();
  EXPECT_TRUE(second->m_IsDestroyed);
  EXPECT_FALSE(first->m_IsDestroyed);
  EXPECT_EQ(Counter::awakeEvents, 1) << "the duplicate must not run the creation hook";
  engine.Frame(1.0 / 60);
  EXPECT_EQ(eng::GameObject::Find("Second"), nullptr);
  EXPECT_EQ(Counter::Instance(), first);
}

TEST_F(SingletonTest, ADestroyedInstanceReadsAsAbsentAndIsReplaced) {
  Counter* first = Counter::Instance();
  first->id = 7;
  eng::Object::Destroy(first->gameObject());
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(Counter::IsInstanceNull());
  Counter* next = Counter::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id, 0);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(SingletonTest, InstanceAskedDuringASceneBuildRegistersAtOnce) {
  Counter* duringBuild = nullptr;
  Counter* again = nullptr;
  eng::SceneManager::Register("SingletonBuild", [&] {
    duringBuild = Counter::Instance();
    again = Counter::Instance();
  });
  ASSERT_TRUE(engine.LoadFirstScene("SingletonBuild"));
  EXPECT_EQ(duringBuild, again);
  EXPECT_EQ(Count(), 1u);
  EXPECT_FALSE(duringBuild->m_IsDestroyed);
  EXPECT_EQ(Counter::awakeEvents, 1);
}

// A kept copy from the first scene stays; the copy of the next scene removes itself. Without
// DontDestroyLoad the first dies with its scene and the next scene's copy takes over.
TEST_F(SingletonTest, CopiesInANewlyLoadedScene) {
  struct Case {
    bool keep;
    int survivorId;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
    SCOPED_TRACE(c.keep);
    eng::SceneManager::Register("SingletonA", [&c] {
      // On a child: keeping it across loads moves it to the root.
      eng::GameObject* holder = eng::GameObject::Create("Holder");
      auto* counter = eng::GameObject::Create("CounterA", holder->transform())->AddComponent<Counter>();
      counter->id = 1;
      counter->DontDestroyLoad = c.keep;
    });
    eng::SceneManager::Register("SingletonB", [] {
      eng::GameObject::Create("CounterB")->AddComponent<Counter>()->id = 2;
    });
    ASSERT_TRUE(eng::SceneManager::LoadScene("SingletonA"));
    engine.Frame(1.0 / 60);
    ASSERT_FALSE(Counter::IsInstanceNull());
    EXPECT_EQ(Counter::Instance()->transform()->parent() == nullptr, c.keep);

    ASSERT_TRUE(eng::SceneManager::LoadScene("SingletonB"));
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Counter::Instance()->id, c.survivorId);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(eng::GameObject::Find("CounterB") != nullptr, !c.keep);
    eng::Object::Destroy(Counter::Instance()->gameObject());
    engine.Frame(1.0 / 60);
  }
}

TEST(SingletonTypeName, DropsNamespacesButNotTemplateArguments) {
  EXPECT_EQ(Counter::TypeName(), "Counter");
  EXPECT_EQ(testns::Box<testns::Other>::TypeName(), "Box<testns::Other>");
}

}  // namespace
