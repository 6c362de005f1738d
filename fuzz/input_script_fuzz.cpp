// libFuzzer target for gs::fuzz::FuzzInputScript (the checks are in fuzz/fuzz_entries.h).
// Seeds: fuzz/corpus/input_script/.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gs::fuzz::QuietLogsUnlessVerbose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gs::fuzz::RunOrAbort(&gs::fuzz::FuzzInputScript, data, size);
}
