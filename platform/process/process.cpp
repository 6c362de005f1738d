/*
 * Asks the Linux kernel for this process's peak resident memory, and gives an empty result
 * elsewhere or on failure.
 */
#include "platform/process/process.h"

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace plat {

std::optional<int64_t> PeakResidentBytes() {
#if defined(__linux__)
  struct rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux reports kilobytes
#else
  return std::nullopt;
#endif
}

}  // namespace plat
