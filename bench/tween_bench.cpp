// The tween engine against same-run peers:
// - tween_update: TweenManager::Update over 1000 running float tweens (OutQuad), against stepping
//   1000 tweeny tweens.
// - tween_update_bare: the same Update, against a bare loop of inlined OutQuad + lerp over 1000
//   floats: the floor under any tween engine that calls a setter per tween.
// - tween_create_kill: making a DOTween::To float tween and killing it, against making a tweeny
//   tween. The subject reports its heap allocations per operation as "allocs_per_op".
//
// Allocations are counted by the app's counting allocator (bench/alloc_count.h).
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <vector>

#include "bench/alloc_count.h"
#include "engine/tween/tween.h"

namespace {

constexpr int kTweens = 1000;
constexpr float kDt = 1.0f / 60.0f;
// Long enough that no tween finishes while the benchmark runs.
constexpr float kDuration = 1.0e6f;

void TweenUpdateSubject(benchmark::State& state) {
  eng::TweenManager tweens;
  std::vector<float> values(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    eng::DOTween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f + static_cast<float>(i),
                     kDuration)
        .SetEase(eng::Ease::OutQuad);
  }
  tweens.Update(kDt, kDt);  // every tween has started
  for (auto _ : state) {
    tweens.Update(kDt, kDt);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(TweenUpdateSubject)->Name("tween_update/subject");
BENCHMARK(TweenUpdateSubject)->Name("tween_update_bare/subject");

void TweenUpdatePeer(benchmark::State& state) {
  std::vector<tweeny::tween<float>> list;
  list.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    list.push_back(tweeny::from(0.0f)
                       .to(1.0f + static_cast<float>(i))
                       .during(60000)
                       .via(tweeny::easing::quadraticOut));
  }
  std::vector<float> values(kTweens, 0.0f);
  // Progress per step, small enough that no tween reaches its end while the benchmark runs.
  const float dp = 1.0e-9f;
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i) {
      values[static_cast<size_t>(i)] = list[static_cast<size_t>(i)].step(dp);
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(TweenUpdatePeer)->Name("tween_update/peer");

void TweenUpdateBarePeer(benchmark::State& state) {
  std::vector<float> position(kTweens, kDt), start(kTweens, 0.0f), change(kTweens),
      values(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) change[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i);
  for (auto _ : state) {
    for (size_t i = 0; i < static_cast<size_t>(kTweens); ++i) {
      position[i] += kDt;
      float u = position[i] * (1.0f / kDuration);
      values[i] = start[i] + change[i] * (-u * (u - 2.0f));  // OutQuad, inlined
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(TweenUpdateBarePeer)->Name("tween_update_bare/peer");

void TweenCreateKillSubject(benchmark::State& state) {
  eng::TweenManager tweens;
  float value = 0.0f;
  float* v = &value;
  auto once = [v] {
    eng::Tween t = eng::DOTween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f);
    t.Kill();
  };
  once();  // the pool and the active list have grown
  gs_bench::AllocCount allocs;
  allocs.Start();
  for (auto _ : state) once();
  state.counters["allocs_per_op"] =
      static_cast<double>(allocs.Stop()) / static_cast<double>(state.iterations());
}
BENCHMARK(TweenCreateKillSubject)->Name("tween_create_kill/subject");

void TweenCreateKillPeer(benchmark::State& state) {
  for (auto _ : state) {
    auto t = tweeny::from(0.0f).to(1.0f).during(1000).via(tweeny::easing::quadraticOut);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(TweenCreateKillPeer)->Name("tween_create_kill/peer");

}  // namespace
