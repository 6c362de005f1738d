// app/stats: the figures `--stats` prints when a run ends.
//
// Contract
// - RunStats collects per frame: its time (a fixed histogram, so adding a frame never
//   allocates), the draw calls of the renderer when there is one, and the heap allocations the
//   game thread made.
// - Allocations are counted by the app's replacement of the global operator new: only on a
//   thread that called AllocationCounting(true) and only while it is on, so the counter costs
//   one thread-local test per allocation otherwise. Aligned (over-aligned type) news are not
//   replaced and not counted.
// - Frame time mean is exact; p99 is the histogram bucket holding the 99th percentile (buckets
//   are 1/32 of an octave wide, about 2%), from 1 microsecond to about 16 seconds.
// - Lines(peakRssBytes) gives one line per figure:
//     stats: frame_ms mean=0.071 p99=0.140 frames=3600
//     stats: allocs_per_frame=0.3
//     stats: draw_calls mean=13            ("stats: draw_calls n/a" without a renderer)
//     stats: peak_rss_mb=88                ("stats: peak_rss_mb n/a" without a reading)
//   With no frames, the per-frame figures read 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace gs::app {

// Turns counting of this thread's allocations on or off; AllocationCount() is this thread's
// total while counting was on.
void AllocationCounting(bool on);
uint64_t AllocationCount();

class RunStats {
 public:
  static constexpr int kBucketsPerOctave = 32;
  static constexpr int kOctaves = 24;
  static constexpr int kBuckets = kBucketsPerOctave * kOctaves;

  // Call at the start and at the end of each frame; the allocations between the two and the
  // frame's time are added. `drawCalls` < 0: no renderer counts draws.
  void BeginFrame();
  void EndFrame(int drawCalls);
  // Adds one frame of known figures (EndFrame uses it; tests give fixed values).
  void AddFrame(double seconds, uint64_t allocations, int drawCalls);

  int64_t frames() const { return frames_; }
  double meanMs() const;
  double p99Ms() const;
  double allocsPerFrame() const;
  // Empty when no frame had a draw count.
  std::optional<double> drawCallsMean() const;

  std::string Lines(std::optional<int64_t> peakRssBytes) const;

 private:
  std::array<uint32_t, kBuckets> buckets_{};
  int64_t frames_ = 0;
  double totalSeconds_ = 0.0;
  uint64_t allocations_ = 0;
  int64_t drawFrames_ = 0;
  int64_t drawCalls_ = 0;
  int64_t beginTicks_ = 0;
  uint64_t beginAllocs_ = 0;
};

}  // namespace gs::app
