// libFuzzer target for gs::fuzz::FuzzLevelFile (the checks are in fuzz/game_content_entries.h).
// Seeds: fuzz/corpus/level_file/.
#include <cstddef>
#include <cstdint>

#include "fuzz/game_content_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gs::fuzz::QuietLogsUnlessVerbose();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gs::fuzz::RunOrAbort(&gs::fuzz::FuzzLevelFile, data, size);
}
