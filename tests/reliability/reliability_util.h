// tests/reliability: shared helpers of the suite that drives the real binary.
//
// - Spawn starts the binary with `args` (argv[0] is added), its stdout and stderr appended to
//   `outputFile`, stdin from /dev/null; returns the child's pid (-1 when fork fails).
// - Finish waits for a spawned child; after `cap` it kills it with SIGKILL and says so
//   (timedOut), so a test that would hang fails instead. exitCode is -1 unless it exited.
// - RunBinary is Spawn + Finish + the output it wrote.
// - ReadStore opens a prefs.db read-only with SQLite, runs PRAGMA integrity_check and reads
//   every row. It never writes: the game's own WAL and -shm are left as they are.
// - ReadText is the whole file ("" when it cannot be read).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace gs::reliability {

pid_t Spawn(const std::string& binary, const std::vector<std::string>& args,
            const std::string& outputFile);

struct Finished {
  int exitCode = -1;  // the exit status, or -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, if any
  bool timedOut = false;
  std::string output;  // filled by RunBinary only
};

Finished Finish(pid_t pid, std::chrono::milliseconds cap);

Finished RunBinary(const std::string& binary, const std::vector<std::string>& args,
                   const std::string& outputFile,
                   std::chrono::milliseconds cap = std::chrono::seconds(60));

struct Store {
  bool opened = false;
  std::string error;                          // why it could not be opened or read
  std::string integrity;                      // "ok" when PRAGMA integrity_check passes
  std::map<std::string, std::string> values;  // key -> value as text
  // The int value of `key`, or `fallback` when absent.
  long long Int(const std::string& key, long long fallback = 0) const;
};

Store ReadStore(const std::string& dbPath);

std::string ReadText(const std::string& path);

}  // namespace gs::reliability
