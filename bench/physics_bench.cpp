// Trigger detection against a same-run peer:
// - triggers_200/subject: PhysicsWorld::Step with 200 static box triggers along a track and one
//   kinematic runner moved by code each step, enter/exit callbacks included.
// - triggers_200/peer: the stock Bullet way for the same scene: a btPairCachingGhostObject per
//   trigger with a btGhostPairCallback, and after each step every ghost's overlapping pairs are
//   checked through their contact manifolds, with the same enter/exit bookkeeping.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/runtime/runtime.h"

namespace {

constexpr int kTriggers = 200;
constexpr float kSpacing = 2.0f;  // metres between trigger centres
constexpr float kStep = 0.02f;
constexpr float kSpeed = 10.0f;  // metres per second
// The last trigger is centred at 200 * 2 = 400 and ends at 400.5, so a runner reaching 0.3 either
// way has left it before the wrap just past 402.
constexpr float kTrackEnd = kTriggers * kSpacing + 2.0f;

// Each call moves 0.2 m, so a lap takes about 2010 steps. Both the end of the track and the
// restart at 0 are clear of the triggers, the first of which spans 1.5 to 2.5.
float NextZ(float z) {
  z += kSpeed * kStep;
  return z > kTrackEnd ? 0.0f : z;
}

struct EnterCounter : eng::MonoBehaviour {
  int64_t enters = 0;
  int64_t exits = 0;
  void OnTriggerEnter(eng::Collider*) override { ++enters; }
  void OnTriggerExit(eng::Collider*) override { ++exits; }
};

void TriggersSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  eng::Engine engine;
  eng::PhysicsWorld& physics = engine.physics();
  for (int i = 0; i < kTriggers; ++i) {
    eng::GameObject* go = eng::GameObject::Create("trigger");
    go->transform()->SetPosition({0, 1, kSpacing * static_cast<float>(i + 1)});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    // Neighbouring boxes leave a 1 m gap and the runner is 0.6 long, so it is in at most one
    // trigger at a time.
    box->size = {2, 2, 1};
  }
  eng::GameObject* runner = eng::GameObject::Create("runner");
  runner->AddComponent<eng::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
  runner->AddComponent<eng::Rigidbody>()->isKinematic = true;
  auto* counter = runner->AddComponent<EnterCounter>();
  float z = 0.0f;
  for (auto _ : state) {
    z = NextZ(z);
    // The move comes before the step, so that the step tests the new position.
    runner->transform()->SetPosition({0, 1, z});
    physics.Step(kStep);
  }
  // The runner passes one trigger per 2 m, or 10 steps, so a long run gives about 0.1. The peer
  // reports the same counter, which shows whether both sides detect the same events.
  state.counters["enters_per_step"] = benchmark::Counter(static_cast<double>(counter->enters) /
                                                         static_cast<double>(state.iterations()));
}
BENCHMARK(TriggersSubject)->Name("triggers_200/subject");

void TriggersPeer(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  btGhostPairCallback ghostCallback;
  // Bullet fills a ghost's own pair cache only through this callback; without it the loop over the
  // pairs below would find nothing.
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);

  // Bullet takes half extents, so this equals the subject's 2 x 2 x 1 box.
  btBoxShape triggerShape(btVector3(1, 1, 0.5f));
  std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
  for (int i = 0; i < kTriggers; ++i) {
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    ghost->setCollisionShape(&triggerShape);
    ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         btVector3(0, 1, kSpacing * static_cast<float>(i + 1))));
    ghost->setCollisionFlags(ghost->getCollisionFlags() |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The mask leaves out the ghosts' own group, so ghosts never pair with each other, only with
    // the runner.
    world.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
    ghosts.push_back(std::move(ghost));
  }
  btBoxShape runnerShape(btVector3(0.3f, 0.3f, 0.3f));
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &runnerShape);
  btRigidBody runner(info);
  runner.setCollisionFlags(runner.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  world.addRigidBody(&runner);
  runner.setActivationState(DISABLE_DEACTIVATION);

  std::vector<char> inside(ghosts.size(), 0);
  btManifoldArray manifolds;
  int64_t enters = 0, exits = 0;
  float z = 0.0f;
  for (auto _ : state) {
    z = NextZ(z);
    runner.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, z)));
    // With 0 substeps Bullet advances once by exactly kStep, instead of splitting time into fixed
    // 1/60 s steps.
    world.stepSimulation(kStep, 0);
    for (size_t g = 0; g < ghosts.size(); ++g) {
      bool touching = false;
      btBroadphasePairArray& pairs =
          ghosts[g]->getOverlappingPairCache()->getOverlappingPairArray();
      for (int p = 0; p < pairs.size() && !touching; ++p) {
        // The ghost's cache only lists overlaps; the collision algorithm with the contacts belongs
        // to the pair in the world's cache, so the same two proxies are looked up there.
        btBroadphasePair* pair =
            world.getPairCache()->findPair(pairs[p].m_pProxy0, pairs[p].m_pProxy1);
        if (!pair || !pair->m_algorithm) continue;
        manifolds.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds);
        // Overlapping bounds are not enough: a negative distance means real penetration, while a
        // manifold may also keep points that are still slightly apart.
        for (int m = 0; m < manifolds.size() && !touching; ++m)
          for (int c = 0; c < manifolds[m]->getNumContacts(); ++c)
            if (manifolds[m]->getContactPoint(c).getDistance() < 0.0f) touching = true;
      }
      // Only a change since the previous step counts, so staying inside adds nothing.
      if (touching != static_cast<bool>(inside[g])) {
        (touching ? enters : exits) += 1;
        inside[g] = touching;
      }
    }
    benchmark::DoNotOptimize(enters);
  }
  state.counters["enters_per_step"] =
      benchmark::Counter(static_cast<double>(enters) / static_cast<double>(state.iterations()));
  // The world keeps raw pointers, and the ghosts and runner, declared after it, are destroyed
  // first, so they must be taken out here.
  for (auto& g : ghosts) world.removeCollisionObject(g.get());
  world.removeRigidBody(&runner);
}
BENCHMARK(TriggersPeer)->Name("triggers_200/peer");

}  // namespace
