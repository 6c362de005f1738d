// libFuzzer target for gs::fuzz::FuzzGltf (the checks are in fuzz/fuzz_gltf_entry.h).
// Seeds: fuzz/corpus/gltf/ (written by fuzz/fuzz_gltf_seeds.py).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_gltf_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gs::fuzz::QuietLogsUnlessVerbose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gs::fuzz::RunOrAbort(&gs::fuzz::FuzzGltf, data, size);
}
