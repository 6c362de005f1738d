// The figures --stats prints: the frame histogram, the allocation counter and the lines.
#include "app/stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using gs::app::AllocationCount;
using gs::app::AllocationCounting;
using gs::app::RunStats;

TEST(AppStats, MeanIsExactAndP99LandsInThePercentilesBucket) {
  struct Case {
    const char* what;
    std::vector<double> seconds;  // one entry per frame
    double mean_ms;
    double p99_ms;  // within a bucket's width
  };
  std::vector<double> slowTail(1000, 0.001);
  for (int i = 0; i < 20; ++i) slowTail[i] = 0.050;  // 2% slow frames reach the p99
  std::vector<double> fewSlow(1000, 0.001);
  for (int i = 0; i < 5; ++i) fewSlow[i] = 0.050;  // 0.5% do not
  // With 1000 frames the 99th percentile is near the 990th smallest. With 980 fast frames that one
  // is slow, 50 ms; with 995 it is still fast, 1 ms. The last two rows fall outside the histogram:
  // p99 is held at its lowest or highest value, while the mean stays exact and so cannot be taken
  // from the buckets.
  const std::vector<Case> cases = {
      {"one frame", {0.002}, 2.0, 2.0},
      {"steady", std::vector<double>(500, 0.016), 16.0, 16.0},
      {"a slow tail over 1%", slowTail, (980 * 1.0 + 20 * 50.0) / 1000, 50.0},
      {"a slow tail under 1%", fewSlow, (995 * 1.0 + 5 * 50.0) / 1000, 1.0},
      {"below the histogram", {1e-9, 1e-9}, 1e-6, 0.001},
      {"above the histogram", {100.0}, 100000.0, 16777.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunStats stats;
    for (double s : c.seconds) stats.AddFrame(s, 0, -1);
    EXPECT_EQ(stats.frames(), static_cast<int64_t>(c.seconds.size()));
    // Both tolerances are relative: the mean may differ only by rounding, while p99 may be 3% off,
    // which is 1.5 ms at 50 ms.
    EXPECT_NEAR(stats.meanMs(), c.mean_ms, c.mean_ms * 1e-9);
    EXPECT_NEAR(stats.p99Ms(), c.p99_ms, c.p99_ms * 0.03);
  }
}

TEST(AppStats, PrintsOneLinePerFigure) {
  // With no frames the averages must print as zero and not divide by the frame count.
  RunStats none;
  EXPECT_EQ(none.Lines(std::nullopt),
            "stats: frame_ms mean=0.000 p99=0.000 frames=0\n"
            "stats: allocs_per_frame=0.0\n"
            "stats: draw_calls n/a\n"
            "stats: peak_rss_mb n/a\n");

  RunStats drawn;
  // The allocations are 3 and 0 over two frames, so 1.5 per frame; the draw calls are 12 and 14,
  // so a mean of 13.0.
  drawn.AddFrame(0.004, 3, 12);
  drawn.AddFrame(0.004, 0, 14);
  EXPECT_EQ(drawn.allocsPerFrame(), 1.5);
  char p99[32];
  // p99 is a bucket's value and need not be exactly 4.000, so the expected text is built from what
  // p99Ms returns.
  std::snprintf(p99, sizeof p99, "%.3f", drawn.p99Ms());
  EXPECT_EQ(drawn.Lines(int64_t{88} << 20),
            std::string("stats: frame_ms mean=4.000 p99=") + p99 +
                " frames=2\n"
                "stats: allocs_per_frame=1.5\n"
                "stats: draw_calls mean=13.0\n"
                "stats: peak_rss_mb=88\n");
}

TEST(AppStats, CountsOnlyThisThreadsAllocationsWhileOn) {
  AllocationCounting(false);
  const uint64_t before = AllocationCount();
  delete new int(1);
  EXPECT_EQ(AllocationCount(), before) << "counted while off";

  AllocationCounting(true);
  RunStats stats;
  stats.BeginFrame();
  auto one = std::make_unique<int>(2);
  std::vector<int> array(100);  // new[] goes through the counted operator new
  std::thread other([] {
    for (int i = 0; i < 50; ++i) delete new int(i);
  });
  // Joining before EndFrame puts the other thread's 50 allocations inside the measured frame. A
  // counter shared by all threads would then reach at least 52 and break the upper bound.
  other.join();
  stats.EndFrame(-1);
  AllocationCounting(false);
  // The thread's own object is this thread's; its 50 allocations are not.
  EXPECT_GE(stats.allocsPerFrame(), 2.0);
  EXPECT_LT(stats.allocsPerFrame(), 50.0);
}
