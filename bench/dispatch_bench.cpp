// Update dispatch cost of the engine, against bare virtual calls.
//
// dispatch_10k/subject: one World::Update() over 10 000 behaviours (one per game object, all
// started) whose Update increments a member. One iteration is the whole phase.
// dispatch_10k/peer: a loop of 10 000 virtual calls through base pointers to individually
// allocated objects doing the same increment (real indirect calls, see below).
// Target: subject <= 1.5x peer.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/runtime/runtime.h"

namespace {

constexpr int kCount = 10000;

class Counter : public eng::Behaviour {
 public:
  void Update() override { ++ticks; }
  int ticks = 0;
};

void DispatchSubject(benchmark::State& state) {
  eng::Log::SetStderrLevel(eng::LogLevel::Warning);
  eng::EngineConfig config;
  config.openPrefs = false;
  eng::Engine engine(config);
  std::vector<Counter*> counters;
  counters.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    counters.push_back(eng::GameObject::Create("c")->AddComponent<Counter>());
  }
  engine.Frame(1.0 / 60.0);  // runs every Start, so the next Update reaches all of them
  eng::World& world = engine.world();
  for (auto _ : state) {
    world.Update();
    benchmark::ClobberMemory();
  }
  if (counters.front()->ticks < 1 || counters.back()->ticks < 1) {
    state.SkipWithError("the behaviours were not updated");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

// The peer types have external linkage and two overriders, one picked at run time, so the
// compiler cannot prove the target and turn the peer's calls into inlined increments; the
// engine's own call site cannot either.
namespace gs_dispatch_peer {

struct PeerBase {
  virtual ~PeerBase() = default;
  virtual void Update() = 0;
};

struct PeerCounter : PeerBase {
  void Update() override { ++ticks; }
  int ticks = 0;
};

struct PeerDoubler : PeerBase {
  void Update() override { ticks += 2; }
  int ticks = 0;
};

void DispatchPeer(benchmark::State& state) {
  int kind = 0;
  benchmark::DoNotOptimize(kind);
  std::vector<std::unique_ptr<PeerBase>> owned;
  std::vector<PeerBase*> list;
  owned.reserve(kCount);
  list.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    if (kind == 1) {
      owned.push_back(std::make_unique<PeerDoubler>());
    } else {
      owned.push_back(std::make_unique<PeerCounter>());
    }
    list.push_back(owned.back().get());
  }
  for (auto _ : state) {
    for (PeerBase* p : list) p->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace gs_dispatch_peer

BENCHMARK(DispatchSubject)->Name("dispatch_10k/subject");
BENCHMARK(gs_dispatch_peer::DispatchPeer)->Name("dispatch_10k/peer");
