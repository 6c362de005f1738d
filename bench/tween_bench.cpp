// The tween engine against same-run peers:
// - tween_update: TweenManager::Update over 65,536 running float tweens (OutQuad) that own their
//   floats (read by handle), against stepping 65,536 tweeny tweens and storing their values.
// - tween_update_ptr: the same with each tween on a float of the caller's (written through a
//   pointer every step), against the same tweeny peer.
// - tween_update_bare: the same Update, against a straight loop over plain arrays (elapsed,
//   duration, from, to, out) doing the same OutQuad ease and lerp: the floor under any engine.
// - tween_create_kill: making a float tween on a plain float and killing it, against making a
//   tweeny tween. The subject reports its heap allocations per operation as "allocs_per_op".
//
// Allocations are counted by the app's counting allocator (bench/alloc_count.h).
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/alloc_count.h"
#include "engine/tween/tween.h"

namespace {

constexpr int kTweens = 65536;
constexpr float kDt = 1.0f / 60.0f;
// Long enough that no tween finishes while the benchmark runs.
constexpr float kDuration = 1.0e6f;

void TweenUpdateOwnedSubject(benchmark::State& state) {
  eng::TweenManager tweens;
  std::vector<eng::Tween> handles;
  handles.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    handles.push_back(eng::DOVirtual::Float(0.0f, 1.0f + static_cast<float>(i), kDuration)
                          .SetEase(eng::Ease::OutQuad));
  }
  tweens.Update(kDt, kDt);  // every tween has started
  for (auto _ : state) {
    tweens.Update(kDt, kDt);
    benchmark::ClobberMemory();
  }
  // The values moved as they should (read by handle, outside the timed loop).
  const float u = kDt * static_cast<float>(state.iterations() + 1) / kDuration;
  const float want = 2.0f * (-u * (u - 2.0f));
  if (!(std::fabs(handles[1].FloatValue() - want) <= 1e-3f * want)) {
    state.SkipWithError("the tweens did not move as expected");
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(TweenUpdateOwnedSubject)->Name("tween_update/subject");
BENCHMARK(TweenUpdateOwnedSubject)->Name("tween_update_bare/subject");

void TweenUpdateSubject(benchmark::State& state) {
  eng::TweenManager tweens;
  std::vector<float> values(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) {
    eng::DOTween::To(&values[static_cast<size_t>(i)], 1.0f + static_cast<float>(i), kDuration)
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
BENCHMARK(TweenUpdateSubject)->Name("tween_update_ptr/subject");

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
BENCHMARK(TweenUpdatePeer)->Name("tween_update_ptr/peer");

void TweenUpdateBarePeer(benchmark::State& state) {
  std::vector<float> elapsed(kTweens, kDt), duration(kTweens, kDuration), from(kTweens, 0.0f),
      to(kTweens), out(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) to[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i);
  for (auto _ : state) {
    for (size_t i = 0; i < static_cast<size_t>(kTweens); ++i) {
      elapsed[i] += kDt;
      const float u = elapsed[i] / duration[i];
      out[i] = from[i] + (to[i] - from[i]) * (-u * (u - 2.0f));  // OutQuad
    }
    benchmark::DoNotOptimize(out.data());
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
    eng::Tween t = eng::DOTween::To(v, 1.0f, 1.0f);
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
