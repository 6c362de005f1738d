// Heap allocations of the calling thread over a stretch of a benchmark, counted by the app's
// replaced global operator new (app/stats.h): the one replacement in the binary. Start() begins
// counting; Stop() ends it and gives the allocations since Start(). Aligned news are not counted.
#pragma once

#include <cstdint>

#include "app/stats.h"

namespace gs_bench {

class AllocCount {
 public:
  void Start() {
    from_ = gs::app::AllocationCount();
    gs::app::AllocationCounting(true);
  }
  uint64_t Stop() {
    gs::app::AllocationCounting(false);
    return gs::app::AllocationCount() - from_;
  }

 private:
  uint64_t from_ = 0;
};

}  // namespace gs_bench
