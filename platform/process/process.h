// platform/process: what the running process may learn about itself.
//
// Contract
// - PeakResidentBytes(): the largest resident set this process has had so far, in bytes
//   (getrusage's ru_maxrss on Linux). Empty where the platform offers no such reading.
// - Thread-safe; no allocation.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

std::optional<int64_t> PeakResidentBytes();

}  // namespace plat
