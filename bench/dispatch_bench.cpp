// Update dispatch cost of the engine, against a bare virtual loop over the same objects.
//
// Both benchmarks build the same scene: an engine with 10 000 game objects, each with one
// started behaviour whose Update increments a member.
// dispatch_10k/subject: one World::Update() over them. One iteration is the whole phase.
// dispatch_10k/peer: `for (Behaviour* b : list) b->Update();` over a vector of the same
// behaviours, in creation order: the floor the engine's dispatch is measured against.
// Target: subject <= 1.5x peer, worst of 5 repetitions.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"

// The behaviour types have external linkage and two overriders, one picked at run time, so
// the compiler cannot prove the target and turn the peer's calls into inlined increments; the
// engine's own call site cannot either.
namespace gs_dispatch_bench {

constexpr int kCount = 10000;

class Counter : public eng::Behaviour {
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

class Doubler : public eng::Behaviour {
 public:
  void Update() override { ticks += 2; }
  int ticks = 0;
};

// The 10 000 objects with one behaviour each, every Start already run.
struct Scene {
  eng::Engine engine{[] {
    eng::EngineConfig config;
    config.openPrefs = false;
    return config;
  }()};
  std::vector<eng::Behaviour*> behaviours;

  Scene() {
    int kind = 0;
    benchmark::DoNotOptimize(kind);
    behaviours.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      eng::GameObject* go = eng::GameObject::Create("c");
      if (kind == 1) {
        behaviours.push_back(go->AddComponent<Doubler>());
      } else {
        behaviours.push_back(go->AddComponent<Counter>());
      }
    }
    engine.Frame(1.0 / 60.0);  // runs every Start, so the next Update reaches all of them
  }

  bool AllUpdated() const {
    for (eng::Behaviour* b : behaviours) {
      const auto* c = dynamic_cast<const Counter*>(b);
      const auto* d = dynamic_cast<const Doubler*>(b);
      if ((c ? c->ticks : d->ticks) < 1) return false;
    }
    return true;
  }
};

void DispatchSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  Scene scene;
  eng::World& world = scene.engine.world();
  for (auto _ : state) {
    world.Update();
    benchmark::ClobberMemory();
  }
  if (!scene.AllUpdated()) state.SkipWithError("the behaviours were not updated");
  state.SetItemsProcessed(state.iterations() * kCount);
}

void DispatchPeer(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  Scene scene;
  const std::vector<eng::Behaviour*>& list = scene.behaviours;
  for (auto _ : state) {
    for (eng::Behaviour* b : list) b->Update();
    benchmark::ClobberMemory();
  }
  if (!scene.AllUpdated()) state.SkipWithError("the behaviours were not updated");
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace gs_dispatch_bench

BENCHMARK(gs_dispatch_bench::DispatchSubject)->Name("dispatch_10k/subject");
BENCHMARK(gs_dispatch_bench::DispatchPeer)->Name("dispatch_10k/peer");
