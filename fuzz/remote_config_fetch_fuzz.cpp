// libFuzzer target for gs::fuzz::FuzzRemoteConfigFetch (the checks are in fuzz/fuzz_entries.h).
// Seeds: fuzz/corpus/remote_config_fetch/.
#include <cstddef>
#include <cstdint>

#include "fuzz/remote_config_fetch_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gs::fuzz::QuietLogsUnlessVerbose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gs::fuzz::RunOrAbort(&gs::fuzz::FuzzRemoteConfigFetch, data, size);
}
