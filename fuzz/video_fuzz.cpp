// libFuzzer target for gs::fuzz::FuzzVideo (the checks are in fuzz/fuzz_entries.h).
// Seeds: fuzz/corpus/video/.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gs::fuzz::QuietLogsUnlessVerbose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gs::fuzz::RunOrAbort(&gs::fuzz::FuzzVideo, data, size);
}
